#include "model/RecipientsList.h"

#include "common/modErrorHandling.h"
#include "model/ModelGlobals.h"
#include "model/clsUser.h"
#include "model/clsUsers.h"

#include <algorithm>
#include <limits>

namespace modCommon {
namespace {

void SortByRow(QList<SelectedRow>& rows) {
    std::sort(rows.begin(), rows.end(), [](const SelectedRow& a, const SelectedRow& b) { return a.Index < b.Index; });
}

} // namespace

QString CreateUserStringFromUserID(const QString& sUserID) {
    return QString::number(sUserID.size()) + ',' + sUserID + ',';
}

QStringList ParseUserString(const QString& sToUsers) {
    QStringList userIDs;
    // Every entry ends with a comma and has one after its length: the list is made once at its size.
    userIDs.reserve(sToUsers.count(u',') / 2);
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
        userIDs.append(sToUsers.mid(pos + 1, taken));
        pos += taken + 2;
        length = 0;
        tooLong = false;
    }
    return userIDs;
}

QString CreateUserString(QList<SelectedRow> selectedRows) {
    SortByRow(selectedRows);
    QString toUsers;
    for (const SelectedRow& row : selectedRows) {
        const clsUser* account = gobjUsers ? gobjUsers->Item(row.Index + 1) : nullptr;
        // A row without an account would silently drop a recipient.
        if (!account)
            modErrorHandling::HandleFailure(9, QStringLiteral("modCommon:CreateUserString Method"),
                                            QStringLiteral("Subscript out of range"));
        toUsers += CreateUserStringFromUserID(account->UserID());
    }
    return toUsers;
}

QString CreateUserStringForPrinter(QList<SelectedRow> selectedRows) {
    SortByRow(selectedRows);
    QStringList texts;
    for (const SelectedRow& row : selectedRows)
        texts.append(row.Text);
    return texts.join(QStringLiteral(", "));
}

} // namespace modCommon
