/*
 * Shows one memo read-only and lets the user step through memos, delete, move, print or start a
 * reply or forward. The constructor builds the widgets, places them in twips and wires each button
 * to its slot. SetUpForm fills the window from mobjSelectedMemo. Next, previous, delete and move
 * raise events on the hub mEventsObj inside RunReachingStore, then read the globals gbNavigated
 * and gbReachedDraft to show the memo now selected or to close. Every close by a button goes
 * through CloseWith, which leaves the caller a code in msReturnMessage; an empty code means
 * nothing more is asked.
 */
#include "ui/memo/frmSentMessage.h"

#include "common/TextRules.h"
#include "model/ModelGlobals.h"
#include "model/clsFolder.h"
#include "model/clsMemo.h"
#include "model/clsRaiseMemoEvents.h"
#include "startup/Settings.h"
#include "startup/clsUserInterface.h"
#include "ui/dialogs/frmSelectMoveToFolder.h"
#include "ui/dialogs/modHelp.h"
#include "ui/dialogs/modWindows.h"
#include "ui/memo/frmStatusMessage.h"
#include "ui/memo/modMemoWindows.h"

#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

using modMemoWindows::PlaceTwips;

namespace {

// The frame is created before the buttons that live in it: the header declares the three frames
// ahead of the buttons, so the initializer list builds them first and each Button call finds its
// parent already made.
QFrame* ButtonFrame(QWidget* parent, const QString& sObjectName) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(sObjectName);
    frame->setFrameShape(QFrame::StyledPanel);
    return frame;
}

// Lays out buttons side by side inside their frame, designed widths in twips; returns the frame's
// right edge.
qint32 PlaceInFrame(QFrame* frame, qint32 lLeft, qint32 lTop,
                    std::initializer_list<std::pair<QWidget*, qint32>> buttons) {
    // All measures are twips: a 60-twip gap around and between buttons, and a button height of
    // 375, so every frame is 375 + 2 * 60 = 495 twips high.
    constexpr qint32 kGap = 60;
    constexpr qint32 kHeight = 375;
    // The buttons are placed in the frame's own coordinates, so the row's extent plus a closing
    // gap is the frame's width; adding lLeft turns that into a right edge in the window's
    // coordinates.
    const qint32 width = modMemoWindows::PlaceRow(buttons, kGap, kGap, kHeight, kGap) + kGap;
    PlaceTwips(frame, lLeft, lTop, width, kHeight + 2 * kGap);
    return lLeft + width;
}

} // namespace

