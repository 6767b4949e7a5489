#include "MemoListBench.h"
#include "StoreGenerator.h"

#include "model/ModelGlobals.h"
#include "model/clsFolder.h"
#include "model/clsFolders.h"
#include "model/clsMemo.h"
#include "model/clsMemos.h"
#include "model/clsUsers.h"
#include "startup/Settings.h"
#include "startup/StartupGlobals.h"
#include "ui/dialogs/modListView.h"
#include "ui/main/frmMain.h"

#include <QApplication>
#include <QHeaderView>
#include <QTreeWidget>
#include <cstdio>
#include <cstdlib>

namespace modMemoListBench {

namespace {
int gArgc = 1;
char gName[] = "kvbench";
char* gArgv[] = {gName, nullptr};
} // namespace

clsOffscreenApplication::Platform::Platform() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
}

clsOffscreenApplication::clsOffscreenApplication() : mApp(gArgc, gArgv) {}
namespace {

[[noreturn]] void Fail(const char* sWhat) {
    std::fprintf(stderr, "kvbench: %s\n", sWhat);
    std::exit(2);
}

// What one row of the memo list shows.
struct ShownRow {
    QStringList Texts;
    QIcon Icon;
};

// The rows the window made, in the order its memos came from the folder, which is the order it
// added them in: the floor then sorts the same unsorted input.
std::vector<ShownRow> RowsInMemoOrder(const frmMain& window, const QTreeWidget& list) {
    std::vector<ShownRow> rows;
    for (int i = 1; i <= gobjMemos->Count(); ++i) {
        const QTreeWidgetItem* item = window.MemoRow(gobjMemos->Item(i)->FileName());
        if (!item)
            Fail("a memo has no row");
        ShownRow row;
        for (int column = 0; column < list.columnCount(); ++column)
            row.Texts.append(item->text(column));
        row.Icon = item->icon(0);
        rows.push_back(std::move(row));
    }
    return rows;
}

// Lets the shown windows lay out and paint what the last round changed, outside the timing.
void Settle() {
    QCoreApplication::processEvents();
}

} // namespace

void SignIn(const QString& sRoot, const QString& sUserID) {
    modStoreGenerator::UseStore(sRoot);
    modStartUp::BuildIntervalLists();
    modCommon::GetOptionSettings();
    gsUserID = sUserID;
    gobjUsers = std::make_unique<clsUsers>();
    gobjUsers->GetUsers();
    gobjUser = gobjUsers->Item(sUserID);
    if (!gobjUser)
        Fail("the reader's account is missing");
}

modBench::Medians FillMemoList(const QString& sRoot, const QString& sUserID, int iMemos, int iRuns) {
    const clsOffscreenApplication app;

    modMemoListBench::SignIn(sRoot, sUserID);

    modBench::Medians medians;
    {
        frmMain window;
        window.SetUpForm();
        window.show();
        Settle();
        auto* ours = window.findChild<QTreeWidget*>(QStringLiteral("lvMemos"));
        gsCurrentFolder = kReadMemosFolder;
        gobjFolder = gobjFolders->Item(kReadMemosFolder);
        gobjMemos = &gobjFolder->RefreshMemos();
        if (!ours || gobjMemos->Count() != iMemos)
            Fail("the folder did not give all its memos");

        // Each round starts from memos as reading left them: no names looked up yet, no rows.
        auto resetOurs = [&] {
            if (ours->topLevelItemCount() != iMemos)
                Fail("the memo list was not filled");
            Settle();
            ours->clear();
            for (int i = 1; i <= gobjMemos->Count(); ++i)
                gobjMemos->Item(i)->ResetToFrom();
        };
        // The floor shows exactly the texts and icons ours shows, in a list of the same size.
        window.RefreshMemoList();
        const std::vector<ShownRow> rows = RowsInMemoOrder(window, *ours);
        const int sortColumn = modCommon::SortColumn(ours);
        const Qt::SortOrder sortOrder = modCommon::SortOrder(ours);
        QTreeWidget floor;
        floor.setColumnCount(ours->columnCount());
        floor.setHeaderItem(ours->headerItem()->clone());
        for (int column = 0; column < ours->columnCount(); ++column)
            floor.setColumnHidden(column, ours->isColumnHidden(column));
        floor.resize(ours->size());
        floor.show();
        resetOurs();

        medians = modBench::Compare(
            iRuns, false, [&] { window.RefreshMemoList(); },
            [&] {
                QList<QTreeWidgetItem*> items;
                items.reserve(static_cast<qsizetype>(rows.size()));
                for (const ShownRow& row : rows) {
                    auto* item = new QTreeWidgetItem(row.Texts);
                    item->setIcon(0, row.Icon);
                    items.append(item);
                }
                floor.addTopLevelItems(items);
                floor.sortItems(sortColumn, sortOrder);
            },
            resetOurs,
            [&] {
                if (floor.topLevelItemCount() != iMemos)
                    Fail("the floor's list was not filled");
                Settle();
                floor.clear();
            });
    }
    modModel::ResetState();
    return medians;
}

} // namespace modMemoListBench
