// The memo list, its preview and the command buttons that follow the selection; deleting memos.
#include "ui/main/frmMain.h"

#include "common/TextRules.h"
#include "common/modErrorHandling.h"
#include "model/ModelGlobals.h"
#include "model/clsFolders.h"
#include "model/clsMemos.h"
#include "model/clsRaiseMemoEvents.h"
#include "startup/StartupGlobals.h"
#include "startup/clsUserInterface.h"
#include "store/DateText.h"
#include "ui/dialogs/modListView.h"
#include "ui/main/MainWindowRules.h"

#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QStyle>
#include <QTextEdit>
#include <QTreeWidget>
#include <algorithm>

namespace {
QString RowKey(const QString& sFileName) {
    return modText::CaseFolded(sFileName);
}

// The two small icons of the memo list: a sheet of paper, and a red mark for a critical memo.
QIcon PaintIcon(bool bCritical) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QColor(0, 0, 128));
    painter.setBrush(Qt::white);
    painter.drawRect(2, 1, 11, 13);
    for (int y = 4; y <= 11; y += 3)
        painter.drawLine(4, y, 11, y);
    if (bCritical) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(204, 0, 0));
        painter.drawEllipse(7, 6, 9, 9);
        painter.setPen(QPen(Qt::white, 2));
        painter.drawLine(11, 8, 11, 11);
        painter.drawPoint(11, 13);
    }
    painter.end();
    return QIcon(pixmap);
}

const QIcon& MemoIcon(bool bCritical) {
    static const QIcon memo = PaintIcon(false);
    static const QIcon critical = PaintIcon(true);
    return bCritical ? critical : memo;
}
} // namespace

void frmMain::ConnectMemoList() {
    auto* events = new clsListViewEvents(lvMemos);
    connect(events, &clsListViewEvents::MouseUp, this, [](double y) { modCommon::StdListViewMouseUp(y); });
    connect(events, &clsListViewEvents::Click, this, Reaching(&frmMain::lvMemos_Click));
    connect(events, &clsListViewEvents::DblClick, this, Reaching(&frmMain::lvMemos_DblClick));
    connect(events, &clsListViewEvents::KeyUp, this, Reaching(&frmMain::lvMemos_KeyUp));
    connect(events, &clsListViewEvents::ColumnClick, this, Reaching(&frmMain::lvMemos_ColumnClick));
}

void frmMain::RefreshMemoList() {
    lvMemos->clear();
    mMemoRows.clear();
    // Rows are made apart from the list, go in at once and are sorted once.
    QList<QTreeWidgetItem*> rows;
    rows.reserve(gobjMemos->Count());
    mMemoRows.reserve(gobjMemos->Count());
    const QLocale locale = QLocale::system();
    for (int i = 1; i <= gobjMemos->Count(); ++i)
        rows.append(MakeMemoRow(gobjMemos->Item(i), locale));
    lvMemos->addTopLevelItems(rows);
    SortMemoList();
    FitMemoColumns();
    if (lvMemos->topLevelItemCount() > 0)
        lvMemos->scrollToItem(lvMemos->topLevelItem(0));
}

QTreeWidgetItem* frmMain::MakeMemoRow(clsMemo* objMemo, const QLocale& locale) {
    QDate date;
    QTime time;
    if (!modDateText::ParseDateParts(objMemo->MemoDate(), date, time))
        modErrorHandling::HandleFailure(13, QStringLiteral("frmMain:AddMemoToList Method"),
                                        QStringLiteral("Type mismatch"));
    QTreeWidgetItem* row = modCommon::AddListItem(
        nullptr, objMemo->FileName(), modMainRules::DisplayDate(date, time, locale), modMainRules::kSortDateColumn);
    modCommon::AddAnotherColumnValueToList(row, GetToFrom(objMemo));
    modCommon::AddAnotherColumnValueToList(row, objMemo->Subject());
    modCommon::AddAnotherColumnValueToList(row, modMainRules::SortDate(date, time));
    row->setIcon(0, MemoIcon(objMemo->Critical()));
    mMemoRows.insert(RowKey(objMemo->FileName()), row);
    return row;
}

void frmMain::AddMemoToList(clsMemo* objMemo) {
    // A memo may be reported twice (a check can find the memo a command has just added).
    if (MemoRow(objMemo->FileName()))
        return;
    QTreeWidgetItem* row = MakeMemoRow(objMemo, QLocale::system());
    lvMemos->addTopLevelItem(row);
    if (const int width = modCommon::ColumnWidthForTexts(lvMemos, 1, {row->text(1)}); width > miNamesWidth) {
        miNamesWidth = width;
        ApplyNamesWidth();
    }
    // The new row goes where the list's order puts it, after rows that sort equal.
    const bool ascending = modCommon::SortOrder(lvMemos) == Qt::AscendingOrder;
    int low = 0;
    int high = lvMemos->topLevelItemCount() - 1;
    while (low < high) {
        const int middle = (low + high) / 2;
        const QTreeWidgetItem* other = lvMemos->topLevelItem(middle);
        if (ascending ? *row < *other : *other < *row)
            high = middle;
        else
            low = middle + 1;
    }
    lvMemos->insertTopLevelItem(low, lvMemos->takeTopLevelItem(lvMemos->topLevelItemCount() - 1));
}

