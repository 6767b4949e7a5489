/*
 * Saves the sender's copy before any delivery, then tries each recipient in turn, so a failure for
 * one still lets the others receive theirs. The result records each outcome.
 */
#include "model/modDelivery.h"

#include "common/modErrorHandling.h"
#include "model/clsFolder.h"
#include "model/clsMemo.h"
#include "model/clsUser.h"
#include "model/clsUsers.h"

namespace modDelivery {

DeliveryResult SendMemo(clsMemo& memo, const QList<const clsUser*>& recipients) {
    // Cleared before the save, so neither the sender's copy nor any recipient copy is stored as a
    // draft.
    memo.SetDraft(false);
    memo.SaveMemo(memo.From(), kSentMemosFolder);
    DeliveryResult result;
    for (const clsUser* recipient : recipients) {
        QString copyName;
        if (memo.CopyMemo(recipient->UserID(), kNewMemosFolder, &copyName))
            result.CopyFileNames.append({recipient, copyName});
        else
            result.FailedFullNames.append(modCommon::ShownFullName(*recipient));
    }
    // The store is checked only after at least one copy has failed.
    if (!result.FailedFullNames.isEmpty())
        result.StoreUnreachable = modErrorHandling::IsStoreUnreachable(0);
    return result;
}

} // namespace modDelivery
