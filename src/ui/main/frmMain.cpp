/*
 * Builds and drives the main window. CreateControls makes the tiles, folder list, memo list,
 * splitter label, preview and timers and wires their signals; SetUpForm, called afterwards, lists
 * the user's folders, adds the memo columns and starts the timers. Placement works in twips.
 * ArrangeControls widens each tile group to fit its captions and shifts the right-hand column by
 * miMemosShift. PlacePanes then places the folder list, memo list, splitter and preview from
 * mPanes, which Form_Resize and splitter drags recompute through modMainLayout. A key preview
 * sends Find, Esc, Delete and F1 to the window's commands.
 */
#include "ui/main/frmMain.h"

#include "common/TextRules.h"
#include "model/ModelGlobals.h"
#include "model/clsFolders.h"
#include "model/clsRaiseMemoEvents.h"
#include "model/clsUser.h"
#include "startup/Settings.h"
#include "startup/StartupGlobals.h"
#include "ui/dialogs/modHelp.h"
#include "ui/dialogs/modListView.h"
#include "ui/dialogs/modWindows.h"
#include "ui/find/frmFind.h"
#include "ui/main/MainButton.h"
#include "ui/main/MainWindowRules.h"
#include "ui/memo/modMemoWindows.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSvgRenderer>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>

using modWindows::PixelsToTwips;
using modWindows::TwipsToPixels;

namespace {
const QColor kDarkBlue(0, 0, 128);
const QColor kSilver(192, 192, 192);
// In milliseconds: both timers fire once a minute.
constexpr int kTimerInterval = 60000;

// Each edge is rounded on its own, so controls that meet in twips meet in pixels at any scale.
QRect Twips(int iLeft, int iTop, int iWidth, int iHeight) {
    // QRect's right and bottom are inclusive, hence the minus one. A control starting at iLeft +
    // iWidth then begins on the very next pixel.
    return QRect(QPoint(TwipsToPixels(iLeft), TwipsToPixels(iTop)),
                 QPoint(TwipsToPixels(iLeft + iWidth) - 1, TwipsToPixels(iTop + iHeight) - 1));
}

// A boxed silver frame for a group of tiles, which are made as its children afterwards.
QFrame* ButtonFrame(QWidget* parent, const QString& sName) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(sName);
    frame->setFrameShape(QFrame::Box);
    modWindows::SetBackground(frame, kSilver);
    return frame;
}

// Silver boxes with dark blue bold text: the folder list and the preview.
void MakeSilverPane(QWidget* pane) {
    QPalette palette = pane->palette();
    palette.setColor(QPalette::Base, kSilver);
    palette.setColor(QPalette::Text, kDarkBlue);
    pane->setPalette(palette);
    modWindows::MakeBold(pane);
}

// Applies a point size from the settings as given, unlike SetDesignPointSize, which scales it.
void SetPointSize(QWidget* widget, int iPointSize) {
    QFont font = widget->font();
    font.setPointSize(iPointSize);
    widget->setFont(font);
}

// A type size of the window's design, larger by as much as the window for a larger system font.
void SetDesignPointSize(QWidget* widget, double dPointSize) {
    QFont font = widget->font();
    font.setPointSizeF(dPointSize * modWindows::LayoutScale());
    widget->setFont(font);
}
} // namespace

// The order matters: ArrangeControls needs the controls made and mPanes holding the designed
// panes, from which FormResize later scales.
frmMain::frmMain(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmMain"));
    modWindows::SetBackground(this, kDarkBlue);
    CreateControls();
    mPanes = modMainLayout::DesignedPanes();
    ArrangeControls();
    // The window sees every key first, so its keys work whichever control has the focus.
    new modWindows::clsKeyPreview(this, [this](QKeyEvent* event) { return PreviewKey(event); });
}

frmMain::~frmMain() = default;