void frmMain::SortMemoList() {
    // In the column and order the user last chose, whatever filled the list again.
    modCommon::SortRows(lvMemos, modCommon::SortColumn(lvMemos), modCommon::SortOrder(lvMemos));
}

void frmMain::FitMemoColumns() {
    // Every date text the list can show has one form: the widest weekday and month names decide its
    // width, so the column fits every date without measuring each row.
    const QLocale locale = QLocale::system();
    QStringList dates;
    for (int month = 1; month <= 12; ++month)
        for (int day = 22; day <= 28; ++day)
            dates << modMainRules::DisplayDate(QDate(2000, month, day), QTime(23, 58), locale);
    modCommon::SizeColumnToTexts(lvMemos, 0, dates);
    QSet<QString> names;
    for (int i = 0; i < lvMemos->topLevelItemCount(); ++i)
        names.insert(lvMemos->topLevelItem(i)->text(1));
    miNamesWidth = modCommon::ColumnWidthForTexts(lvMemos, 1, QStringList(names.cbegin(), names.cend()));
    // The subject stretches over what is left; the width it is given here is the least it keeps.
    lvMemos->header()->resizeSection(2, lvMemos->header()->sectionSizeHint(2));
    ApplyNamesWidth();
}

void frmMain::ApplyNamesWidth() {
    QHeaderView* header = lvMemos->header();
    // From the list's own width, which is up to date while the list is hidden too; room is left for
    // a vertical scroll bar.
    const int scrollBar = lvMemos->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, lvMemos);
    const int inside = lvMemos->width() - 2 * lvMemos->frameWidth() - scrollBar;
    const int room = inside - header->sectionSize(0) - inside / 4;
    header->resizeSection(1, std::max(std::min(miNamesWidth, room), header->sectionSizeHint(1)));
}

QTreeWidgetItem* frmMain::MemoRow(const QString& sFileName) const {
    return mMemoRows.value(RowKey(sFileName), nullptr);
}

void frmMain::RemoveMemoRow(const QString& sFileName) {
    delete mMemoRows.take(RowKey(sFileName));
}

QString frmMain::GetToFrom(clsMemo* objMemo) const {
    // Only the names shown are worked out.
    const bool sender = modMainRules::ToFromShowsSender(objMemo->Draft(), objMemo->From(), gsUserID);
    return modMainRules::ToFromText(objMemo->Draft(), sender,
                                    sender ? objMemo->FromExpanded() : objMemo->ToUsersExpanded());
}

qint32 frmMain::GetSelMemoSount() const {
    return static_cast<qint32>(lvMemos->selectedItems().size());
}

QTreeWidgetItem* frmMain::FindFirstSelMemo(bool& bNoMore) {
    mlSelIndex = 1;
    return FindSelMemoFrom(bNoMore);
}

QTreeWidgetItem* frmMain::FindNextSelMemo(bool& bNoMore) {
    ++mlSelIndex;
    return FindSelMemoFrom(bNoMore);
}

QTreeWidgetItem* frmMain::FindSelMemoFrom(bool& bNoMore) {
    const int rows = lvMemos->topLevelItemCount();
    while (mlSelIndex <= rows && !lvMemos->topLevelItem(mlSelIndex - 1)->isSelected())
        ++mlSelIndex;
    bNoMore = mlSelIndex > rows;
    return bNoMore ? nullptr : lvMemos->topLevelItem(mlSelIndex - 1);
}

QTreeWidgetItem* frmMain::SelectedMemoRow() const {
    const QList<QTreeWidgetItem*> selected = lvMemos->selectedItems();
    return selected.size() == 1 ? selected.first() : nullptr;
}

clsMemo* frmMain::MemoOfRow(const QTreeWidgetItem* row) const {
    return row && gobjMemos ? gobjMemos->Item(modCommon::ItemKey(row)) : nullptr;
}

void frmMain::RefreshControls() {
    const qint32 selected = GetSelMemoSount();
    clsMemo* memo = MemoOfRow(SelectedMemoRow());
    const modMainRules::MemoButtons buttons =
        modMainRules::MemoButtonStates(selected, gsCurrentFolder, memo && memo->Draft());
    cmdOpenMemo->setEnabled(buttons.OpenMemo);
    cmdMoveMemo->setEnabled(buttons.MoveMemo);
    cmdDeleteMemo->setEnabled(buttons.DeleteMemo);
    cmdPrintMemo->setEnabled(buttons.PrintMemo);
    for (QPushButton* button : {cmdReplyToSender, cmdReplyToAll, cmdForwardMemo})
        button->setEnabled(buttons.ReplyAndForward);

    switch (buttons.PreviewShows) {
    case modMainRules::Preview::Empty:
        txtSelectedMemoContent->clear();
        break;
    case modMainRules::Preview::SelectedMemo:
        txtSelectedMemoContent->clear();
        if (memo)
            txtSelectedMemoContent->setPlainText(modText::ToDisplayLineBreaks(memo->Content()));
        break;
    case modMainRules::Preview::NotInNewMemos:
        txtSelectedMemoContent->setPlainText(modMainRules::kCantDisplayInNewMemos);
        break;
    }
}

