#include "ui/memo/frmNewMessage.h"

#include "common/TextRules.h"
#include "model/ModelGlobals.h"
#include "model/RecipientsList.h"
#include "model/clsFolder.h"
#include "model/clsMemo.h"
#include "model/clsRaiseMemoEvents.h"
#include "model/clsUser.h"
#include "model/clsUsers.h"
#include "model/modDelivery.h"
#include "startup/Settings.h"
#include "startup/clsUserInterface.h"
#include "store/StoreContext.h"
#include "ui/dialogs/frmErrorMessage.h"
#include "ui/dialogs/frmInputBox.h"
#include "ui/dialogs/frmYesNo.h"
#include "ui/dialogs/modHelp.h"
#include "ui/dialogs/modWindows.h"
#include "ui/memo/frmStatusMessage.h"
#include "ui/memo/modMemoWindows.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>

#include <functional>

using modMemoWindows::PlaceTwips;

namespace {

// What a memo's text may hold: anything the store can keep, empty included.
clsTextRules MemoTextRules() {
    return modCommon::AnyTextRules(QStringLiteral("Memo"), frmNewMessage::kMaxContentCharacters, true);
}

QString TooManyCharactersMessage(qsizetype lCharacters) {
    return QStringLiteral("You have entered too many characters for the Memo as it is limited to %1 characters and you "
                          "have entered %2 characters - Please re-enter the Memo")
        .arg(frmNewMessage::kMaxContentCharacters)
        .arg(lCharacters);
}

// The length sText takes once in the box and stored: every line break, whichever form it came in,
// is stored as CR LF.
qsizetype StoredLength(const QString& sText) {
    qsizetype length = 0;
    for (qsizetype i = 0; i < sText.size(); ++i) {
        const QChar c = sText.at(i);
        if (c == u'\r') {
            length += 2;
            if (i + 1 < sText.size() && sText.at(i + 1) == u'\n')
                ++i;
        } else if (c == u'\n' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator) {
            length += 2;
        } else {
            ++length;
        }
    }
    return length;
}

// Fewer characters left than this, and the window shows how many.
constexpr qsizetype kShowCharactersLeftBelow = 1000;

// The memo's text box: a paste or a drop that would make the text too long to store is refused as it
// happens, not when the memo is sent.
class clsMemoTextBox : public QPlainTextEdit {
public:
    using PasteCheck = std::function<bool(const QString&)>;
    explicit clsMemoTextBox(QWidget* parent) : QPlainTextEdit(parent) {}
    void SetPasteCheck(PasteCheck check) { mCheck = std::move(check); }

protected:
    void insertFromMimeData(const QMimeData* source) override {
        if (source && source->hasText() && mCheck && !mCheck(source->text()))
            return;
        QPlainTextEdit::insertFromMimeData(source);
    }

private:
    PasteCheck mCheck;
};

} // namespace