void frmMain::CreateControls() {
    using modMainButton::Make;
    imgKelvanote = modWindows::Logo(this, QStringLiteral("imgKelvanote"), QStringLiteral(":/logos/Kelvanote.svg"),
                                    Twips(120, 120, 2940, 840));

    frameFolderButtons = ButtonFrame(this, QStringLiteral("frameFolderButtons"));
    // Each access-key letter appears in one caption only in this window, so Alt with that letter
    // is unambiguous.
    cmdCreateNewFolder =
        Make(frameFolderButtons, QStringLiteral("cmdCreateNewFolder"), QStringLiteral("&Create New Folder"));
    cmdRenameFolder = Make(frameFolderButtons, QStringLiteral("cmdRenameFolder"), QStringLiteral("&Rename Folder"));
    cmdDeleteFolder = Make(frameFolderButtons, QStringLiteral("cmdDeleteFolder"), QStringLiteral("De&lete Folder"));
    cmdMoveFolderUp =
        Make(frameFolderButtons, QStringLiteral("cmdMoveFolderUp"), QStringLiteral("Move Folder &Up One"));
    cmdMoveFolderDown =
        Make(frameFolderButtons, QStringLiteral("cmdMoveFolderDown"), QStringLiteral("Move Folder Do&wn One"));

    lblFolders = new QLabel(QStringLiteral("Folders"), this);
    lblFolders->setObjectName(QStringLiteral("lblFolders"));
    modWindows::MakeWhiteBold(lblFolders);

    lstFolders = new QListWidget(this);
    lstFolders->setObjectName(QStringLiteral("lstFolders"));
    modWindows::Describe(lstFolders, tr("Folders"), tr("Your folders; the memos of the folder chosen are listed"));
    MakeSilverPane(lstFolders);

    frameMemoButtons = ButtonFrame(this, QStringLiteral("frameMemoButtons"));
    cmdNewMemo = Make(frameMemoButtons, QStringLiteral("cmdNewMemo"), QStringLiteral("&New Memo"));
    cmdOpenMemo = Make(frameMemoButtons, QStringLiteral("cmdOpenMemo"), QStringLiteral("&Open Memo"));
    cmdMoveMemo = Make(frameMemoButtons, QStringLiteral("cmdMoveMemo"), QStringLiteral("&Move Memo To Folder"));
    cmdDeleteMemo = Make(frameMemoButtons, QStringLiteral("cmdDeleteMemo"), QStringLiteral("&Delete Memo"));
    cmdPrintMemo = Make(frameMemoButtons, QStringLiteral("cmdPrintMemo"), QStringLiteral("&Print Memo"));
    cmdFind = Make(frameMemoButtons, QStringLiteral("cmdFind"), QStringLiteral("F&ind Memos"));
    cmdOptions = Make(frameMemoButtons, QStringLiteral("cmdOptions"), QStringLiteral("Op&tions"));

    frameUserInfo = ButtonFrame(this, QStringLiteral("frameUserInfo"));
    cmdShowAllUsers = Make(frameUserInfo, QStringLiteral("cmdShowAllUsers"), QStringLiteral("&Show All Users"));
    cmdChangeUserProfile =
        Make(frameUserInfo, QStringLiteral("cmdChangeUserProfile"), QStringLiteral("Chan&ge User Profile"));

    frameReplyAndForward = ButtonFrame(this, QStringLiteral("frameReplyAndForward"));
    cmdReplyToSender =
        Make(frameReplyAndForward, QStringLiteral("cmdReplyToSender"), QStringLiteral("R&eply To Sender"));
    cmdReplyToAll = Make(frameReplyAndForward, QStringLiteral("cmdReplyToAll"), QStringLiteral("Reply To &All"));
    cmdForwardMemo = Make(frameReplyAndForward, QStringLiteral("cmdForwardMemo"), QStringLiteral("&Forward Memo"));

    cmdHelp = Make(this, QStringLiteral("cmdHelp"), QStringLiteral("&Help"));
    cmdExit = Make(this, QStringLiteral("cmdExit"), QStringLiteral("E&XIT"));
    modWindows::MakeBold(cmdExit);
    imgOrvane = modWindows::Logo(this, QStringLiteral("imgOrvane"), QStringLiteral(":/logos/Orvane.svg"),
                                 Twips(8415, 60, 960, 675));
    imgOrvane->setFrameShape(QFrame::Box);
    lblWebSite = modWindows::DataLabel(this, QStringLiteral("lblWebSite"));
    lblWebSite->setText(QStringLiteral("www.orvane.example"));
    lblWebSite->setAlignment(Qt::AlignCenter);
    {
        QPalette palette = lblWebSite->palette();
        palette.setColor(QPalette::WindowText, kSilver);
        lblWebSite->setPalette(palette);
        modWindows::MakeBold(lblWebSite);
        // A 7-point design size, scaled with the layout.
        SetDesignPointSize(lblWebSite, 7);
    }

    lvMemos = new QTreeWidget(this);
    lvMemos->setObjectName(QStringLiteral("lvMemos"));
    modWindows::Describe(lvMemos, tr("Memos"),
                         tr("The memos of the folder chosen: date, sender or recipients, and subject"));
    lvMemos->setSelectionMode(QAbstractItemView::ExtendedSelection);
    modCommon::PrepareListView(lvMemos);
    // The subject, the last column shown, takes the width that the date and the names leave.
    lvMemos->header()->setStretchLastSection(true);

    lblSplitter = new QLabel(this);
    lblSplitter->setObjectName(QStringLiteral("lblSplitter"));
    modWindows::SetBackground(lblSplitter, kSilver);
    // The splitter is a plain label: the cursor shows it can be dragged, and eventFilter turns its
    // mouse events into the drag.
    lblSplitter->setCursor(Qt::SizeVerCursor);
    lblSplitter->installEventFilter(this);

    txtSelectedMemoContent = new QTextEdit(this);
    txtSelectedMemoContent->setObjectName(QStringLiteral("txtSelectedMemoContent"));
    modWindows::Describe(txtSelectedMemoContent, tr("Memo text"), tr("The text of the memo selected in the list"));
    txtSelectedMemoContent->setReadOnly(true);
    txtSelectedMemoContent->setAcceptRichText(false);
    // The scroll bar stays even for short text, so the preview's text width is the same for every
    // memo.
    txtSelectedMemoContent->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MakeSilverPane(txtSelectedMemoContent);

    KelvanoteTimer = new QTimer(this);
    KelvanoteTimer->setObjectName(QStringLiteral("KelvanoteTimer"));
    RefreshUsersTimer = new QTimer(this);
    RefreshUsersTimer->setObjectName(QStringLiteral("RefreshUsersTimer"));
    for (QTimer* timer : {KelvanoteTimer, RefreshUsersTimer})
        timer->setInterval(kTimerInterval);
    connect(KelvanoteTimer, &QTimer::timeout, this, &frmMain::KelvanoteTimer_Timer);
    connect(RefreshUsersTimer, &QTimer::timeout, this, &frmMain::RefreshUsersTimer_Timer);

    // The folder pane grows with the names it holds, whichever way they come or change.
    connect(lstFolders->model(), &QAbstractItemModel::rowsInserted, this, &frmMain::ArrangeControls);
    connect(lstFolders->model(), &QAbstractItemModel::rowsRemoved, this, &frmMain::ArrangeControls);
    connect(lstFolders->model(), &QAbstractItemModel::dataChanged, this, &frmMain::ArrangeControls);

    connect(cmdExit, &QPushButton::clicked, this, &frmMain::cmdExit_Click);
    connect(cmdHelp, &QPushButton::clicked, this, &frmMain::cmdHelp_Click);
    connect(cmdCreateNewFolder, &QPushButton::clicked, this, Reaching(&frmMain::cmdCreateNewFolder_Click));
    connect(cmdRenameFolder, &QPushButton::clicked, this, Reaching(&frmMain::cmdRenameFolder_Click));
    connect(cmdDeleteFolder, &QPushButton::clicked, this, Reaching(&frmMain::cmdDeleteFolder_Click));
    connect(cmdMoveFolderUp, &QPushButton::clicked, this, Reaching(&frmMain::cmdMoveFolderUp_Click));
    connect(cmdMoveFolderDown, &QPushButton::clicked, this, Reaching(&frmMain::cmdMoveFolderDown_Click));
    connect(cmdDeleteMemo, &QPushButton::clicked, this, Reaching(&frmMain::cmdDeleteMemo_Click));
    connect(cmdOptions, &QPushButton::clicked, this, Reaching(&frmMain::cmdOptions_Click));
    connect(lstFolders, &QListWidget::currentRowChanged, this, Reaching(&frmMain::lstFolders_Click));
    // A click on the folder shown changes no row, yet counts as choosing it.
    lstFolders->viewport()->installEventFilter(this);
    // miFolderRowAtPress is taken in eventFilter at the press, before the press can change the
    // current row. Equal rows mean the click fell on the folder already shown, which
    // currentRowChanged does not report.
    connect(lstFolders, &QListWidget::clicked, this, [this](const QModelIndex& index) {
        if (index.row() == miFolderRowAtPress)
            WithinReach([this] { lstFolders_Click(); });
    });
    ConnectMemoList();
    ConnectFind();
}

