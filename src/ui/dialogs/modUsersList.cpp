#include "ui/dialogs/modUsersList.h"

#include "model/ModelGlobals.h"
#include "model/clsUsers.h"
#include "ui/dialogs/modListView.h"

#include <QTreeWidget>

namespace modCommon {
void LoadUsers(QTreeWidget* lv) {
    PrepareListView(lv);
    AddColumn(lv, QObject::tr("User Full Name"), 2500, Qt::AlignLeft);
    AddColumn(lv, QObject::tr("User ID"), 1600, Qt::AlignLeft);
    AddColumn(lv, QObject::tr("Telephone Number"), 1675, Qt::AlignLeft);
    if (!gobjUsers)
        return;
    for (int i = 1; i <= gobjUsers->Count(); ++i) {
        const clsUser* user = gobjUsers->Item(i);
        QTreeWidgetItem* row = AddListItem(lv, user->UserID(), user->FullName());
        AddAnotherColumnValueToList(row, user->UserID());
        AddAnotherColumnValueToList(row, user->TelephoneNumber());
    }
}
} // namespace modCommon
