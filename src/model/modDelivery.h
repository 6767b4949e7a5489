#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class clsMemo;
class clsUser;

namespace modDelivery {

struct DeliveryResult {
    // The recipients whose copy failed, by full name, in the order given.
    QStringList FailedFullNames;
    // The file name each delivered copy got in its recipient's "[New Memos]".
    QList<QPair<const clsUser*, QString>> CopyFileNames;
};

// Saves the memo in its sender's "[Sent Memos]" (memo.From() must be set; the memo gets its FileName
// and MemoDate) and copies it into each recipient's "[New Memos]". A failed copy is listed, not fatal.
DeliveryResult SendMemo(clsMemo& memo, const QList<const clsUser*>& recipients);

} // namespace modDelivery
