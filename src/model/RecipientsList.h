#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <algorithm>
#include <limits>

// A recipients list holds, for each recipient, the length of the user ID in decimal, ",", the user
// ID and ",": "5,alice,3,bob,". The length prefix keeps IDs with digits or commas unambiguous.
namespace modCommon {

// A selected row of a user list whose rows are the full names of gobjUsers in collection order.
struct SelectedRow {
    int Index = 0; // counted from 0; stands for the account at position Index + 1
    QString Text;
};

QString CreateUserStringFromUserID(const QString& sUserID);
// Calls visit(userID) for each user ID of a recipients list, in list order, the ID a view into the
// list: a reader that only checks them makes no list.
template <class Visit> void ForEachUserID(const QString& sToUsers, Visit visit) {
    qint64 length = 0;
    bool tooLong = false;
    qsizetype pos = 0;
    // The last character is the comma that ends the last entry.
    while (pos < sToUsers.size() - 1) {
        const char16_t c = sToUsers[pos].unicode();
        if (c >= '0' && c <= '9') {
            // A length too large for a number counts as none, and reads an empty ID.
            tooLong = tooLong || length > (std::numeric_limits<qint64>::max() - (c - '0')) / 10;
            length = tooLong ? 0 : length * 10 + (c - '0');
            ++pos;
            continue;
        }
        // A damaged length gives an empty or shortened ID, never a step past the end of the text.
        const qsizetype taken = std::min<qint64>(length, sToUsers.size());
        visit(QStringView(sToUsers).mid(pos + 1, taken));
        pos += taken + 2;
        length = 0;
        tooLong = false;
    }
}
// The user IDs of a recipients list, in list order.
QStringList ParseUserString(const QString& sToUsers);
// The recipients list of the selected rows, in row order.
QString CreateUserString(QList<SelectedRow> selectedRows);
// The texts of the selected rows in row order, joined with ", ", for the printed To line.
QString CreateUserStringForPrinter(QList<SelectedRow> selectedRows);

} // namespace modCommon
