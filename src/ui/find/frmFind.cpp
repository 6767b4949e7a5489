/*
 * Runs a memo search that is restarted by each change to the words or the scope, and runs in
 * slices on a zero-interval timer so the window keeps taking keys while memos are read. Each
 * slice's hits are kept in mHits and shown as rows that hold their hit's index, each inserted
 * where the list's current order puts it, while the count label and progress bar follow every
 * slice. Memo events keep the results in step: a MemoAdded is kept as the pending arrival, and the
 * MemoDeleted that follows uses it to tell a move from a deletion. FoldersChanged renames results
 * and maps names still found under an old folder name. The main window is reached only through
 * clsFindHost, for the current folder, the row texts and opening a memo.
 */
#include "ui/find/frmFind.h"

#include "common/modErrorHandling.h"
#include "model/ModelGlobals.h"
#include "model/RecipientsList.h"
#include "model/clsFolders.h"
#include "model/clsMemo.h"
#include "model/clsRaiseMemoEvents.h"
#include "model/clsUsers.h"
#include "startup/StartupGlobals.h"
#include "startup/clsUserInterface.h"
#include "store/DefaultFolders.h"
#include "ui/dialogs/modHelp.h"
#include "ui/dialogs/modListView.h"
#include "ui/dialogs/modWindows.h"
#include "ui/memo/modMemoWindows.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

using modWindows::TwipsToPixels;

namespace {
// How soon after Esc closed the window another Esc is taken as pressed for it.
constexpr qint64 kEscapeAgainMsecs = 1500;
// The item-data role, in column 0, under which each row keeps its index into mHits; HitOfRow reads
// it back.
constexpr int kHitRole = Qt::UserRole + 10;

// sOne is returned as it stands, so it must carry its own number: Counted(1, "1 memo found",
// "memos found") gives "1 memo found", and Counted(3, ...) gives "3 memos found".
QString Counted(int iCount, const char* sOne, const char* sMany) {
    return iCount == 1 ? QString::fromLatin1(sOne) : QString::number(iCount) + ' ' + QLatin1String(sMany);
}
} // namespace

// mEventsObj may be null; CreateControls then connects no memo events, and a result whose memo has
// gone is only noticed when OpenResult fails to open it.
frmFind::frmFind(clsFindHost& host, clsRaiseMemoEvents* objEvents, QWidget* parent)
    : QWidget(parent, Qt::Window), mHost(host), mEventsObj(objEvents) {
    setObjectName(QStringLiteral("frmFind"));
    setWindowTitle(modWindows::Caption(QStringLiteral("Find Memos")));
    CreateControls();
    // The window sees every key first, so Esc, Enter and F1 work whichever control has the focus.
    new modWindows::clsKeyPreview(this, [this](QKeyEvent* event) { return PreviewKey(event); });
}

frmFind::~frmFind() = default;