// Dereferences gobjUser and uses gsUserID, so both must be set first. A user with no folders is
// given the default ones. Every folder's name is then listed in order; Item counts from 1.
void frmMain::SetUpForm() {
    ApplyFonts();
    EnableRefreshUsersTimer();
    UpdateMainFormCaption();

    if (gobjUser->UsersFolders().Count() == 0) {
        auto folders = std::make_unique<clsFolders>();
        folders->SetUpDefaultFolders(gsUserID);
        gobjUser->SetUsersFolders(std::move(folders));
    }
    gobjFolders = &gobjUser->UsersFolders();
    gobjFolders->SetUpNonDefaultFolders(gsUserID);
    for (int i = 1; i <= gobjFolders->Count(); ++i)
        lstFolders->insertItem(i - 1, gobjFolders->Item(i)->Name());

    const Qt::Alignment left = Qt::AlignLeft;
    modCommon::AddColumn(lvMemos, QStringLiteral("Date"), 1600, left);
    modCommon::AddColumn(lvMemos, QStringLiteral("To/From"), 1400, left);
    modCommon::AddColumn(lvMemos, QStringLiteral("Subject"), 1900, left);
    // The fourth column, width 0, holds the sort dates (kSortDateColumn is 3).
    modCommon::AddColumn(lvMemos, QStringLiteral("Date"), 0, left);
    // Until the user sorts by a column, the rows stand in date order.
    modCommon::SetSortOrder(lvMemos, modMainRules::kSortDateColumn, Qt::AscendingOrder);
    FitMemoColumns();

    // If any folder is listed, this moves the current row from none to 0. That emits
    // currentRowChanged and so reaches lstFolders_Click for the first folder.
    lstFolders->setCurrentRow(0);

    resize(TwipsToPixels(modMainLayout::kRestoredWidth), TwipsToPixels(modMainLayout::kRestoredHeight));
    modWindows::CenterOnScreen(this);

    pobjRaiseMemoEvents = new clsRaiseMemoEvents(this);
    ConnectHub();
    ConnectMemoCommands();
    // Emptied at the next start where the store cannot be reached now.
    WithinReach([this] { EmptyTrash(); });
    KelvanoteTimer->start();
    SetUpDesktop();
}

