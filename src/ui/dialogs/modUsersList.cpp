#include "ui/dialogs/modUsersList.h"

#include "model/ModelGlobals.h"
#include "model/clsUsers.h"
#include "ui/dialogs/modListView.h"

#include <QHeaderView>
#include <QTreeWidget>

namespace modCommon {
void LoadUsers(QTreeWidget* lv) {
    PrepareListView(lv);
    AddColumn(lv, QObject::tr("User Full Name"), 2500, Qt::AlignLeft);
    AddColumn(lv, QObject::tr("User ID"), 1600, Qt::AlignLeft);
    AddColumn(lv, QObject::tr("Telephone Number"), 1675, Qt::AlignLeft);
    QStringList texts[3];
    if (gobjUsers) {
        for (int i = 1; i <= gobjUsers->Count(); ++i) {
            const clsUser* user = gobjUsers->Item(i);
            QTreeWidgetItem* row = AddListItem(lv, user->UserID(), gobjUsers->ShownName(*user));
            AddAnotherColumnValueToList(row, user->UserID());
            AddAnotherColumnValueToList(row, user->TelephoneNumber());
            for (int column = 0; column < 3; ++column)
                texts[column] << row->text(column);
        }
    }
    // No heading and no name shows cut off, whatever the font makes of the designed widths; the list
    // grows to hold them.
    for (int column = 0; column < 3; ++column)
        SizeColumnToTexts(lv, column, texts[column], true);
    FitListToColumns(lv);
    ClearCurrentRow(lv);
}
} // namespace modCommon