void frmFind::CreateControls() {
    lblWords = new QLabel(QStringLiteral("&Words:"), this);
    lblWords->setObjectName(QStringLiteral("lblWords"));
    txtWords = new QLineEdit(this);
    txtWords->setObjectName(QStringLiteral("txtWords"));
    txtWords->setAccessibleName(QStringLiteral("Words to find"));
    txtWords->setClearButtonEnabled(true);
    lblWords->setBuddy(txtWords);
    cmdStop = modWindows::Button(this, QStringLiteral("cmdStop"), QStringLiteral("&Stop"));
    cmdStop->setEnabled(false);

    auto* lblLookIn = new QLabel(QStringLiteral("Look in:"), this);
    lblLookIn->setObjectName(QStringLiteral("lblLookIn"));
    optAllFolders = new QRadioButton(QStringLiteral("&All folders"), this);
    optAllFolders->setObjectName(QStringLiteral("optAllFolders"));
    optAllFolders->setChecked(true);
    optCurrentFolder = new QRadioButton(QStringLiteral("C&urrent folder"), this);
    optCurrentFolder->setObjectName(QStringLiteral("optCurrentFolder"));

    lvResults = new QTreeWidget(this);
    lvResults->setObjectName(QStringLiteral("lvResults"));
    lvResults->setAccessibleName(QStringLiteral("Memos found"));
    modCommon::PrepareListView(lvResults);
    lvResults->setSelectionMode(QAbstractItemView::SingleSelection);
    const Qt::Alignment left = Qt::AlignLeft;
    modCommon::AddColumn(lvResults, QStringLiteral("Date"), 2250, left);
    modCommon::AddColumn(lvResults, QStringLiteral("To/From"), 1950, left);
    modCommon::AddColumn(lvResults, QStringLiteral("Subject"), 2600, left);
    modCommon::AddColumn(lvResults, QStringLiteral("Folder"), 1500, left);
    // The fifth column holds the date text that sorts, with a width of 0; the visible Date column
    // sorts by it (see SortResults).
    modCommon::AddColumn(lvResults, QStringLiteral("Date"), 0, left);
    // The subject takes what the window's width leaves.
    lvResults->header()->setSectionResizeMode(kSubjectColumn, QHeaderView::Stretch);
    // This must agree with miSortColumn and mSortOrder's starting values, because InsertSorted
    // places each new row by those: newest first.
    modCommon::SetSortOrder(lvResults, kSortDateColumn, Qt::DescendingOrder);

    lblCount = new QLabel(this);
    lblCount->setObjectName(QStringLiteral("lblCount"));
    // Plain text, because the count ends with msScope, a folder name the user chose.
    lblCount->setTextFormat(Qt::PlainText);
    prgSearch = new QProgressBar(this);
    prgSearch->setObjectName(QStringLiteral("prgSearch"));
    prgSearch->setAccessibleName(QStringLiteral("Search progress"));
    prgSearch->setTextVisible(false);
    prgSearch->setFixedWidth(TwipsToPixels(2400));
    prgSearch->setVisible(false);

    cmdOpen = modWindows::Button(this, QStringLiteral("cmdOpen"), QStringLiteral("&Open Memo"));
    cmdHelp = modWindows::Button(this, QStringLiteral("cmdHelp"), QStringLiteral("&Help"));
    cmdClose = modWindows::Button(this, QStringLiteral("cmdClose"), QStringLiteral("&Close"));

    auto* words = new QHBoxLayout;
    words->addWidget(lblWords);
    words->addWidget(txtWords, 1);
    words->addWidget(cmdStop);
    auto* scope = new QHBoxLayout;
    scope->addWidget(lblLookIn);
    scope->addWidget(optAllFolders);
    scope->addWidget(optCurrentFolder);
    scope->addStretch(1);
    auto* status = new QHBoxLayout;
    status->addWidget(lblCount, 1);
    status->addWidget(prgSearch);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOpen);
    buttons->addWidget(cmdHelp);
    buttons->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(words);
    layout->addLayout(scope);
    layout->addWidget(lvResults, 1);
    layout->addLayout(status);
    layout->addLayout(buttons);

    // Interval 0: the timer fires whenever the event loop is free, and each timeout reads for at
    // most kSliceMsecs, so keys and repaints are handled between slices.
    SearchTimer = new QTimer(this);
    SearchTimer->setObjectName(QStringLiteral("SearchTimer"));
    SearchTimer->setInterval(0);
    connect(SearchTimer, &QTimer::timeout, this, &frmFind::SearchSlice);

    // A new query replaces the one before at once.
    connect(txtWords, &QLineEdit::textChanged, this, &frmFind::StartSearch);
    // Checking one radio button toggles both, one off and one on; reacting only to bOn starts
    // exactly one search per change.
    connect(optAllFolders, &QRadioButton::toggled, this, [this](bool bOn) {
        if (bOn)
            StartSearch();
    });
    connect(optCurrentFolder, &QRadioButton::toggled, this, [this](bool bOn) {
        if (bOn)
            StartSearch();
    });
    // Stop passes true so that the count reads "Stopped - ..." rather than a finished result.
    connect(cmdStop, &QPushButton::clicked, this, [this] { StopSearch(true); });
    connect(lvResults, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* row) { OpenResult(row); });
    connect(lvResults->header(), &QHeaderView::sectionClicked, this, &frmFind::SortResults);
    connect(cmdOpen, &QPushButton::clicked, this, [this] { OpenResult(lvResults->currentItem()); });
    connect(cmdHelp, &QPushButton::clicked, this, &frmFind::cmdHelp_Click);
    // close() goes through closeEvent, which stops any running search.
    connect(cmdClose, &QPushButton::clicked, this, &frmFind::close);
    if (mEventsObj) {
        connect(mEventsObj, &clsRaiseMemoEvents::MemoAdded, this,
                [this](clsMemo* objAddedMemo, const QString& sFolderName, bool) {
                    pobjRaiseMemoEvents_MemoAdded(objAddedMemo, sFolderName);
                });
        connect(mEventsObj, &clsRaiseMemoEvents::MemoDeleted, this, &frmFind::pobjRaiseMemoEvents_MemoDeleted);
    }
}