// Members are initialized in declaration order, which puts every frame ahead of the buttons
// parented to it.
frmSentMessage::frmSentMessage(QWidget* parent)
    : QDialog(parent), frameMemoButtons(ButtonFrame(this, QStringLiteral("frameMemoButtons"))),
      frameReplyAndForward(ButtonFrame(this, QStringLiteral("frameReplyAndForward"))),
      frameOther(ButtonFrame(this, QStringLiteral("frameOther"))),
      cmdMoveMemo(modWindows::Button(frameMemoButtons, QStringLiteral("cmdMoveMemo"), tr("&Move Memo To Folder"))),
      cmdDeleteMemo(modWindows::Button(frameMemoButtons, QStringLiteral("cmdDeleteMemo"), tr("&Delete Memo"))),
      cmdPrint(modWindows::Button(frameMemoButtons, QStringLiteral("cmdPrint"), tr("&Print Memo"))),
      cmdReplyToSender(
          modWindows::Button(frameReplyAndForward, QStringLiteral("cmdReplyToSender"), tr("R&eply To Sender"))),
      cmdReplyToAll(modWindows::Button(frameReplyAndForward, QStringLiteral("cmdReplyToAll"), tr("Reply To &All"))),
      cmdForwardMemo(modWindows::Button(frameReplyAndForward, QStringLiteral("cmdForwardMemo"), tr("&Forward Memo"))),
      cmdPrevious(modWindows::Button(frameOther, QStringLiteral("cmdPrevious"), tr("Pre&vious Memo"))),
      cmdNext(modWindows::Button(frameOther, QStringLiteral("cmdNext"), tr("&Next Memo"))),
      cmdHelp(modWindows::Button(frameOther, QStringLiteral("cmdHelp"), tr("&Help"))),
      cmdClose(modWindows::Button(this, QStringLiteral("cmdClose"), tr("&Close"))),
      lblSentBylabel(new QLabel(tr("Sent By:"), this)),
      lblSentBy(modWindows::DataLabel(this, QStringLiteral("lblSentBy"))),
      lblDateSentLabel(new QLabel(tr("Date Sent:"), this)),
      lblDate(modWindows::DataLabel(this, QStringLiteral("lblDate"))), lblCritical(new QLabel(tr("CRITICAL"), this)),
      lblTo(new QLabel(tr("To"), this)), lstTo(new QListWidget(this)), lblSubject(new QLabel(tr("Subject"), this)),
      txtSubject(new QLineEdit(this)), txtMemo(new QPlainTextEdit(this)) {
    setObjectName(QStringLiteral("frmSentMessage"));
    setWindowTitle(modWindows::Caption(QStringLiteral("Memo")));
    modMemoWindows::SetUpMemoWindow(this, {lblTo, lstTo, lblSubject, txtSubject, txtMemo});
    lblSentBylabel->setObjectName(QStringLiteral("lblSentBylabel"));
    lblDateSentLabel->setObjectName(QStringLiteral("lblDateSentLabel"));
    lblCritical->setObjectName(QStringLiteral("lblCritical"));
    // Plain text, so the label's caption is shown as written and never read as markup.
    lblCritical->setTextFormat(Qt::PlainText);
    QFont criticalFont = lblCritical->font();
    criticalFont.setBold(true);
    criticalFont.setUnderline(true);
    lblCritical->setFont(criticalFont);
    lblCritical->setAlignment(Qt::AlignCenter);
    modWindows::SetBackground(lblCritical, QColor(255, 255, 0));
    // Stays hidden until SetUpForm finds the memo shown marked critical.
    lblCritical->setVisible(false);
    // A click toggles a row; the marks change nothing.
    lstTo->setSelectionMode(QAbstractItemView::MultiSelection);
    // The subject and text are only shown; the user cannot edit a memo that is not a draft.
    txtSubject->setReadOnly(true);
    txtMemo->setReadOnly(true);
    modWindows::Describe(lstTo, tr("To"), tr("Every account of the group; the recipients of the memo are selected"));
    modWindows::Describe(txtSubject, tr("Subject"), tr("The subject of the memo"));
    modWindows::Describe(txtMemo, tr("Memo text"), tr("The text of the memo"));

    // Buttons wider than designed, for a larger font, push what follows them in their row to the right.
    const qint32 memoButtonsRight =
        PlaceInFrame(frameMemoButtons, 60, 60, {{cmdMoveMemo, 1900}, {cmdDeleteMemo, 1150}, {cmdPrint, 1150}});
    PlaceInFrame(frameReplyAndForward, memoButtonsRight, 60,
                 {{cmdReplyToSender, 1500}, {cmdReplyToAll, 1250}, {cmdForwardMemo, 1350}});
    const qint32 otherRight = PlaceInFrame(frameOther, 60, 580, {{cmdPrevious, 1400}, {cmdNext, 1250}, {cmdHelp, 900}});
    const qint32 closeRight = modMemoWindows::PlaceRow({{cmdClose, 1100}}, otherRight + 120, 640, 375, 0);
    PlaceTwips(lblCritical, closeRight + 230, 680, 1500, 300);
    PlaceTwips(lblSentBylabel, 2895, 1100, 1000, 255);
    PlaceTwips(lblSentBy, 3900, 1100, 5400, 255);
    PlaceTwips(lblDateSentLabel, 2895, 1370, 1000, 255);
    PlaceTwips(lblDate, 3900, 1370, 5400, 255);
    PlaceTwips(lblSubject, 2895, 1740, 800, 255);
    // The width 6495 - 840 = 5655 makes the subject end at 3735 + 5655 = 9390, the same right edge
    // as txtMemo (2895 + 6495).
    PlaceTwips(txtSubject, 3735, 1700, 6495 - 840, 345);
    PlaceTwips(txtMemo, 2895, 2160, 6495, 3495);

    connect(cmdNext, &QPushButton::clicked, this, &frmSentMessage::cmdNext_Click);
    connect(cmdPrevious, &QPushButton::clicked, this, &frmSentMessage::cmdPrevious_Click);
    connect(cmdDeleteMemo, &QPushButton::clicked, this, &frmSentMessage::cmdDeleteMemo_Click);
    connect(cmdMoveMemo, &QPushButton::clicked, this, &frmSentMessage::cmdMoveMemo_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &frmSentMessage::cmdPrint_Click);
    connect(cmdReplyToSender, &QPushButton::clicked, this, &frmSentMessage::cmdReplyToSender_Click);
    connect(cmdReplyToAll, &QPushButton::clicked, this, &frmSentMessage::cmdReplyToAll_Click);
    connect(cmdForwardMemo, &QPushButton::clicked, this, &frmSentMessage::cmdForwardMemo_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmSentMessage::cmdClose_Click);
    connect(cmdHelp, &QPushButton::clicked, this, &frmSentMessage::cmdHelp_Click);
    // The key filter is parented to the window and passes each key to PreviewKey; a true return
    // consumes the key.
    new modWindows::clsKeyPreview(this, [this](QKeyEvent* event) { return PreviewKey(event); });
}