frmNewMessage::frmNewMessage(QWidget* parent)
    : QDialog(parent), cmdSendMemo(modWindows::Button(this, QStringLiteral("cmdSendMemo"), tr("&Send"))),
      cmdSaveMemo(modWindows::Button(this, QStringLiteral("cmdSaveMemo"), tr("Sa&ve Memo To Draft Folder"))),
      cmdPrintMemo(modWindows::Button(this, QStringLiteral("cmdPrintMemo"), tr("&Print Memo"))),
      cmdHelp(modWindows::Button(this, QStringLiteral("cmdHelp"), tr("&Help"))),
      cmdCancel(modWindows::Button(this, QStringLiteral("cmdCancel"), tr("&Cancel"))),
      chkReadReceipt(new QCheckBox(tr("&Read Receipt"), this)), chkCritical(new QCheckBox(tr("Cr&itical"), this)),
      lblTo(new QLabel(tr("To"), this)), lstTo(new QListWidget(this)), lblSubject(new QLabel(tr("Subject"), this)),
      txtSubject(new QLineEdit(this)), txtMemo(new clsMemoTextBox(this)),
      lblCharactersLeft(modWindows::DataLabel(this, QStringLiteral("lblCharactersLeft"))) {
    setObjectName(QStringLiteral("frmNewMessage"));
    setWindowTitle(modWindows::Caption(QStringLiteral("New Memo")));
    // No length limit on the subject box: a too long subject (a prefix put before a long one) is
    // refused with a message when the memo is sent or saved, never cut silently.
    modMemoWindows::SetUpMemoWindow(this, {lblTo, lstTo, lblSubject, txtSubject, txtMemo});
    chkReadReceipt->setObjectName(QStringLiteral("chkReadReceipt"));
    chkCritical->setObjectName(QStringLiteral("chkCritical"));
    lstTo->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lblTo->setBuddy(lstTo);
    lblSubject->setBuddy(txtSubject);
    modWindows::Describe(lstTo, tr("To"), tr("Every account of the group; select the recipients of the memo"));
    modWindows::Describe(txtSubject, tr("Subject"), tr("The subject of the memo, up to 200 characters"));
    modWindows::Describe(txtMemo, tr("Memo text"), tr("The text of the memo, up to 65,535 characters"));

    modMemoWindows::PlaceRow(
        {{cmdSendMemo, 1100}, {cmdSaveMemo, 2700}, {cmdPrintMemo, 1400}, {cmdHelp, 1000}, {cmdCancel, 1100}}, 120, 120,
        400, 120);
    const qint32 checksRight =
        modMemoWindows::PlaceRow({{chkReadReceipt, 1800}, {chkCritical, 1500}}, 120, 640, 300, 120);
    lblCharactersLeft->setText(tr("%1 characters too many").arg(kMaxContentCharacters));
    modMemoWindows::PlaceRow({{lblCharactersLeft, 2400}}, checksRight + 300, 640, 300, 0);
    lblCharactersLeft->hide();
    PlaceTwips(lblSubject, 2895, 1260, 800, 255);
    PlaceTwips(txtSubject, 3735, 1200, 6495 - 840, 345);
    PlaceTwips(txtMemo, 2895, 1680, 6495, 3975);
    setTabOrder(lstTo, txtSubject);
    setTabOrder(txtSubject, txtMemo);
    setTabOrder(txtMemo, cmdSendMemo);

    connect(cmdSendMemo, &QPushButton::clicked, this, &frmNewMessage::cmdSendMemo_Click);
    connect(cmdSaveMemo, &QPushButton::clicked, this, &frmNewMessage::cmdSaveMemo_Click);
    connect(cmdPrintMemo, &QPushButton::clicked, this, &frmNewMessage::cmdPrintMemo_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmNewMessage::cmdCancel_Click);
    connect(cmdHelp, &QPushButton::clicked, this, &frmNewMessage::cmdHelp_Click);
    // Enter in the subject goes on to the text; it never sends.
    connect(txtSubject, &QLineEdit::returnPressed, txtMemo, [this] { txtMemo->setFocus(); });
    static_cast<clsMemoTextBox*>(txtMemo)->SetPasteCheck([this](const QString& sText) { return AcceptsPaste(sText); });
    connect(txtMemo, &QPlainTextEdit::textChanged, this, &frmNewMessage::UpdateCharactersLeft);
    new modWindows::clsKeyPreview(this, [this](QKeyEvent* event) { return PreviewKey(event); });
}

frmNewMessage::~frmNewMessage() = default;

bool frmNewMessage::PreviewKey(QKeyEvent* event) {
    // Enter cannot press a button since none is a default button; Esc is Cancel, which asks before
    // changes are lost.
    return modMemoWindows::PreviewEscapeAndHelp(
        event, [this] { cmdCancel_Click(); }, [this] { cmdHelp_Click(); });
}

