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
#include "ui/main/MainButton.h"
#include "ui/main/MainWindowRules.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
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
constexpr int kTimerInterval = 60000;

// Each edge is rounded on its own, so controls that meet in twips meet in pixels at any scale.
QRect Twips(int iLeft, int iTop, int iWidth, int iHeight) {
    return QRect(QPoint(TwipsToPixels(iLeft), TwipsToPixels(iTop)),
                 QPoint(TwipsToPixels(iLeft + iWidth) - 1, TwipsToPixels(iTop + iHeight) - 1));
}

QFrame* ButtonFrame(QWidget* parent, const QString& sName, const QRect& box) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(sName);
    frame->setFrameShape(QFrame::Box);
    frame->setGeometry(box);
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

frmMain::frmMain(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmMain"));
    modWindows::SetBackground(this, kDarkBlue);
    CreateControls();
    mPanes = modMainLayout::DesignedPanes();
    PlacePanes();
    // The window sees every key first, so its keys work whichever control has the focus.
    new modWindows::clsKeyPreview(this, [this](QKeyEvent* event) { return PreviewKey(event); });
}

frmMain::~frmMain() = default;

void frmMain::CreateControls() {
    using modMainButton::Make;
    imgKelvanote = modWindows::Logo(this, QStringLiteral("imgKelvanote"), QStringLiteral(":/logos/Kelvanote.svg"),
                                    Twips(120, 120, 2940, 840));

    frameFolderButtons = ButtonFrame(this, QStringLiteral("frameFolderButtons"), Twips(60, 1020, 3120, 1320));
    cmdCreateNewFolder = Make(frameFolderButtons, QStringLiteral("cmdCreateNewFolder"),
                              QStringLiteral("&Create New Folder"), Twips(60, 60, 1470, 380));
    cmdRenameFolder = Make(frameFolderButtons, QStringLiteral("cmdRenameFolder"), QStringLiteral("&Rename Folder"),
                           Twips(60, 470, 1470, 380));
    cmdDeleteFolder = Make(frameFolderButtons, QStringLiteral("cmdDeleteFolder"), QStringLiteral("De&lete Folder"),
                           Twips(60, 880, 1470, 380));
    cmdMoveFolderUp = Make(frameFolderButtons, QStringLiteral("cmdMoveFolderUp"), QStringLiteral("Move Folder &Up One"),
                           Twips(1590, 60, 1470, 585));
    cmdMoveFolderDown = Make(frameFolderButtons, QStringLiteral("cmdMoveFolderDown"),
                             QStringLiteral("Move Folder Do&wn One"), Twips(1590, 675, 1470, 585));

    lblFolders = new QLabel(QStringLiteral("Folders"), this);
    lblFolders->setObjectName(QStringLiteral("lblFolders"));
    modWindows::MakeWhiteBold(lblFolders);
    lblFolders->setGeometry(Twips(modMainLayout::kFoldersLeft, 2420, modMainLayout::kFoldersWidth, 300));

    lstFolders = new QListWidget(this);
    lstFolders->setObjectName(QStringLiteral("lstFolders"));
    modWindows::Describe(lstFolders, tr("Folders"), tr("Your folders; the memos of the folder chosen are listed"));
    MakeSilverPane(lstFolders);

    frameMemoButtons = ButtonFrame(this, QStringLiteral("frameMemoButtons"), Twips(3240, 60, 4455, 960));
    const int memoButtonWidth = 585;
    int left = 45;
    const auto memoButton = [&](const QString& sName, const QString& sCaption) {
        QPushButton* button = Make(frameMemoButtons, sName, sCaption, Twips(left, 45, memoButtonWidth, 870));
        left += memoButtonWidth + 45;
        return button;
    };
    cmdNewMemo = memoButton(QStringLiteral("cmdNewMemo"), QStringLiteral("&New Memo"));
    cmdOpenMemo = memoButton(QStringLiteral("cmdOpenMemo"), QStringLiteral("&Open Memo"));
    cmdMoveMemo = memoButton(QStringLiteral("cmdMoveMemo"), QStringLiteral("&Move Memo To Folder"));
    cmdDeleteMemo = memoButton(QStringLiteral("cmdDeleteMemo"), QStringLiteral("&Delete Memo"));
    cmdPrintMemo = memoButton(QStringLiteral("cmdPrintMemo"), QStringLiteral("&Print Memo"));
    cmdFind = memoButton(QStringLiteral("cmdFind"), QStringLiteral("F&ind Memos"));
    cmdOptions = memoButton(QStringLiteral("cmdOptions"), QStringLiteral("Op&tions"));
    // Small tiles: a smaller type keeps whole words inside them.
    for (QPushButton* button : frameMemoButtons->findChildren<QPushButton*>())
        SetDesignPointSize(button, 7);

    frameUserInfo = ButtonFrame(this, QStringLiteral("frameUserInfo"), Twips(3240, 1080, 2535, 780));
    cmdShowAllUsers = Make(frameUserInfo, QStringLiteral("cmdShowAllUsers"), QStringLiteral("&Show All Users"),
                           Twips(45, 45, 1200, 690));
    cmdChangeUserProfile = Make(frameUserInfo, QStringLiteral("cmdChangeUserProfile"),
                                QStringLiteral("Chan&ge User Profile"), Twips(1290, 45, 1200, 690));

    frameReplyAndForward = ButtonFrame(this, QStringLiteral("frameReplyAndForward"), Twips(5835, 1080, 3510, 780));
    cmdReplyToSender = Make(frameReplyAndForward, QStringLiteral("cmdReplyToSender"),
                            QStringLiteral("R&eply To Sender"), Twips(45, 45, 1110, 690));
    cmdReplyToAll = Make(frameReplyAndForward, QStringLiteral("cmdReplyToAll"), QStringLiteral("Reply To &All"),
                         Twips(1200, 45, 1110, 690));
    cmdForwardMemo = Make(frameReplyAndForward, QStringLiteral("cmdForwardMemo"), QStringLiteral("&Forward Memo"),
                          Twips(2355, 45, 1110, 690));

    cmdHelp = Make(this, QStringLiteral("cmdHelp"), QStringLiteral("&Help"), Twips(7755, 105, 600, 300));
    cmdExit = Make(this, QStringLiteral("cmdExit"), QStringLiteral("E&XIT"), Twips(7755, 435, 600, 300));
    modWindows::MakeBold(cmdExit);
    imgOrvane = modWindows::Logo(this, QStringLiteral("imgOrvane"), QStringLiteral(":/logos/Orvane.svg"),
                                 Twips(8415, 60, 960, 675));
    imgOrvane->setFrameShape(QFrame::Box);
    lblWebSite = modWindows::DataLabel(this, QStringLiteral("lblWebSite"));
    lblWebSite->setText(QStringLiteral("www.orvane.example"));
    lblWebSite->setAlignment(Qt::AlignCenter);
    lblWebSite->setGeometry(Twips(7755, 765, 1620, 270));
    {
        QPalette palette = lblWebSite->palette();
        palette.setColor(QPalette::WindowText, kSilver);
        lblWebSite->setPalette(palette);
        modWindows::MakeBold(lblWebSite);
        SetDesignPointSize(lblWebSite, 7);
        // Wider than designed where the font needs it: centred under the logo, yet never reaching
        // the memo buttons on its left; the window's smallest width makes room on the right.
        const QRect designed = lblWebSite->geometry();
        const int width = std::max(designed.width(), lblWebSite->sizeHint().width());
        const int left = std::max(designed.left(), designed.center().x() + 1 - width / 2);
        lblWebSite->setGeometry(left, designed.y(), width, designed.height());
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
    lblSplitter->setCursor(Qt::SizeVerCursor);
    lblSplitter->installEventFilter(this);

    txtSelectedMemoContent = new QTextEdit(this);
    txtSelectedMemoContent->setObjectName(QStringLiteral("txtSelectedMemoContent"));
    modWindows::Describe(txtSelectedMemoContent, tr("Memo text"), tr("The text of the memo selected in the list"));
    txtSelectedMemoContent->setReadOnly(true);
    txtSelectedMemoContent->setAcceptRichText(false);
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

    // Once every tile has its size and type.
    for (clsWrapButton* tile : findChildren<clsWrapButton*>())
        tile->FitCaption();

    connect(cmdExit, &QPushButton::clicked, this, &frmMain::cmdExit_Click);
    connect(cmdHelp, &QPushButton::clicked, this, &frmMain::cmdHelp_Click);
    connect(cmdCreateNewFolder, &QPushButton::clicked, this, &frmMain::cmdCreateNewFolder_Click);
    connect(cmdRenameFolder, &QPushButton::clicked, this, &frmMain::cmdRenameFolder_Click);
    connect(cmdDeleteFolder, &QPushButton::clicked, this, &frmMain::cmdDeleteFolder_Click);
    connect(cmdMoveFolderUp, &QPushButton::clicked, this, &frmMain::cmdMoveFolderUp_Click);
    connect(cmdMoveFolderDown, &QPushButton::clicked, this, &frmMain::cmdMoveFolderDown_Click);
    connect(cmdDeleteMemo, &QPushButton::clicked, this, &frmMain::cmdDeleteMemo_Click);
    connect(cmdOptions, &QPushButton::clicked, this, &frmMain::cmdOptions_Click);
    connect(lstFolders, &QListWidget::currentRowChanged, this, &frmMain::lstFolders_Click);
    // A click on the folder shown changes no row, yet counts as choosing it.
    lstFolders->viewport()->installEventFilter(this);
    connect(lstFolders, &QListWidget::clicked, this, [this](const QModelIndex& index) {
        if (index.row() == miFolderRowAtPress)
            lstFolders_Click();
    });
    ConnectMemoList();
    ConnectFind();
}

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
    modCommon::AddColumn(lvMemos, QStringLiteral("Date"), 0, left);
    // Until the user sorts by a column, the rows stand in date order.
    modCommon::SetSortOrder(lvMemos, modMainRules::kSortDateColumn, Qt::AscendingOrder);
    FitMemoColumns();

    lstFolders->setCurrentRow(0);

    // No smaller than the panes at their smallest with the controls and margins around them.
    setMinimumSize(std::max(TwipsToPixels(modMainLayout::kMemosLeft + modMainLayout::kMinMemosWidth + 120),
                            lblWebSite->geometry().right() + 1 + TwipsToPixels(120)),
                   TwipsToPixels(modMainLayout::kMemosTop + modMainLayout::kMinPanesHeight + 120));
    resize(TwipsToPixels(modMainLayout::kRestoredWidth), TwipsToPixels(modMainLayout::kRestoredHeight));
    modWindows::CenterOnScreen(this);

    pobjRaiseMemoEvents = new clsRaiseMemoEvents(this);
    ConnectHub();
    ConnectMemoCommands();
    EmptyTrash();
    KelvanoteTimer->start();
    SetUpDesktop();
}