// Example at 96 dots per inch and a scale of 1: 12600 twips is 840 pixels, and on a screen 800
// pixels wide the cap of nine tenths gives 720. ShowCount then leaves the label empty, as there
// are no words and no search.
void frmFind::SetUpForm() {
    // Wide enough for every column at its designed width with room for the subject, where the
    // screen has it.
    int width = TwipsToPixels(12600);
    if (const QScreen* screen = this->screen())
        width = std::min(width, screen->availableGeometry().width() * 9 / 10);
    resize(width, TwipsToPixels(5400));
    ShowCount();
}

// Placing and restarting happen only when the window is hidden, so an open window the user moved
// stays where it is.
void frmFind::ShowAndFocus() {
    if (!isVisible()) {
        // Beside the main window where the screen has room, so both can be seen at once.
        if (const QWidget* main = parentWidget(); main && main->screen()) {
            const QRect owner = main->frameGeometry();
            const QRect screen = main->screen()->availableGeometry();
            const int width = frameGeometry().width();
            // Example: screen 0 to 1919, owner 200 to 1199, window 840 wide: 1200 + 840 passes the
            // right edge, the left side gives -640, so x becomes 1920 - 840 = 1080. std::max keeps
            // the left edge on the screen when the window is wider than it.
            int x = owner.right() + 1;
            if (x + width > screen.right())
                x = owner.left() - width;
            // Where neither side has room, against the screen's right edge: the folders stay in sight.
            if (x < screen.left())
                x = screen.right() + 1 - width;
            move(std::max(x, screen.left()), std::clamp(owner.top(), screen.top(), screen.bottom() - height()));
        }
        show();
        // Results shown when the window was closed may be out of date by now.
        if (!txtWords->text().trimmed().isEmpty())
            StartSearch();
    }
    // Raising and focusing happen even when the window was already open, so the user can type new
    // words at once.
    raise();
    activateWindow();
    txtWords->setFocus();
    txtWords->selectAll();
}

// Valid only once Esc has closed the window; a visible window never counts. Example: closed by Esc
// at t, an Esc at t + 1.2 s gives true, one at t + 2 s gives false.
bool frmFind::ClosedByEscapeJustNow() const {
    return mClosedByEscape.isValid() && !isVisible() && mClosedByEscape.elapsed() < kEscapeAgainMsecs;
}

bool frmFind::Searching() const {
    return mSearch != nullptr;
}

// A search still running is marked stopped, so the count reads "Stopped - ..." when the window
// shows again before a new search starts.
void frmFind::closeEvent(QCloseEvent* event) {
    StopSearch(true);
    QWidget::closeEvent(event);
}

