#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A recipients list holds, for each recipient, the length of the user ID in decimal, ",", the user
// ID and ",": "5,alice,3,bob,". The length prefix keeps IDs with digits or commas unambiguous.
namespace modCommon {

// A selected row of a user list whose rows are the full names of gobjUsers in collection order.
struct SelectedRow {
    int Index = 0; // counted from 0; stands for the account at position Index + 1
    QString Text;
};

QString CreateUserStringFromUserID(const QString& sUserID);
// The user IDs of a recipients list, in list order.
QStringList ParseUserString(const QString& sToUsers);
// The recipients list of the selected rows, in row order.
QString CreateUserString(QList<SelectedRow> selectedRows);
// The texts of the selected rows in row order, joined with ", ", for the printed To line.
QString CreateUserStringForPrinter(QList<SelectedRow> selectedRows);

} // namespace modCommon