// Follows gbRefreshUsers on every call, so the same call both starts and stops the timer.
void frmMain::EnableRefreshUsersTimer() {
    if (gbRefreshUsers)
        RefreshUsersTimer->start();
    else
        RefreshUsersTimer->stop();
}

// The folder font is set before ArrangeControls because the folder pane's width follows its names'
// size hint in that font. Columns are refitted only once SetUpForm has added them.
void frmMain::ApplyFonts() {
    SetPointSize(lstFolders, giFolderFont);
    ArrangeControls();
    SetPointSize(lvMemos, giMemoListFont);
    SetPointSize(txtSelectedMemoContent, giMainMemoFont);
    if (lvMemos->columnCount() > 0)
        FitMemoColumns();
}

void frmMain::UpdateMainFormCaption() {
    setWindowTitle(modWindows::Caption(modText::ForTerminal(gobjUser->UserID()) + QStringLiteral(" - ") +
                                       modText::ShownName(gobjUser->FullName())));
}

void frmMain::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Form_Resize();
}

// frameGeometry includes the window frame, matching the outer size FormResize takes. Removing
// miMemosShift first keeps the memo panes' right edge where the design puts it, since PlacePanes
// then moves them right by the same shift.
void frmMain::Form_Resize() {
    // The memo area has the window's width less what the controls beside it took beyond their design.
    const QRect outer = frameGeometry();
    mPanes =
        modMainLayout::FormResize(PixelsToTwips(outer.width() - miMemosShift), PixelsToTwips(outer.height()), mPanes);
    PlacePanes();
}

