/*
 * Tests the small modal dialogs: the yes/no box, the move-to-folder chooser, the list message, the
 * status window, the scripted-answer queue and the hourglass pointer. A ModalDriver callback
 * receives each dialog once it opens, records what it shows and ends it, and then the modCommon
 * call returns its answer for checking. CurrentUser points the global gobjUser at a user built for
 * the test and clears it again on destruction. Helpers read list rows, find the visible status
 * window and click list rows the way a user would.
 */
#include "UiTestSupport.h"
#include "model/ModelGlobals.h"
#include "model/clsFolders.h"
#include "model/clsUser.h"
#include "ui/dialogs/frmErrorMessage.h"
#include "ui/dialogs/frmInputBox.h"
#include "ui/dialogs/frmSelectMoveToFolder.h"
#include "ui/dialogs/frmStatus.h"
#include "ui/dialogs/frmYesNo.h"
#include "ui/dialogs/modScriptedAnswers.h"
#include "ui/startup/clsProgramUserInterface.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {
// The current user with the five default folders and the given folders of their own.
class CurrentUser {
public:
    // The five default folders are added first, then the user's own folders in the order given.
    // Own folder i gets i + 1 in both numeric arguments. gobjUser is valid only while this object
    // lives.
    explicit CurrentUser(const QStringList& ownFolders) : mUser(std::make_unique<clsUser>()) {
        clsFolders& folders = mUser->UsersFolders();
        for (const QString& name :
             {kNewMemosFolder, kReadMemosFolder, kSentMemosFolder, kDraftMemosFolder, kTrashFolder})
            folders.Add(name, 0, 0);
        for (int i = 0; i < ownFolders.size(); ++i)
            folders.Add(ownFolders[i], i + 1, i + 1);
        gobjUser = mUser.get();
    }
    // Clearing the global stops a later test from reaching a user that has already been destroyed.
    ~CurrentUser() { gobjUser = nullptr; }
    // Copying is forbidden: each copy's destructor would clear gobjUser, and the owned user cannot
    // be shared.
    CurrentUser(const CurrentUser&) = delete;
    CurrentUser& operator=(const CurrentUser&) = delete;

private:
    std::unique_ptr<clsUser> mUser;
};

// Returns the text of each row, top to bottom, as displayed.
QStringList Entries(const QListWidget* list) {
    QStringList entries;
    for (int i = 0; i < list->count(); ++i)
        entries << list->item(i)->text();
    return entries;
}

// Searches the top-level widgets because the test has no direct handle on the window that
// clsStatusScreen opens. Returns null when no status window is visible.
frmStatus* VisibleStatusWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* status = qobject_cast<frmStatus*>(w); status && status->isVisible())
            return status;
    return nullptr;
}

// Clicks the centre of the row's rectangle in viewport coordinates, so the list reacts as it would
// to a real mouse click.
void ClickEntry(QListWidget* list, int iRow) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(iRow)).center());
}
} // namespace