// Only presses are taken; every release goes on to the control. A true return keeps the key from
// the control, and false lets it reach the focused control or button.
bool frmFind::PreviewKey(QKeyEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    if (event->matches(QKeySequence::Find)) {
        txtWords->setFocus();
        txtWords->selectAll();
        return true;
    }
    switch (event->key()) {
    case Qt::Key_Escape:
        // Esc ends a search first; pressed again, it closes the window.
        if (Searching()) {
            StopSearch(true);
        } else {
            mClosedByEscape.start();
            close();
        }
        return true;
    case Qt::Key_F1:
        cmdHelp_Click();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // In the list, Enter opens the current row, as a double click does.
        if (focusWidget() == lvResults) {
            OpenResult(lvResults->currentItem());
            return true;
        }
        // From the words, Enter goes to the results, the first one chosen.
        if (focusWidget() == txtWords && lvResults->topLevelItemCount() > 0) {
            lvResults->setFocus();
            lvResults->setCurrentItem(lvResults->topLevelItem(0));
            return true;
        }
        return false;
    default:
        return false;
    }
}

// Any search is ended unmarked first, so a replaced search never reads "Stopped". Rows, hits, the
// new count, the pending arrival and the rename map all belong to the old results, and row indices
// are valid only into the mHits they were made with.
void frmFind::StartSearch() {
    glIdleMinutes = 0;
    StopSearch(false);
    lvResults->clear();
    mHits.clear();
    miNewMemos = 0;
    mArrival.reset();
    mRenamedFolders.clear();
    msScope = optCurrentFolder->isChecked() ? mHost.CurrentFolder() : QString();
    // With Current folder chosen and no current folder, or without users or folders, no search
    // starts; ShowCount then reads "No memos found" when words were typed.
    if (gobjUsers && gobjFolders && (optAllFolders->isChecked() || !msScope.isEmpty())) {
        mSearch =
            std::make_unique<clsMemoSearch>(txtWords->text(), QLocale::system(), clsMemoSearch::Accounts(*gobjUsers),
                                            clsMemoSearch::Folders(*gobjFolders, msScope));
        // An empty query looks for nothing.
        if (mSearch->IsEmpty())
            mSearch.reset();
    }
    if (mSearch) {
        cmdStop->setEnabled(true);
        // A range of 0 to 0 shows a busy bar until the search has listed its files.
        prgSearch->setRange(0, 0);
        prgSearch->setValue(0);
        prgSearch->setVisible(true);
        SearchTimer->start();
    }
    ShowCount();
}

// mbStopped becomes true only when the caller asks for it and a search was running, so Stop or Esc
// after a search has ended leaves the final count unmarked. The reset comes before ShowCount, so
// the label no longer says "Searching".
void frmFind::StopSearch(bool bStopped) {
    mbStopped = bStopped && mSearch;
    mSearch.reset();
    SearchTimer->stop();
    cmdStop->setEnabled(false);
    prgSearch->setVisible(false);
    ShowCount();
}

// Step reads for up to kSliceMsecs, appends its hits to found and returns whether more remains;
// RunReachingStore returns false when the store cannot be reached.
void frmFind::SearchSlice() {
    // A fatal error being shown ends everything; its message window must not be met by another slice.
    if (!mSearch || gbReportingError)
        return;
    std::vector<SearchHit> found;
    bool more = false;
    // A store gone out of reach ends the search, as the user's Stop does.
    if (!modMemoWindows::RunReachingStore(
            [&] { more = mSearch->Step(std::chrono::milliseconds(kSliceMsecs), found); })) {
        StopSearch(true);
        return;
    }
    for (SearchHit& hit : found)
        AddResult(std::move(hit));
    if (mSearch->Listed()) {
        // At least 1 as maximum, so that a search listing no files leaves the busy range of 0 to
        // 0. Example: 40 files listed and 10 read show a quarter.
        prgSearch->setRange(0, static_cast<int>(std::max<qsizetype>(1, mSearch->FilesListed())));
        prgSearch->setValue(static_cast<int>(mSearch->FilesRead()));
    }
    // A search that has finished ends unmarked, so the label shows its final count.
    if (more)
        ShowCount();
    else
        StopSearch(false);
}