void frmMain::EnableRefreshUsersTimer() {
    if (gbRefreshUsers)
        RefreshUsersTimer->start();
    else
        RefreshUsersTimer->stop();
}

void frmMain::ApplyFonts() {
    SetPointSize(lstFolders, giFolderFont);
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

void frmMain::Form_Resize() {
    const QRect outer = frameGeometry();
    mPanes = modMainLayout::FormResize(PixelsToTwips(outer.width()), PixelsToTwips(outer.height()), mPanes);
    PlacePanes();
}

void frmMain::PlacePanes() {
    using namespace modMainLayout;
    lstFolders->setGeometry(Twips(kFoldersLeft, kFoldersTop, kFoldersWidth, mPanes.FoldersHeight));
    lvMemos->setGeometry(Twips(kMemosLeft, kMemosTop, mPanes.MemosWidth, mPanes.MemosHeight));
    lblSplitter->setGeometry(Twips(kMemosLeft, mPanes.SplitterTop, mPanes.MemosWidth, kSplitterHeight));
    txtSelectedMemoContent->setGeometry(Twips(kMemosLeft, mPanes.PreviewTop, mPanes.MemosWidth, mPanes.PreviewHeight));
    if (lvMemos->columnCount() > 0)
        ApplyNamesWidth();
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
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
            cmdFind_Click();
            return true;
        }
        if (event->key() != Qt::Key_Escape)
            return false;
        cmdExit_Click();
        return true;
    }
    // The keypad's Delete is Delete.
    const Qt::KeyboardModifiers held = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Delete && held == Qt::NoModifier && cmdDeleteMemo->isEnabled()) {
        cmdDeleteMemo_Click();
        return true;
    }
    if (event->key() == Qt::Key_F1) {
        cmdHelp_Click();
        return true;
    }
    return false;
}

void frmMain::cmdExit_Click() {
    // Every change is in the store already; ending asks nothing.
    close();
    QCoreApplication::quit();
}

void frmMain::cmdHelp_Click() {
    glIdleMinutes = 0;
    modCommon::ShowHelp(QStringLiteral("HelpMain.HTM"));
    RefreshControls();
}