class tst_SmallDialogs : public QObject {
    Q_OBJECT
private slots:
    // yesIsDefault decides which button starts with focus and takes Enter. answerWhenClosed is
    // what Escape and the close box return. In the "No clicked" row, for example, No wins even
    // though Yes is the default and the closed answer is true.
    void yesNo_data() {
        QTest::addColumn<bool>("yesIsDefault");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("answerWhenClosed");
        QTest::addColumn<bool>("answer");
        QTest::newRow("Enter presses Yes when it is the default") << true << "enter" << false << true;
        QTest::newRow("Enter presses No when it is the default") << false << "enter" << true << false;
        QTest::newRow("Yes clicked") << false << "yes" << false << true;
        QTest::newRow("No clicked") << true << "no" << true << false;
        QTest::newRow("Escape gives the closed answer, No") << false << "escape" << false << false;
        QTest::newRow("Escape gives the closed answer, Yes") << false << "escape" << true << true;
        QTest::newRow("close box gives the closed answer") << true << "close" << false << false;
    }
    void yesNo() {
        QFETCH(bool, yesIsDefault);
        QFETCH(QString, action);
        QFETCH(bool, answerWhenClosed);
        QFETCH(bool, answer);
        FakeUserInterfaceScope ui;
        QString caption;
        QString focused;
        // The title and the focused widget are captured before acting, while the dialog is still
        // in its initial state.
        ModalDriver driver([&](QDialog* d) {
            caption = d->windowTitle();
            focused = d->focusWidget() ? d->focusWidget()->objectName() : QString();
            if (action == QLatin1String("enter"))
                PressKey(d, Qt::Key_Return);
            else if (action == QLatin1String("yes"))
                Child<QPushButton>(d, QStringLiteral("cmdYes"))->click();
            else if (action == QLatin1String("no"))
                Child<QPushButton>(d, QStringLiteral("cmdNo"))->click();
            else if (action == QLatin1String("escape"))
                PressKey(d, Qt::Key_Escape);
            else
                d->close();
        });
        const bool result = modCommon::ShowYesNoBox(QStringLiteral("Are you sure you want to delete this folder?"),
                                                    QStringLiteral("Delete Folder"), yesIsDefault, answerWhenClosed);
        QVERIFY(!driver.Fired());
        // The title passed in is shown with the program name and " - " placed in front.
        QCOMPARE(caption, QStringLiteral("Kelvanote - Delete Folder"));
        QCOMPARE(focused, yesIsDefault ? QStringLiteral("cmdYes") : QStringLiteral("cmdNo"));
        QCOMPARE(result, answer);
    }

    // Opened from Read Memos with own folders Projects and Archive, the chooser lists Sent Memos
    // and then the own folders in order. OK starts disabled, and Enter with no row chosen leaves
    // the dialog open. After clicking row 1 (Projects), Enter closes it and returns that folder.
    void moveChooserFromReadMemos() {
        FakeUserInterfaceScope ui;
        CurrentUser user({QStringLiteral("Projects"), QStringLiteral("Archive")});
        QStringList entries;
        bool okAtStart = true;
        bool enterClosedWithoutRow = true;
        QString message;
        ModalDriver driver([&](QDialog* d) {
            auto* list = Child<QListWidget>(d, QStringLiteral("lstFolders"));
            auto* ok = Child<QPushButton>(d, QStringLiteral("cmdOK"));
            entries = Entries(list);
            message = Child<QLabel>(d, QStringLiteral("lblMessage"))->text();
            okAtStart = ok->isEnabled();
            PressKey(d, Qt::Key_Return);
            // Enter did nothing because no row was chosen, so the dialog must still be showing at
            // this point.
            enterClosedWithoutRow = !d->isVisible();
            ClickEntry(list, 1);
            QVERIFY(ok->isEnabled());
            PressKey(d, Qt::Key_Return);
        });
        const QString chosen = modCommon::GetMoveToFolder(false, kReadMemosFolder);
        QVERIFY(!driver.Fired());
        QCOMPARE(entries, (QStringList{kSentMemosFolder, QStringLiteral("Projects"), QStringLiteral("Archive")}));
        QCOMPARE(message, QStringLiteral("Please select a folder to move the selected memos to:"));
        QVERIFY(!okAtStart);
        QVERIFY(!enterClosedWithoutRow);
        QCOMPARE(chosen, QStringLiteral("Projects"));
    }

    // Passing true gives the singular wording, "the memo". Opened from the user's own folder, that
    // folder is left out and Read Memos is offered instead.
    void moveChooserWithoutOwnFolders() {
        FakeUserInterfaceScope ui;
        CurrentUser user({});
        frmSelectMoveToFolder window;
        window.SetUpForm(true, kReadMemosFolder);
        QCOMPARE(Entries(Child<QListWidget>(&window, QStringLiteral("lstFolders"))), QStringList{kSentMemosFolder});
        QCOMPARE(Child<QLabel>(&window, QStringLiteral("lblMessage"))->text(),
                 QStringLiteral("Please select a folder to move the memo to:"));
        // Opened from a folder of the user's own, that folder is left out and [Read Memos] offered.
        CurrentUser other({QStringLiteral("Projects")});
        frmSelectMoveToFolder fromOwn;
        fromOwn.SetUpForm(true, QStringLiteral("Projects"));
        QCOMPARE(Entries(Child<QListWidget>(&fromOwn, QStringLiteral("lstFolders"))),
                 (QStringList{kReadMemosFolder, kSentMemosFolder}));
    }