// A hit found under a folder renamed during the search is moved to the new name and takes that
// folder's OrderNo.
void frmFind::AddResult(SearchHit hit) {
    if (const auto renamed = mRenamedFolders.constFind(hit.FolderName); renamed != mRenamedFolders.cend()) {
        hit.FolderName = renamed.value();
        if (const clsFolder* folder = gobjFolders ? gobjFolders->Item(hit.FolderName) : nullptr)
            hit.OrderNo = folder->OrderNo();
    }
    const clsFindHost::RowTexts texts = mHost.Texts(hit);
    QTreeWidgetItem* row = modCommon::AddListItem(nullptr, hit.FileName, texts.Date, kSortDateColumn);
    modCommon::AddAnotherColumnValueToList(row, texts.ToFrom);
    modCommon::AddAnotherColumnValueToList(row, hit.Subject);
    modCommon::AddAnotherColumnValueToList(row, hit.FolderName);
    modCommon::AddAnotherColumnValueToList(row, texts.SortDate);
    // The index is taken before push_back, so it is the hit's place in mHits.
    row->setData(0, kHitRole, static_cast<qulonglong>(mHits.size()));
    const bool newMemo = hit.NewMemo;
    mHits.push_back(std::move(hit));
    if (newMemo) {
        MarkNew(row, true);
        ++miNewMemos;
    }
    FitColumnsToRow(row);
    InsertSorted(row);
}

// QTreeWidgetItem's operator< compares the text of the tree's sort column, so this order holds
// only while that is miSortColumn. Example, ascending [a, b, d] with c appended at 3: middle 1, b,
// c < b fails, low 2; middle 2, d, c < d, high 2; c moves from 3 to 2.
void frmFind::InsertSorted(QTreeWidgetItem* row) {
    // Added last, then moved to where the list's order puts it, after rows that sort equal.
    lvResults->addTopLevelItem(row);
    const bool ascending = mSortOrder == Qt::AscendingOrder;
    int low = 0;
    int high = lvResults->topLevelItemCount() - 1;
    while (low < high) {
        const int middle = (low + high) / 2;
        const QTreeWidgetItem* other = lvResults->topLevelItem(middle);
        if (ascending ? *row < *other : *other < *row)
            high = middle;
        else
            low = middle + 1;
    }
    if (low != lvResults->topLevelItemCount() - 1)
        lvResults->insertTopLevelItem(low, lvResults->takeTopLevelItem(lvResults->topLevelItemCount() - 1));
}

// Example: the list sorts descending by date; a click on Date maps to the hidden column, which is
// already the sort column, so it turns ascending. A first click on To/From sorts ascending.
void frmFind::SortResults(int iColumn) {
    // The date column sorts by the hidden one; a second click on a column turns its order round.
    const int column = iColumn == kDateColumn ? kSortDateColumn : iColumn;
    if (column == miSortColumn)
        mSortOrder = mSortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    else
        mSortOrder = Qt::AscendingOrder;
    miSortColumn = column;
    modCommon::SortRows(lvResults, miSortColumn, mSortOrder);
}

// Examples: searching with 3 rows, 1 new, scope Inbox gives "Searching - 3 memos found, 1 of them
// new in Inbox"; searching with no rows gives "Searching..."; stopped with no rows gives "Stopped
// - No memos found"; no words and no search gives an empty label.
void frmFind::ShowCount() {
    const int rows = lvResults->topLevelItemCount();
    QString text;
    if (rows > 0 || mbStopped || (!mSearch && !txtWords->text().trimmed().isEmpty())) {
        text = rows == 0 ? QStringLiteral("No memos found") : Counted(rows, "1 memo found", "memos found");
        if (miNewMemos > 0)
            text += QStringLiteral(", ") + QString::number(miNewMemos) + QStringLiteral(" of them new");
    }
    if (!msScope.isEmpty() && !text.isEmpty())
        text += QStringLiteral(" in ") + msScope;
    if (mSearch)
        text = rows == 0 ? QStringLiteral("Searching...") : QStringLiteral("Searching - ") + text;
    else if (mbStopped)
        text = QStringLiteral("Stopped - ") + text;
    lblCount->setText(text);
}