void frmNewMessage::SetUpForm(clsMemo* objSelectedMemo) {
    modMemoWindows::SetMemoFonts({lblTo, lstTo, lblSubject, txtSubject, txtMemo});
    modCommon::FillUpToList(lstTo);
    modCommon::SetMessageFormSize(this);
    if (objSelectedMemo) {
        mobjSelectedMemo = clsMemoReference{gobjFolder ? gobjFolder->Name() : QString(), objSelectedMemo->FileName()};
        mlStoredFolderOrderNo = gobjFolder ? gobjFolder->OrderNo() : 0;
        txtMemo->setPlainText(modText::ToDisplayLineBreaks(objSelectedMemo->Content()));
        txtSubject->setText(objSelectedMemo->Subject());
        chkCritical->setChecked(objSelectedMemo->Critical());
        chkReadReceipt->setChecked(objSelectedMemo->ReadReceipt());
        for (QString userID = objSelectedMemo->GetFirstUserID(); !userID.isEmpty();
             userID = objSelectedMemo->GetNextUserID())
            modCommon::UpdateToList(lstTo, userID);
    }
    modCommon::ChangePointerToDefault();
}

void frmNewMessage::SetUpReplyForward(clsMemo& objMemoToBeBasedUpon, bool /*bReplyToSender*/, bool bReplyToAll,
                                      bool bForward) {
    clsMemo& earlier = objMemoToBeBasedUpon;
    if (earlier.Critical())
        chkCritical->setChecked(true);
    txtSubject->setText(modMemoWindows::AnswerSubject(earlier.Subject(), bForward));
    txtMemo->setPlainText(modMemoWindows::QuotedMemoText(earlier));
    if (!bForward)
        modCommon::UpdateToList(lstTo, earlier.From());
    if (bReplyToAll) {
        for (QString userID = earlier.GetFirstUserID(); !userID.isEmpty(); userID = earlier.GetNextUserID())
            if (userID.toUpper() != gsUserID.toUpper())
                modCommon::UpdateToList(lstTo, userID);
    }
}

void frmNewMessage::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!mbActivated) {
        mbActivated = true;
        // What the window opened with, reply quote or draft included, is not the user's to lose.
        mSaved = WrittenMemo();
        // A reply, a forward or a draft has its subject: the user goes on with the text.
        if (!txtSubject->text().isEmpty()) {
            txtMemo->setFocus();
            txtMemo->moveCursor(QTextCursor::Start);
        }
    }
}

void frmNewMessage::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    modMemoWindows::ResizeControls(modMemoWindows::MemoWindowKind::Compose, this, lstTo, txtSubject, txtMemo);
}

void frmNewMessage::moveEvent(QMoveEvent* event) {
    QDialog::moveEvent(event);
    modCommon::UpdateMessageFormSizeParameters(this);
}

qsizetype frmNewMessage::StoredMemoLength() const {
    const QTextDocument* document = txtMemo->document();
    // Every line break stores as two characters, so a box holding less than half the limit is far
    // from it; closer, the text is measured as it will be stored.
    if (2 * document->characterCount() < kMaxContentCharacters - kShowCharactersLeftBelow)
        return document->characterCount() - 1 + document->blockCount() - 1;
    return StoredMemoText().size();
}

void frmNewMessage::UpdateCharactersLeft() {
    const qsizetype left = kMaxContentCharacters - StoredMemoLength();
    if (left >= kShowCharactersLeftBelow) {
        lblCharactersLeft->hide();
        return;
    }
    if (left >= 0)
        lblCharactersLeft->setText(left == 1 ? tr("1 character left") : tr("%1 characters left").arg(left));
    else
        lblCharactersLeft->setText(left == -1 ? tr("1 character too many") : tr("%1 characters too many").arg(-left));
    lblCharactersLeft->show();
}