    // A row chosen and then dismissed with Escape still gives an empty folder name.
    void moveChooserCancelled() {
        FakeUserInterfaceScope ui;
        CurrentUser user({QStringLiteral("Projects")});
        ModalDriver driver([](QDialog* d) {
            ClickEntry(Child<QListWidget>(d, QStringLiteral("lstFolders")), 0);
            PressKey(d, Qt::Key_Escape);
        });
        QCOMPARE(modCommon::GetMoveToFolder(true, kSentMemosFolder), QString());
    }

    // Items are shown in the order they were added, not sorted, and markup appears as literal
    // text. Item() counts from 1, so Item(1) is "zoe".
    void listMessageShowsItemsInOrder() {
        FakeUserInterfaceScope ui;
        clsInfoMessage info;
        for (const QString& item : {QStringLiteral("zoe"), QStringLiteral("adam"), QStringLiteral("<b>mike</b>")})
            info.AddItem(item);
        QCOMPARE(info.Count(), 3);
        QStringList shown;
        QString caption;
        ModalDriver driver([&](QDialog* d) {
            caption = d->windowTitle();
            shown = Entries(Child<QListWidget>(d, QStringLiteral("lstItems")));
            PressKey(d, Qt::Key_Escape);
        });
        info.DisplayMessage(QStringLiteral("The memo could not be sent to:"));
        QVERIFY(!driver.Fired());
        QCOMPARE(caption, QStringLiteral("Kelvanote - Error"));
        QCOMPARE(shown, (QStringList{QStringLiteral("zoe"), QStringLiteral("adam"), QStringLiteral("<b>mike</b>")}));
        QCOMPARE(info.Item(1), QStringLiteral("zoe"));
    }

    // Queued answers are taken in order, one per dialog, without showing anything; with the queue
    // empty the dialog shows again.
    void scriptedAnswersStandInForDialogs() {
        FakeUserInterfaceScope ui;
        modScriptedAnswers::Reset();
        modScriptedAnswers::QueueYesNo(true);
        modScriptedAnswers::QueueYesNo(false);
        modScriptedAnswers::QueueMoveToFolder(QStringLiteral("Projects"));
        modScriptedAnswers::QueueInputBox(QStringLiteral("Budget"));
        modScriptedAnswers::QueueInputBox(std::nullopt);
        modScriptedAnswers::QueueListMessage();
        bool shown = false;
        {
            // This driver is scoped to the block. The flag shows that no dialog opened while the
            // queue still held answers.
            ModalDriver driver([&](QDialog* d) {
                shown = true;
                PressKey(d, Qt::Key_Escape);
            });
            QVERIFY(modCommon::ShowYesNoBox(QStringLiteral("First?"), QStringLiteral("Q"), false, false));
            QVERIFY(!modCommon::ShowYesNoBox(QStringLiteral("Second?"), QStringLiteral("Q"), true, true));
            QCOMPARE(modCommon::GetMoveToFolder(true, kNewMemosFolder), QStringLiteral("Projects"));
            QString value;
            // The queued "Budget" is returned through the value argument, and the call reports
            // success.
            QVERIFY(modCommon::ShowInputBox(value, QStringLiteral("Name?"), QStringLiteral("Name"), QStringLiteral("Q"),
                                            modCommon::SubjectRules(), false, QString()));
            QCOMPARE(value, QStringLiteral("Budget"));
            // The queued nullopt makes the call fail and leaves value empty.
            QVERIFY(!modCommon::ShowInputBox(value, QStringLiteral("Again?"), QStringLiteral("Name"),
                                             QStringLiteral("Q"), modCommon::SubjectRules(), false, QString()));
            QCOMPARE(value, QString());
            clsInfoMessage info;
            info.AddItem(QStringLiteral("zoe"));
            info.DisplayMessage(QStringLiteral("Not sent to:"));
            QVERIFY(!shown);
        }
        // Only the yes/no and input-box prompts are recorded as questions. The move-to-folder
        // answer and the list message leave no question behind.
        QCOMPARE(modScriptedAnswers::Questions(), (QStringList{QStringLiteral("First?"), QStringLiteral("Second?"),
                                                               QStringLiteral("Name?"), QStringLiteral("Again?")}));
        QCOMPARE(modScriptedAnswers::ListMessages().size(), 1);
        QCOMPARE(modScriptedAnswers::ListMessages().at(0).Items, QStringList{QStringLiteral("zoe")});
        // With the queue now empty, a real dialog appears. Escape returns the closed answer, here
        // true.
        ModalDriver driver([&](QDialog* d) {
            shown = true;
            PressKey(d, Qt::Key_Escape);
        });
        QVERIFY(modCommon::ShowYesNoBox(QStringLiteral("Shown?"), QStringLiteral("Q"), true, true));
        QVERIFY(shown);
        // Reset clears the queue and the records so they cannot carry over into other tests.
        modScriptedAnswers::Reset();
    }