// A null row or an index outside mHits gives nullptr. Entries are never removed between clears, so
// indices stay valid for every row of the current results.
SearchHit* frmFind::HitOfRow(const QTreeWidgetItem* row) {
    if (!row)
        return nullptr;
    const size_t index = row->data(0, kHitRole).toULongLong();
    return index < mHits.size() ? &mHits[index] : nullptr;
}

// The font is set on every column, bold or not, so each row's FontRole is valid for
// FitColumnsToRow to read.
void frmFind::MarkNew(QTreeWidgetItem* row, bool bNew) {
    QFont font = lvResults->font();
    font.setBold(bNew);
    for (int column = 0; column < lvResults->columnCount(); ++column) {
        row->setFont(column, font);
        row->setToolTip(column, bNew ? QStringLiteral("New: not opened yet") : QString());
    }
}

// The date, the correspondents and the folder of every row are shown whole, in the row's own type
// (a new memo's is bold); the subject takes what is left.
bool frmFind::SeveralRecipients(const QTreeWidgetItem* row) {
    // Drafts and the user's own memos show their recipients; several only when ToUsers parses to
    // more than one.
    const SearchHit* hit = HitOfRow(row);
    // A memo from someone else shows its sender alone.
    const bool showsRecipients = hit && (hit->Draft || hit->From == gsUserID);
    return showsRecipients && modCommon::ParseUserString(hit->ToUsers).size() > 1;
}

// Columns only ever widen here, never narrow, so each row makes them fit its own text in its own
// font.
void frmFind::FitColumnsToRow(const QTreeWidgetItem* row) {
    for (const int column : {kDateColumn, kToFromColumn, kFolderColumn}) {
        const QFont font = row->data(column, Qt::FontRole).isValid() ? row->font(column) : lvResults->font();
        int width = modCommon::ColumnWidthForTexts(lvResults, column, {row->text(column)}, font);
        // A list of several recipients is cut where it would leave the subject less than a quarter
        // of the list; a single name is shown whole.
        if (column == kToFromColumn && SeveralRecipients(row)) {
            const QHeaderView* header = lvResults->header();
            const int inside = lvResults->viewport()->width();
            const int room =
                inside - header->sectionSize(kDateColumn) - header->sectionSize(kFolderColumn) - inside / 4;
            width = std::min(width, std::max(room, TwipsToPixels(1950)));
        }
        if (width > lvResults->header()->sectionSize(column))
            lvResults->header()->resizeSection(column, width);
    }
}

// A memo that cannot be opened is handled as the memo-deleted event for its folder and file.
void frmFind::OpenResult(QTreeWidgetItem* row) {
    const SearchHit* hit = HitOfRow(row);
    if (!hit)
        return;
    // glIdleMinutes is set to 0 here, as in StartSearch and cmdHelp_Click.
    glIdleMinutes = 0;
    // Copied: the list may change while the memo is open.
    const QString folderName = hit->FolderName;
    const QString fileName = hit->FileName;
    if (mHost.OpenMemo(folderName, fileName))
        return;
    modCommon::ShowInfoMessage(QStringLiteral("This memo is no longer in the folder ") + folderName +
                               QStringLiteral(" - it has been moved or deleted since it was found"));
    pobjRaiseMemoEvents_MemoDeleted(fileName, folderName);
}

