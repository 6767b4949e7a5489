#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class clsMemo;
class clsUser;

// Sending a memo: the sender's own file and one copy for each recipient.
namespace modDelivery {

struct DeliveryResult {
    // The full names of the recipients whose copy could not be made (a full disk, an account gone).
    QStringList FailedFullNames;
    // Each delivered copy with the memo name it got in the recipient's "[New Memos]", which differs
    // from the sender's when another memo took that name in the same second.
    QList<QPair<const clsUser*, QString>> CopyFileNames;
    // The copies failed because the store could not be reached (its share went during the send).
    bool StoreUnreachable = false;
};

// Saves memo (its sender set) in the sender's "[Sent Memos]", where it gets its name and date, and
// copies it into the "[New Memos]" of each recipient.
DeliveryResult SendMemo(clsMemo& memo, const QList<const clsUser*>& recipients);

} // namespace modDelivery