void frmMain::SelectMemoRow(int iPosition) {
    QTreeWidgetItem* row = lvMemos->topLevelItem(iPosition - 1);
    lvMemos->setCurrentItem(row);
    row->setSelected(true);
    modCommon::SetDropHighlight(lvMemos, row);
}

void frmMain::lvMemos_Click() {
    glIdleMinutes = 0;
    modCommon::StdListViewClick(lvMemos);
    modCommon::ChangePointerToHourglass();
    RefreshControls();
    modCommon::ChangePointerToDefault();
    // The preview may have found the memo gone.
    RefreshIfMovedByAnotherCopy();
}

void frmMain::lvMemos_DblClick() {
    glIdleMinutes = 0;
    // A double click opens the memo as its button does.
    if (GetSelMemoSount() == 1)
        cmdOpenMemo->click();
    RefreshControls();
}

void frmMain::lvMemos_KeyUp(int iKeyCode) {
    glIdleMinutes = 0;
    // The key tells whether it moved to a row: the row it reached is the one marked.
    modCommon::StdListViewKeyUp(lvMemos, iKeyCode);
    RefreshControls();
    RefreshIfMovedByAnotherCopy();
}

void frmMain::lvMemos_ColumnClick(int iColumnIndex) {
    glIdleMinutes = 0;
    modCommon::StdListViewColClick(lvMemos, iColumnIndex, mbMemoListSorted, true);
    RefreshControls();
}

// objItem: a row of the memo list, or none. sToFolderName: the destination, empty for the trash; it
// comes back as "[Trash]" then. sFileName: the memo's file name, empty to take objItem's key; it
// comes back filled. sFolderName: the folder the memo lies in, empty for the folder shown.
bool frmMain::DeleteMemoItem(QTreeWidgetItem* objItem, QString& sToFolderName, QString& sFileName,
                             const QString& sFolderName) {
    const QString source = QStringLiteral("frmMain:DeleteMemoItem Method");
    if (sFileName.isEmpty())
        sFileName = modCommon::ItemKey(objItem);
    qint32 toOrderNo = 0;
    if (!sToFolderName.isEmpty()) {
        const clsFolder* destination = gobjFolders->Item(sToFolderName);
        if (!destination)
            modErrorHandling::HandleFailure(91, source,
                                            QStringLiteral("Object variable or With block variable not set"));
        toOrderNo = destination->OrderNo();
    }
    clsFolder* folder = sFolderName.isEmpty() ? gobjFolder : gobjFolders->Item(sFolderName);
    clsMemo* memo = folder ? folder->FoldersMemos().Item(sFileName) : nullptr;
    if (!memo)
        modErrorHandling::HandleFailure(91, source, QStringLiteral("Object variable or With block variable not set"));
    const QString folderName = folder->Name();
    const QString newFileName = memo->DeleteMemoFile(folderName, folder->OrderNo(), sToFolderName, toOrderNo);
    if (memo->InUse())
        return false;
    if (sToFolderName.isEmpty())
        sToFolderName = kTrashFolder;
    if (!newFileName.isEmpty())
        pobjRaiseMemoEvents->RaiseMemoAddedEvent(memo, sToFolderName, false);
    // The memo leaves its collection here; it must not be used after this.
    pobjRaiseMemoEvents->RaiseMemoDeletedEvent(sFileName, folderName);
    return true;
}

void frmMain::cmdDeleteMemo_Click() {
    glIdleMinutes = 0;
    const qint32 selected = GetSelMemoSount();
    const int position = selected == 1 ? lvMemos->indexOfTopLevelItem(SelectedMemoRow()) + 1 : 0;
    bool noMore = false;
    for (QTreeWidgetItem* row = FindFirstSelMemo(noMore); !noMore; row = FindNextSelMemo(noMore)) {
        QString toFolder;
        QString fileName;
        // A row that has left the list leaves the one that moved up into its place next.
        if (DeleteMemoItem(row, toFolder, fileName, QString()))
            --mlSelIndex;
    }
    if (selected == 1 && lvMemos->topLevelItemCount() > 0)
        SelectMemoRow(std::min(position, lvMemos->topLevelItemCount()));
    RefreshControls();
    RefreshIfMovedByAnotherCopy();
}

void frmMain::RefreshIfMovedByAnotherCopy() {
    if (!gobjFolder || !gobjFolder->NeedRefresh())
        return;
    QTreeWidgetItem* selected = SelectedMemoRow();
    const QString selectedKey = selected ? modCommon::ItemKey(selected) : QString();
    // Another copy may have removed or renamed any folder, also one this command did not show (the
    // folder a memo was to go to): the folders are listed as they are now, and the folder shown is
    // read again where it still is.
    RefreshFolderList();
    if (QTreeWidgetItem* row = selectedKey.isEmpty() ? nullptr : MemoRow(selectedKey))
        SelectMemoRow(lvMemos->indexOfTopLevelItem(row) + 1);
    RefreshControls();
}