// The new count drops before the row goes; deleting a QTreeWidgetItem takes it out of its tree.
// Its mHits entry stays, unreached.
void frmFind::RemoveRow(QTreeWidgetItem* row) {
    if (const SearchHit* hit = HitOfRow(row); hit && hit->NewMemo)
        --miNewMemos;
    delete row;
}

// Only the latest added memo is kept, and the next MemoDeleted takes it.
void frmFind::pobjRaiseMemoEvents_MemoAdded(clsMemo* objAddedMemo, const QString& sFolderName) {
    mArrival = std::make_unique<Arrival>(
        Arrival{sFolderName, objAddedMemo->FileName(), objAddedMemo->MemoDate(), objAddedMemo->Subject()});
}

// The arrival is taken out at once, so it is used by this event only, whether it matches or not.
// The loop runs backwards because RemoveRow deletes rows, which shifts the ones after. Example: a
// memo moved from Inbox to Work sends MemoAdded for Work and then MemoDeleted for Inbox; its row
// then shows Work and is not new.
void frmFind::pobjRaiseMemoEvents_MemoDeleted(const QString& sFileName, const QString& sFolderName) {
    // A memo that was moved follows its result into its new folder; one deleted leaves the results.
    const std::unique_ptr<Arrival> arrival = std::move(mArrival);
    for (int i = lvResults->topLevelItemCount() - 1; i >= 0; --i) {
        QTreeWidgetItem* row = lvResults->topLevelItem(i);
        SearchHit* hit = HitOfRow(row);
        // The folder must match exactly, and the file name in any case.
        if (!hit || hit->FolderName != sFolderName || hit->FileName.compare(sFileName, Qt::CaseInsensitive) != 0)
            continue;
        if (arrival && arrival->MemoDate == hit->MemoDate && arrival->Subject == hit->Subject) {
            if (hit->NewMemo)
                --miNewMemos;
            hit->FolderName = arrival->FolderName;
            hit->FileName = arrival->FileName;
            hit->NewMemo = arrival->FolderName == kNewMemosFolder;
            if (hit->NewMemo)
                ++miNewMemos;
            if (const clsFolder* folder = gobjFolders ? gobjFolders->Item(hit->FolderName) : nullptr)
                hit->OrderNo = folder->OrderNo();
            row->setText(kFolderColumn, hit->FolderName);
            MarkNew(row, hit->NewMemo);
            FitColumnsToRow(row);
        } else {
            RemoveRow(row);
        }
    }
    ShowCount();
}

// Existing targets follow too, so a chain keeps mapping to the latest name: Work to Projects, then
// Projects to Archive, leaves Work and Projects both mapped to Archive. New entries are added only
// while a search can still find hits under the old name. OrderNo is refreshed for every row, even
// when both names are empty.
void frmFind::FoldersChanged(const QString& sOldName, const QString& sNewName) {
    if (!sOldName.isEmpty()) {
        for (auto renamed = mRenamedFolders.begin(); renamed != mRenamedFolders.end(); ++renamed)
            if (renamed.value() == sOldName)
                renamed.value() = sNewName;
        if (mSearch)
            mRenamedFolders.insert(sOldName, sNewName);
    }
    for (int i = 0; i < lvResults->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = lvResults->topLevelItem(i);
        SearchHit* hit = HitOfRow(row);
        if (!hit)
            continue;
        if (!sOldName.isEmpty() && hit->FolderName == sOldName) {
            hit->FolderName = sNewName;
            row->setText(kFolderColumn, sNewName);
            FitColumnsToRow(row);
        }
        // A folder keeps its name when it changes places, not its number on disk.
        if (const clsFolder* folder = gobjFolders ? gobjFolders->Item(hit->FolderName) : nullptr)
            hit->OrderNo = folder->OrderNo();
    }
}

// F1 also reaches this through PreviewKey, whichever control has the focus.
void frmFind::cmdHelp_Click() {
    glIdleMinutes = 0;
    modCommon::ShowHelp(QStringLiteral("HelpFind.HTM"));
}