frmSentMessage::~frmSentMessage() = default;

// Esc closes with no code and the help key opens help; an Enter outside the recipient list is
// swallowed, while in the list it reaches the list.
bool frmSentMessage::PreviewKey(QKeyEvent* event) {
    if (modMemoWindows::PreviewEscapeAndHelp(
            event, [this] { CloseWith(QString()); }, [this] { cmdHelp_Click(); }))
        return true;
    // Enter would otherwise close the dialog through a default button.
    return modWindows::IsEnter(event) && !lstTo->hasFocus();
}

// The old text is cleared and the list refilled before the memo is looked up, so a memo that has
// gone leaves an emptied window and a false return. Both paths restore the pointer.
bool frmSentMessage::SetUpForm(bool bFirstTime) {
    modCommon::ChangePointerToHourglass();
    // The memo shown before leaves the screen at once.
    txtMemo->clear();
    txtMemo->repaint();
    modMemoWindows::SetMemoFonts({lblTo, lstTo, lblSubject, txtSubject, txtMemo});
    // The accounts may have changed since the window opened, and earlier marks go with the rows.
    lstTo->clear();
    modCommon::FillUpToList(lstTo);
    if (bFirstTime)
        modCommon::SetMessageFormSize(this);
    // No memo is returned when the reference no longer finds one to show.
    clsMemo* memo = mobjSelectedMemo.Memo();
    if (!memo) {
        modCommon::ChangePointerToDefault();
        return false;
    }
    // The content is stored with its own line breaks and converted for display.
    txtMemo->setPlainText(modText::ToDisplayLineBreaks(memo->Content()));
    txtSubject->setText(memo->Subject());
    // Puts the cursor at the start, so a subject longer than the field shows its beginning.
    txtSubject->setCursorPosition(0);
    lblCritical->setVisible(memo->Critical());
    lblDate->setText(modMemoWindows::LongMemoDate(memo->MemoDate(), false));
    lblSentBy->setText(memo->FromExpanded());
    // Each recipient's ID is marked in the freshly filled list; the loop ends at the first empty
    // ID.
    for (QString userID = memo->GetFirstUserID(); !userID.isEmpty(); userID = memo->GetNextUserID())
        modCommon::UpdateToList(lstTo, userID);
    // A memo now on show has no pending code, so a code from an earlier step is not returned.
    msReturnMessage.clear();
    modCommon::ChangePointerToDefault();
    return true;
}

// The code is stored before done(), so a caller reading msReturnMessage after exec() returns finds
// it.
void frmSentMessage::CloseWith(const QString& sReturnMessage) {
    msReturnMessage = sReturnMessage;
    done(QDialog::Accepted);
}

// When nothing was navigated to, the window closes with no code. A navigation that landed on a
// draft closes with kHasBecomeDraft, and a memo that cannot be shown closes with no code.
// Otherwise the window stays open on the new memo.
void frmSentMessage::ShowNavigated() {
    if (!gbNavigated) {
        CloseWith(QString());
        return;
    }
    gbNavigated = false;
    if (gbReachedDraft)
        CloseWith(kHasBecomeDraft);
    else if (!SetUpForm(false))
        CloseWith(QString());
}

// The main window has gone on to another memo: one that cannot be read now is not shown half.
void frmSentMessage::ShowNavigatedOrClose() {
    // RunReachingStore returns false when the store could not be reached while ShowNavigated ran.
    if (!modMemoWindows::RunReachingStore([this] { ShowNavigated(); }))
        CloseWith(QString());
}