void frmMain::ArrangeControls() {
    using modMainLayout::kFoldersLeft;
    using modMainLayout::kFoldersWidth;
    using modMainLayout::kMemosLeft;
    // Each group of tiles is as wide as its widest caption needs, and no narrower than designed; the
    // answer is how much wider than designed.
    const auto groupGrowth = [](std::initializer_list<QPushButton*> tiles, const QRect& designed) {
        // Starting from the designed width means a group never gets narrower than designed. The
        // cast is unchecked, so every tile must be a clsWrapButton.
        int needed = designed.width();
        for (QPushButton* tile : tiles)
            needed =
                std::max(needed, static_cast<clsWrapButton*>(tile)->NeededWidth(designed.width(), designed.height()));
        return needed - designed.width();
    };
    // Moves a designed rectangle right by iShift and widens it by iGrowth to the right.
    const auto place = [](QWidget* widget, const QRect& designed, int iShift, int iGrowth) {
        widget->setGeometry(designed.translated(iShift, 0).adjusted(0, 0, iGrowth, 0));
    };

    // The left column: two columns of folder buttons, the folder pane below them.
    const int leftGrowth =
        groupGrowth({cmdCreateNewFolder, cmdRenameFolder, cmdDeleteFolder}, Twips(60, 60, 1470, 380));
    const int rightGrowth = groupGrowth({cmdMoveFolderUp, cmdMoveFolderDown}, Twips(1590, 60, 1470, 585));
    // The left buttons keep their place and widen. The Move buttons shift by the left growth and
    // widen by their own, and the frame takes both. If the left captions need 10 px more and the
    // right 4 px, the Move buttons start 10 px further right and the frame is 14 px wider.
    place(cmdCreateNewFolder, Twips(60, 60, 1470, 380), 0, leftGrowth);
    place(cmdRenameFolder, Twips(60, 470, 1470, 380), 0, leftGrowth);
    place(cmdDeleteFolder, Twips(60, 880, 1470, 380), 0, leftGrowth);
    place(cmdMoveFolderUp, Twips(1590, 60, 1470, 585), leftGrowth, rightGrowth);
    place(cmdMoveFolderDown, Twips(1590, 675, 1470, 585), leftGrowth, rightGrowth);
    place(frameFolderButtons, Twips(60, 1020, 3120, 1320), 0, leftGrowth + rightGrowth);

    // The pane keeps under the buttons' frame and is wide enough for its longest name with room for a
    // vertical scroll bar, so that no name needs a horizontal one.
    const QRect designedPane = Twips(kFoldersLeft, 0, kFoldersWidth, 1);
    // sizeHintForColumn is asked only when there is a row. The pane is at least its designed width
    // plus both button growths, so it widens along with the button frame above it.
    const int namesWidth = lstFolders->count() > 0 ? lstFolders->sizeHintForColumn(0) : 0;
    miFoldersWidth =
        std::max({designedPane.width() + leftGrowth + rightGrowth,
                  namesWidth + 2 * lstFolders->frameWidth() + lstFolders->verticalScrollBar()->sizeHint().width()});
    // The label over the pane has the pane's width.
    QRect label = Twips(kFoldersLeft, 2420, kFoldersWidth, 300);
    label.setWidth(miFoldersWidth);
    lblFolders->setGeometry(label);

    // The right column moves right as far as the left one grew into its margins.
    const int memosShift =
        std::max({0, frameFolderButtons->geometry().right() + 1 + TwipsToPixels(60) - TwipsToPixels(kMemosLeft),
                  designedPane.left() + miFoldersWidth + TwipsToPixels(225) - TwipsToPixels(kMemosLeft)});
    const std::initializer_list<QPushButton*> memoTiles = {cmdNewMemo,   cmdOpenMemo, cmdMoveMemo, cmdDeleteMemo,
                                                           cmdPrintMemo, cmdFind,     cmdOptions};
    const int memoGrowth = groupGrowth(memoTiles, Twips(45, 45, 585, 870));
    int tile = 0;
    for (QPushButton* button : memoTiles) {
        // Each memo tile moves right by the growth of every tile before it. Seven tiles widened by
        // g make the frame 7 g wider.
        place(button, Twips(45 + tile * 630, 45, 585, 870), tile * memoGrowth, memoGrowth);
        ++tile;
    }
    const int memoButtonsGrowth = tile * memoGrowth;
    place(frameMemoButtons, Twips(3240, 60, 4455, 960), memosShift, memoButtonsGrowth);

    const int helpGrowth = groupGrowth({cmdHelp, cmdExit}, Twips(7755, 105, 600, 300));
    // Help and Exit sit to the right of the memo frame and move by its shift and its whole growth;
    // the logo moves further, by their growth.
    place(cmdHelp, Twips(7755, 105, 600, 300), memosShift + memoButtonsGrowth, helpGrowth);
    place(cmdExit, Twips(7755, 435, 600, 300), memosShift + memoButtonsGrowth, helpGrowth);
    place(imgOrvane, Twips(8415, 60, 960, 675), memosShift + memoButtonsGrowth + helpGrowth, 0);
    {
        // Wider than designed where the font needs it: centred under the logo, yet never reaching
        // the memo buttons on its left; the window's smallest width makes room on the right.
        const QRect designed =
            Twips(7755, 765, 1620, 270).translated(memosShift + memoButtonsGrowth, 0).adjusted(0, 0, helpGrowth, 0);
        const int width = std::max(designed.width(), lblWebSite->sizeHint().width());
        const int left = std::max(designed.left(), designed.center().x() + 1 - width / 2);
        lblWebSite->setGeometry(left, designed.y(), width, designed.height());
    }

    const int userGrowth = groupGrowth({cmdShowAllUsers, cmdChangeUserProfile}, Twips(45, 45, 1200, 690));
    // The user and reply frames follow the memo frame's shift. The reply frame moves further by
    // the user frame's growth, two tiles' worth.
    place(cmdShowAllUsers, Twips(45, 45, 1200, 690), 0, userGrowth);
    place(cmdChangeUserProfile, Twips(1290, 45, 1200, 690), userGrowth, userGrowth);
    place(frameUserInfo, Twips(3240, 1080, 2535, 780), memosShift, 2 * userGrowth);
    const int replyGrowth = groupGrowth({cmdReplyToSender, cmdReplyToAll, cmdForwardMemo}, Twips(45, 45, 1110, 690));
    place(cmdReplyToSender, Twips(45, 45, 1110, 690), 0, replyGrowth);
    place(cmdReplyToAll, Twips(1200, 45, 1110, 690), replyGrowth, replyGrowth);
    place(cmdForwardMemo, Twips(2355, 45, 1110, 690), 2 * replyGrowth, replyGrowth);
    place(frameReplyAndForward, Twips(5835, 1080, 3510, 780), memosShift + 2 * userGrowth, 3 * replyGrowth);

    // No smaller than the panes at their smallest with the controls and margins around them.
    int width = TwipsToPixels(kMemosLeft + modMainLayout::kMinMemosWidth + 120) + memosShift;
    for (const QWidget* control :
         std::initializer_list<const QWidget*>{frameMemoButtons, imgOrvane, lblWebSite, frameReplyAndForward})
        width = std::max(width, control->geometry().right() + 1 + TwipsToPixels(120));
    // When the shift changed on a shown window, Form_Resize recomputes the memo width for the new
    // shift before placing; otherwise placing from mPanes is enough.
    const bool shifted = memosShift != miMemosShift;
    miMemosShift = memosShift;
    setMinimumSize(width, TwipsToPixels(modMainLayout::kMemosTop + modMainLayout::kMinPanesHeight + 120));
    if (shifted && isVisible())
        Form_Resize();
    else
        PlacePanes();
}

