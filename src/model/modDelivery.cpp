#include "model/modDelivery.h"

#include "model/ModelGlobals.h"
#include "model/clsFolder.h"
#include "model/clsMemo.h"
#include "model/clsUser.h"
#include "store/clsData.h"

namespace modDelivery {

DeliveryResult SendMemo(clsMemo& memo, const QList<const clsUser*>& recipients) {
    const QString sender = modCommon::AccountUserID(memo.From());
    memo.SaveMemo(sender, kSentMemosFolder);
    DeliveryResult result;
    for (const clsUser* recipient : recipients) {
        QString copyName;
        if (clsData().Copy(sender, kSentMemosFolder, recipient->UserID(), kNewMemosFolder, memo.FileName(), 0, 0,
                           copyName))
            result.CopyFileNames.append({recipient, copyName});
        else
            result.FailedFullNames << recipient->FullName();
    }
    return result;
}

} // namespace modDelivery
