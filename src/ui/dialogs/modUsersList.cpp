#include "ui/dialogs/modUsersList.h"

#include "model/ModelGlobals.h"
#include "model/clsUsers.h"
#include "ui/dialogs/modListView.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <algorithm>

namespace modCommon {
void LoadUsers(QTreeWidget* lv) {
    PrepareListView(lv);
    AddColumn(lv, QObject::tr("User Full Name"), 2500, Qt::AlignLeft);
    AddColumn(lv, QObject::tr("User ID"), 1600, Qt::AlignLeft);
    AddColumn(lv, QObject::tr("Telephone Number"), 1675, Qt::AlignLeft);
    // A heading never shows cut off, whatever the font makes of these widths.
    for (int column = 0; column < lv->columnCount(); ++column)
        lv->header()->resizeSection(column,
                                    std::max(lv->header()->sectionSize(column), lv->header()->sectionSizeHint(column)));
    FitListToColumns(lv);
    if (gobjUsers) {
        for (int i = 1; i <= gobjUsers->Count(); ++i) {
            const clsUser* user = gobjUsers->Item(i);
            QTreeWidgetItem* row = AddListItem(lv, user->UserID(), gobjUsers->ShownName(*user));
            AddAnotherColumnValueToList(row, user->UserID());
            AddAnotherColumnValueToList(row, user->TelephoneNumber());
        }
    }
    ClearCurrentRow(lv);
}
} // namespace modCommon