void frmMain::PlacePanes() {
    using namespace modMainLayout;
    // The folder pane takes its designed place but the width ArrangeControls computed. The memo
    // panes move right by miMemosShift.
    QRect folders = Twips(kFoldersLeft, kFoldersTop, kFoldersWidth, mPanes.FoldersHeight);
    folders.setWidth(miFoldersWidth);
    lstFolders->setGeometry(folders);
    lvMemos->setGeometry(
        Twips(kMemosLeft, kMemosTop, mPanes.MemosWidth, mPanes.MemosHeight).translated(miMemosShift, 0));
    lblSplitter->setGeometry(
        Twips(kMemosLeft, mPanes.SplitterTop, mPanes.MemosWidth, kSplitterHeight).translated(miMemosShift, 0));
    txtSelectedMemoContent->setGeometry(
        Twips(kMemosLeft, mPanes.PreviewTop, mPanes.MemosWidth, mPanes.PreviewHeight).translated(miMemosShift, 0));
    if (lvMemos->columnCount() > 0)
        ApplyNamesWidth();
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    // The splitter's mouse events are consumed, so the label does nothing else with them.
    // Positions are converted to twips relative to the splitter itself, which is what MoveSplitter
    // takes as dY below its top.
    if (watched == lblSplitter) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            lblSplitter_MouseDown(static_cast<QMouseEvent*>(event)->button());
            return true;
        case QEvent::MouseMove: {
            const QPointF position = static_cast<QMouseEvent*>(event)->position();
            lblSplitter_MouseMove(PixelsToTwips(position.x()), PixelsToTwips(position.y()));
            return true;
        }
        case QEvent::MouseButtonRelease:
            lblSplitter_MouseUp();
            return true;
        default:
            break;
        }
    } else if (watched == lstFolders->viewport() && event->type() == QEvent::MouseButtonPress) {
        // Only recorded, and the press is still passed on, so the list handles it as usual.
        miFolderRowAtPress = lstFolders->currentRow();
    }
    return QWidget::eventFilter(watched, event);
}

