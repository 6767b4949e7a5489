#include "model/RecipientsList.h"

#include "common/modErrorHandling.h"
#include "model/ModelGlobals.h"
#include "model/clsUser.h"
#include "model/clsUsers.h"

#include <algorithm>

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
    ForEachUserID(sToUsers, [&](QStringView userID) { userIDs.append(userID.toString()); });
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