bool frmNewMessage::AcceptsPaste(const QString& sText) {
    const QTextCursor cursor = txtMemo->textCursor();
    const qsizetype after = StoredMemoText().size() - StoredLength(cursor.selectedText()) + StoredLength(sText);
    if (after <= kMaxContentCharacters)
        return true;
    modCommon::ShowInfoMessage(TooManyCharactersMessage(after));
    return false;
}

frmNewMessage::clsWrittenMemo frmNewMessage::WrittenMemo() const {
    return clsWrittenMemo{txtSubject->text(), modMemoWindows::SelectedUserIDs(lstTo), StoredMemoText()};
}

QString frmNewMessage::StoredMemoText() const {
    QString text = txtMemo->document()->toRawText();
    // Paragraphs and the line breaks of Shift+Enter are both line breaks of the memo.
    for (QChar& c : text)
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            c = '\n';
    return modText::ToStoredLineBreaks(text);
}

bool frmNewMessage::ValidateSubject() {
    return modCommon::ValidateTextBox(txtSubject, modCommon::SubjectRules());
}

bool frmNewMessage::ValidateMemoText(QString& sStoredText) {
    sStoredText = StoredMemoText();
    QString refusal;
    // The limit counts the text as stored, with two characters for each line break.
    if (sStoredText.size() > kMaxContentCharacters)
        refusal = TooManyCharactersMessage(sStoredText.size());
    else
        refusal = modCommon::TextRefusal(sStoredText, MemoTextRules());
    if (refusal.isEmpty())
        return true;
    modCommon::ShowInfoMessage(refusal);
    txtMemo->setFocus();
    return false;
}

bool frmNewMessage::SendSave(bool bSaveAsDraft, bool bTellSaved) {
    if (!ValidateSubject())
        return false;
    QString content;
    if (!ValidateMemoText(content))
        return false;
    // Each row names its account by user ID, so the memo goes to exactly the accounts ticked.
    const QStringList userIDs = modMemoWindows::SelectedUserIDs(lstTo);
    QString toUsers;
    for (const QString& userID : userIDs)
        toUsers += modCommon::CreateUserStringFromUserID(userID);
    if (toUsers.isEmpty() && !bSaveAsDraft) {
        modCommon::ShowInfoMessage(QStringLiteral("No users have been selected to send the memo to - please select one "
                                                  "or more users from the \"To\" list"));
        repaint();
        return false;
    }
    modCommon::ChangePointerToHourglass();

    clsMemo memo;
    memo.SetContent(content);
    memo.SetCritical(chkCritical->isChecked());
    memo.SetDraft(bSaveAsDraft);
    memo.SetFrom(gsUserID);
    memo.SetReadReceipt(chkReadReceipt->isChecked());
    memo.SetSubject(txtSubject->text());
    memo.SetToUsers(toUsers);

    // The new file is written first: should that fail, the draft it replaces is still there. A store
    // out of reach writes nothing, and the window stays open with all that was typed.
    QStringList failedNames;
    QStringList ownCopies;
    bool bCopiesUnreachable = false;
    const bool bWritten = modMemoWindows::RunReachingStore([&] {
        if (bSaveAsDraft) {
            memo.SaveMemo(QString(), QString());
        } else {
            QList<const clsUser*> recipients;
            QStringList vanished;
            for (const QString& userID : userIDs) {
                if (const clsUser* user = gobjUsers ? gobjUsers->Item(userID) : nullptr)
                    recipients << user;
                else
                    vanished << modMemoWindows::RowName(lstTo, userID);
            }
            const modDelivery::DeliveryResult result = modDelivery::SendMemo(memo, recipients);
            failedNames = result.FailedFullNames + vanished;
            bCopiesUnreachable = result.StoreUnreachable;
            for (const auto& [user, fileName] : result.CopyFileNames)
                if (user->UserID() == gsUserID)
                    ownCopies << fileName;
        }
    });
    if (!bWritten) {
        repaint();
        return false;
    }

    // A draft already gone may have left its name free for the file just written; that one stays.
    const bool bReplacedByItself = bSaveAsDraft && mobjSelectedMemo.sFolderName == kDraftMemosFolder &&
                                   mobjSelectedMemo.sFileName == memo.FileName();
    if (!mobjSelectedMemo.IsNone()) {
        bool bDraftGone = true;
        if (!bReplacedByItself) {
            clsMemo oldDraft;
            oldDraft.SetFileName(mobjSelectedMemo.sFileName);
            // The memo is written; a draft that cannot be reached now stays where it is.
            bDraftGone = modMemoWindows::RunReachingStore(
                [&] {
                    oldDraft.DeleteMemoFileWithoutSendingToTrash(mobjSelectedMemo.sFolderName, mlStoredFolderOrderNo);
                },
                false);
        }
        if (mEventsObj && bDraftGone)
            mEventsObj->RaiseMemoDeletedEvent(mobjSelectedMemo.sFileName, mobjSelectedMemo.sFolderName);
    }
    // The events go before any message, so a timer tick while the message is shown finds the new
    // memos already in their folders.
    if (mEventsObj) {
        mEventsObj->RaiseMemoAddedEvent(&memo, bSaveAsDraft ? kDraftMemosFolder : kSentMemosFolder, false);
        for (const QString& fileName : ownCopies) {
            clsMemo ownCopy = memo;
            ownCopy.SetFileName(fileName);
            mEventsObj->RaiseMemoAddedEvent(&ownCopy, kNewMemosFolder, false);
        }
    }
    // A later Save or Send of this window replaces what it has just saved.
    mobjSelectedMemo = clsMemoReference{kDraftMemosFolder, memo.FileName()};
    mlStoredFolderOrderNo = 0;
    mSaved = WrittenMemo();
    modCommon::ChangePointerToDefault();

    if (!failedNames.isEmpty()) {
        clsInfoMessage list;
        for (const QString& name : failedNames)
            list.AddItem(name);
        list.DisplayMessage(bCopiesUnreachable
                                ? QStringLiteral("The following user accounts did not receive your memo as the memo "
                                                 "storage directory could not be reached:")
                                : QStringLiteral("The following user accounts did not receive your memo as either "
                                                 "the disk was full or they do not exist anymore:"));
        repaint();
    }
    if (!bSaveAsDraft)
        accept();
    else if (bTellSaved)
        modCommon::ShowInfoMessage(QStringLiteral("This memo has been saved to the [Draft Memos] folder"));
    return true;
}

