#include "model/modReadReceipt.h"

#include "model/ModelGlobals.h"
#include "model/RecipientsList.h"
#include "model/clsFolder.h"
#include "model/clsMemo.h"
#include "model/clsUsers.h"
#include "store/StoreContext.h"
#include "store/clsData.h"

namespace modReadReceipt {

bool SendReadReceipt(clsMemo& objOpened, clsMemo& objReceipt) {
    const QString sender = modCommon::AccountUserID(objOpened.From());
    if (!gobjUsers || !gobjUsers->Item(sender) || !clsData::IsFolderDirectory(sender, kNewMemosFolder, 0))
        return false;
    objReceipt.SetContent(QString());
    objReceipt.SetCritical(objOpened.Critical());
    objReceipt.SetDraft(false);
    objReceipt.SetFileName(QString());
    objReceipt.SetFrom(gsUserID);
    objReceipt.SetMemoDate(QString());
    objReceipt.SetReadReceipt(false);
    objReceipt.SetSubject(QStringLiteral("READ RECEIPT: ") + objOpened.Subject());
    objReceipt.SetToUsers(modCommon::CreateUserStringFromUserID(objOpened.From()));
    // Her "[New Memos]" is hers to block, as a link, a file or a mode that refuses others: the receipt
    // is then not delivered, as for an account gone.
    return objReceipt.DeliverMemo(sender, kNewMemosFolder);
}

} // namespace modReadReceipt