// Like ShowNavigated, but it stays open only in the new memos folder; in any other folder a delete
// or move closes the window.
void frmSentMessage::ContinueAfterRemoval() {
    if (!gbNavigated) {
        CloseWith(QString());
        return;
    }
    gbNavigated = false;
    // Only among new memos does the viewer carry on with the next one.
    if (gsCurrentFolder != kNewMemosFolder)
        CloseWith(QString());
    else if (gbReachedDraft)
        CloseWith(kHasBecomeDraft);
    else if (!SetUpForm(false))
        CloseWith(QString());
}

// The main window does what is asked through the hub; where the store cannot be reached meanwhile,
// the memo stays shown and the user is told.
void frmSentMessage::cmdNext_Click() {
    // Without a hub nothing is raised, and ShowNavigatedOrClose closes unless gbNavigated is
    // already set.
    if (mEventsObj && !modMemoWindows::RunReachingStore([this] { mEventsObj->RaiseGoToNextMemo(); }))
        return;
    ShowNavigatedOrClose();
}

void frmSentMessage::cmdPrevious_Click() {
    if (mEventsObj && !modMemoWindows::RunReachingStore([this] { mEventsObj->RaiseGoToPreviousMemo(); }))
        return;
    ShowNavigatedOrClose();
}

void frmSentMessage::cmdDeleteMemo_Click() {
    if (mEventsObj && !modMemoWindows::RunReachingStore([this] {
            // The delete is raised first and the next step after it, so the main window moves on
            // from the memo it has just removed.
            mEventsObj->RaiseDeleteMemo();
            mEventsObj->RaiseGoToNextMemo();
        }))
        return;
    if (!modMemoWindows::RunReachingStore([this] { ContinueAfterRemoval(); }))
        CloseWith(QString());
}

void frmSentMessage::cmdMoveMemo_Click() {
    // The current folder is passed so the move dialog leaves it out; an empty answer means the
    // user chose no folder and nothing happens.
    msMoveToFolder = modCommon::GetMoveToFolder(true, msSelectedMemoFolder);
    repaint();
    if (msMoveToFolder.isEmpty())
        return;
    // The chosen folder is placed in the global gsMoveToFolder before RaiseMoveMemo is raised.
    gsMoveToFolder = msMoveToFolder;
    if (mEventsObj && !modMemoWindows::RunReachingStore([this] {
            mEventsObj->RaiseMoveMemo();
            mEventsObj->RaiseGoToNextMemo();
        }))
        return;
    if (!modMemoWindows::RunReachingStore([this] { ContinueAfterRemoval(); }))
        CloseWith(QString());
}

void frmSentMessage::cmdPrint_Click() {
    clsMemo* memo = mobjSelectedMemo.Memo();
    if (!memo)
        return;
    // A content left to wait is read now.
    QString content;
    // If the store cannot be reached for the content, nothing is printed.
    if (!modMemoWindows::RunReachingStore([&] { content = memo->Content(); }))
        return;
    // The print window runs modally from here and returns once its printing has finished or been
    // cancelled.
    frmStatusMessage printing(this);
    printing.AddPrintJob(memo->Subject(), content, memo->Critical(), memo->FromExpanded(), memo->ToUsersExpanded(),
                         memo->MemoDate());
    printing.exec();
    repaint();
}

void frmSentMessage::cmdReplyToSender_Click() {
    // The reply and forward buttons only close with a code; the caller opens the memo writing
    // window.
    CloseWith(kReplyToSender);
}

void frmSentMessage::cmdReplyToAll_Click() {
    CloseWith(kReplyToAll);
}

void frmSentMessage::cmdForwardMemo_Click() {
    CloseWith(kForward);
}

void frmSentMessage::cmdClose_Click() {
    modCommon::ChangePointerToHourglass();
    // The text is cleared and repainted before the window closes, so it empties on the screen at
    // once.
    txtMemo->clear();
    repaint();
    CloseWith(QString());
    modCommon::ChangePointerToDefault();
}

void frmSentMessage::cmdHelp_Click() {
    modCommon::ShowHelp(QStringLiteral("HelpOpen.HTM"));
}

void frmSentMessage::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Resizes the list, subject and text in the viewer's layout.
    modMemoWindows::ResizeControls(modMemoWindows::MemoWindowKind::Viewer, this, lstTo, txtSubject, txtMemo);
}

void frmSentMessage::moveEvent(QMoveEvent* event) {
    QDialog::moveEvent(event);
    modCommon::UpdateMessageFormSizeParameters(this);
}

void frmSentMessage::closeEvent(QCloseEvent* event) {
    // Closing by the window's close box returns no code, even one set earlier.
    msReturnMessage.clear();
    QDialog::closeEvent(event);
}
