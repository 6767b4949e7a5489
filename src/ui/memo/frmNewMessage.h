#pragma once

#include "ui/memo/OpenMemoState.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class clsMemo;
class clsRaiseMemoEvents;

// The window in which a memo is written: a new memo, a reply, a forward or a draft taken up again.
// It sends the memo, saves it as a draft or prints it, and tells the main window through the memo
// event hub what it wrote and deleted.
class frmNewMessage : public QDialog {
    Q_OBJECT
public:
    explicit frmNewMessage(QWidget* parent = nullptr);
    ~frmNewMessage() override;

    QPointer<clsRaiseMemoEvents> mEventsObj;

    // objSelectedMemo: the draft taken up again, lying in the folder shown (gobjFolder); none for a
    // new memo.
    void SetUpForm(clsMemo* objSelectedMemo);
    // Fills the window from the memo replied to or forwarded; a reply that is neither to all nor a
    // forward goes to the sender.
    void SetUpReplyForward(clsMemo& objMemoToBeBasedUpon, bool bReplyToSender, bool bReplyToAll, bool bForward);

    // The file this window replaces when it saves or sends: the draft taken up, later the draft it
    // saved last.
    const clsMemoReference& SelectedMemo() const { return mobjSelectedMemo; }

    // The line of hyphens that opens the quoted memo of a reply or forward.
    static constexpr int kMaxContentCharacters = 65535;

public slots:
    void cmdSendMemo_Click();
    void cmdSaveMemo_Click();
    void cmdPrintMemo_Click();
    void cmdCancel_Click();
    void cmdHelp_Click();

    // Cancel, Esc and the close box: a memo changed since it opened or was last saved is saved to
    // [Draft Memos], discarded or kept open, as the user answers.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    bool ValidateSubject();
    // The memo's text as stored; false, with the user told why, when it cannot be stored.
    bool ValidateMemoText(QString& sStoredText);
    // True when the memo was saved or sent.
    bool SendSave(bool bSaveAsDraft, bool bTellSaved = true);
    // The text of txtMemo with its line breaks as stored.
    QString StoredMemoText() const;
    // The length txtMemo's text has as stored.
    qsizetype StoredMemoLength() const;
    // Shows how many characters are left once few are.
    void UpdateCharactersLeft();
    // False, with the user told why, when a paste of sText would make the text too long to store.
    bool AcceptsPaste(const QString& sText);

    // What the user can change and lose: the subject, the recipients and the text.
    struct clsWrittenMemo {
        QString Subject;
        QStringList Recipients;
        QString Text;
        bool operator==(const clsWrittenMemo&) const = default;
    };
    clsWrittenMemo WrittenMemo() const;
    clsWrittenMemo mSaved;
    bool PreviewKey(QKeyEvent* event);

    clsMemoReference mobjSelectedMemo;
    qint32 mlStoredFolderOrderNo = 0;
    bool mbActivated = false;

    QPushButton* cmdSendMemo;
    QPushButton* cmdSaveMemo;
    QPushButton* cmdPrintMemo;
    QPushButton* cmdHelp;
    QPushButton* cmdCancel;
    QCheckBox* chkReadReceipt;
    QCheckBox* chkCritical;
    QLabel* lblTo;
    QListWidget* lstTo;
    QLabel* lblSubject;
    QLineEdit* txtSubject;
    QPlainTextEdit* txtMemo;
    QLabel* lblCharactersLeft;
};