void frmMain::lblSplitter_MouseDown(Qt::MouseButton button) {
    if (button == Qt::LeftButton)
        mbDraggingSplitter = true;
}

void frmMain::lblSplitter_MouseMove(double dX, double dY) {
    if (!mbDraggingSplitter)
        return;
    // Leaving the splitter sideways ends the drag.
    if (dX < 0 || dX > mPanes.MemosWidth) {
        mbDraggingSplitter = false;
        return;
    }
    // When MoveSplitter refuses the move, the panes stay where they are and the drag goes on, so
    // the splitter can follow the pointer once it comes back within bounds.
    if (const auto moved = modMainLayout::MoveSplitter(mPanes, dY)) {
        mPanes = *moved;
        PlacePanes();
    }
}

void frmMain::lblSplitter_MouseUp() {
    mbDraggingSplitter = false;
}

bool frmMain::PreviewKey(QKeyEvent* event) {
    // A held key repeats; one press must not delete memo after memo. Keys are the open dialog's
    // while one is open.
    if (event->isAutoRepeat() || QApplication::activeModalWidget())
        return false;
    if (event->type() == QEvent::KeyPress) {
        if (event->matches(QKeySequence::Find)) {
            WithinReach([this] { cmdFind_Click(); });
            return true;
        }
        if (event->key() != Qt::Key_Escape)
            return false;
        // Esc pressed twice in the search window, the second after the first had closed it.
        if (!mfrmFind || !mfrmFind->ClosedByEscapeJustNow())
            cmdExit_Click();
        return true;
    }
    // The keypad's Delete is Delete.
    const Qt::KeyboardModifiers held = event->modifiers() & ~Qt::KeypadModifier;
    // Only while Delete Memo is enabled, so the key obeys the button's rules. With Shift, Ctrl or
    // Alt held, it is left to the control.
    if (event->key() == Qt::Key_Delete && held == Qt::NoModifier && cmdDeleteMemo->isEnabled()) {
        WithinReach([this] { cmdDeleteMemo_Click(); });
        return true;
    }
    if (event->key() == Qt::Key_F1) {
        cmdHelp_Click();
        return true;
    }
    return false;
}

// Returns true when the command ran with the store reached. On failure, the list and mMemoRows are
// cleared only when gobjMemos is null. The current folder is highlighted again, and
// RefreshControls itself runs through RunReachingStore.
bool frmMain::WithinReach(const std::function<void()>& command) {
    if (modMemoWindows::RunReachingStore(command))
        return true;
    // The folder shown stays the one highlighted and listed; the preview shows what can be read. Where
    // the folders were being listed anew, no folder is shown until one is chosen again.
    if (!gobjMemos) {
        lvMemos->clear();
        mMemoRows.clear();
    }
    HighlightFolder(gsCurrentFolder);
    modMemoWindows::RunReachingStore([this] { RefreshControls(); }, false);
    return false;
}

void frmMain::cmdExit_Click() {
    // Every change is in the store already; ending asks nothing.
    close();
    // quit ends the application's event loop even when other windows are still open.
    QCoreApplication::quit();
}

void frmMain::cmdHelp_Click() {
    // Opening help counts as activity and resets the idle count; the controls are refreshed once
    // ShowHelp returns.
    glIdleMinutes = 0;
    modCommon::ShowHelp(QStringLiteral("HelpMain.HTM"));
    RefreshControls();
}
