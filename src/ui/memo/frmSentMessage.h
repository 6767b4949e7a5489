#pragma once

#include "ui/memo/OpenMemoState.h"

#include <QDialog>
#include <QPointer>

class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class clsRaiseMemoEvents;

// Shows one memo that is not a draft. Next, previous, delete and move are asked of the main window
// through the memo event hub; a reply or forward is handed back to it as the return code.
class frmSentMessage : public QDialog {
    Q_OBJECT
public:
    explicit frmSentMessage(QWidget* parent = nullptr);
    ~frmSentMessage() override;

    // Return codes.
    static inline const QString kReplyToSender = QStringLiteral("RSender");
    static inline const QString kReplyToAll = QStringLiteral("RAll");
    static inline const QString kForward = QStringLiteral("Forward");
    static inline const QString kHasBecomeDraft = QStringLiteral("HasBecomeDraft");

    QPointer<clsRaiseMemoEvents> mEventsObj;
    // The memo shown, by the folder it lies in and its file name.
    clsMemoReference mobjSelectedMemo;
    // The folder the memo shown is said to lie in (the move dialog leaves it out).
    QString msSelectedMemoFolder;
    QString msReturnMessage;
    QString msMoveToFolder;

    // Shows mobjSelectedMemo; bFirstTime while the window is being opened. False when that memo is
    // no longer there to be shown.
    bool SetUpForm(bool bFirstTime);

public slots:
    void cmdNext_Click();
    void cmdPrevious_Click();
    void cmdDeleteMemo_Click();
    void cmdMoveMemo_Click();
    void cmdPrint_Click();
    void cmdReplyToSender_Click();
    void cmdReplyToAll_Click();
    void cmdForwardMemo_Click();
    void cmdClose_Click();
    void cmdHelp_Click();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // After a step was asked for: show the memo the main window selected, or close.
    void ShowNavigated();
    void ShowNavigatedOrClose();
    // After a delete or a move: go on to the next new memo, or close.
    void ContinueAfterRemoval();
    void CloseWith(const QString& sReturnMessage);
    bool PreviewKey(QKeyEvent* event);

    QFrame* frameMemoButtons;
    QFrame* frameReplyAndForward;
    QFrame* frameOther;
    QPushButton* cmdMoveMemo;
    QPushButton* cmdDeleteMemo;
    QPushButton* cmdPrint;
    QPushButton* cmdReplyToSender;
    QPushButton* cmdReplyToAll;
    QPushButton* cmdForwardMemo;
    QPushButton* cmdPrevious;
    QPushButton* cmdNext;
    QPushButton* cmdHelp;
    QPushButton* cmdClose;
    QLabel* lblSentBylabel;
    QLabel* lblSentBy;
    QLabel* lblDateSentLabel;
    QLabel* lblDate;
    QLabel* lblCritical;
    QLabel* lblTo;
    QListWidget* lstTo;
    QLabel* lblSubject;
    QLineEdit* txtSubject;
    QPlainTextEdit* txtMemo;
};