void frmNewMessage::cmdSendMemo_Click() {
    SendSave(false);
}

void frmNewMessage::cmdSaveMemo_Click() {
    SendSave(true);
}

void frmNewMessage::cmdPrintMemo_Click() {
    frmStatusMessage printing(this);
    printing.AddPrintJob(txtSubject->text(), StoredMemoText(), chkCritical->isChecked(),
                         gobjUser ? modCommon::ShownFullName(*gobjUser) : gsUserID,
                         modMemoWindows::SelectedNames(lstTo).join(QStringLiteral(", ")), QString());
    printing.exec();
    repaint();
}

void frmNewMessage::cmdCancel_Click() {
    reject();
}

void frmNewMessage::reject() {
    if (WrittenMemo() == mSaved) {
        QDialog::reject();
        return;
    }
    switch (modCommon::ShowYesNoCancelBox(
        this, QStringLiteral("This memo has changed - Do you want to save it to the [Draft Memos] folder?"),
        QStringLiteral("Save Memo"))) {
    case modCommon::YesNoCancel::Yes:
        // A memo that cannot be saved (its subject refused) stays open with the reason shown.
        if (SendSave(true, false))
            QDialog::reject();
        break;
    case modCommon::YesNoCancel::No:
        QDialog::reject();
        break;
    case modCommon::YesNoCancel::Cancel:
        break;
    }
}

void frmNewMessage::cmdHelp_Click() {
    modCommon::ShowHelp(QStringLiteral("HelpNew.HTM"));
}