    // UpdateStatus opens the window without a Cancel button. Even when ended straight away,
    // EndStatusScreen keeps the window open until at least 400 ms after the start, which the clock
    // measures.
    void statusWindowStaysAtLeast400ms() {
        clsStatusScreen screen;
        QElapsedTimer clock;
        clock.start();
        screen.UpdateStatus(QStringLiteral("Retrieving Memos - Please Wait..."));
        QVERIFY(screen.MessageOpen());
        frmStatus* window = VisibleStatusWindow();
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QStringLiteral("Kelvanote - Status"));
        QCOMPARE(Child<QLabel>(window, QStringLiteral("lblStatus"))->text(),
                 QStringLiteral("Retrieving Memos - Please Wait..."));
        QVERIFY(Child<QPushButton>(window, QStringLiteral("cmdCancel"))->isHidden());
        screen.EndStatusScreen();
        QVERIFY(clock.elapsed() >= 400);
        QVERIFY(!screen.MessageOpen());
        // Without a window open, ending does nothing and the status screen can be opened again.
        screen.EndStatusScreen();
        QVERIFY(!screen.MessageOpen());
    }

    // Asking for a Cancel button shows it. Clicking it sets CancelPressed and changes the label to
    // "Cancelling...". Ending the status screen clears the flag again.
    void statusWindowCancel() {
        clsStatusScreen screen;
        screen.StartStatusScreen(QStringLiteral("Sending"), true);
        frmStatus* window = VisibleStatusWindow();
        QVERIFY(window);
        auto* cancel = Child<QPushButton>(window, QStringLiteral("cmdCancel"));
        QVERIFY(cancel->isVisible());
        QVERIFY(!screen.CancelPressed());
        cancel->click();
        QVERIFY(screen.CancelPressed());
        QCOMPARE(Child<QLabel>(window, QStringLiteral("lblStatus"))->text(), QStringLiteral("Cancelling..."));
        screen.EndStatusScreen();
        QVERIFY(!screen.CancelPressed());
    }

    // Two hourglass calls are undone by a single default call, so the override cursor does not
    // stack. The program interface is installed for this test and removed again at the end.
    void pointerDoesNotNest() {
        modCommon::InstallProgramUserInterface();
        modCommon::ChangePointerToHourglass();
        modCommon::ChangePointerToHourglass();
        QVERIFY(QApplication::overrideCursor());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        modCommon::ChangePointerToDefault();
        QVERIFY(!QApplication::overrideCursor());
        SetUserInterface(nullptr);
    }
};

QTEST_MAIN(tst_SmallDialogs)
#include "tst_smalldialogs.moc"
