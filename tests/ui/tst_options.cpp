/*
 * Tests the options dialog against the program's global settings and the settings store.
 * OptionsFixture resets process state, builds the interval lists, loads the globals from an
 * emptied store, and points the application at a temporary store before each test opens the
 * dialog. Tests drive the dialog with the mouse and keyboard, then compare the store and the
 * globals through StoredValues and CurrentValues, which share the eleven-item order of
 * kSettingNames. Choosing a new storage directory ends the program, so that test starts this same
 * executable with a flag. main sends that run to RunChangeStoreChild, which answers each modal
 * dialog and reports what it saw on standard output.
 */
#include "UiTestSupport.h"
#include "model/clsRaiseMemoEvents.h"
#include "startup/Settings.h"
#include "startup/clsApp.h"
#include "support/TestSupport.h"
#include "ui/dialogs/frmOptions.h"
#include "ui/startup/ProgramErrorPresenter.h"
#include "ui/startup/clsProgramUserInterface.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <cstdio>

namespace {

// The eleven settings as the settings file holds them, in the order they are written.
const QStringList kSettingNames{
    QStringLiteral("Folder Font"),       QStringLiteral("Memo List Font"),        QStringLiteral("Main Memo Font"),
    QStringLiteral("User Font"),         QStringLiteral("Subject Font"),          QStringLiteral("Message Memo Font"),
    QStringLiteral("Mail Notification"), QStringLiteral("New Memo Interval"),     QStringLiteral("Trash Interval"),
    QStringLiteral("Refresh Users"),     QStringLiteral("Refresh Users Interval")};

QStringList StoredValues() {
    auto settings = Settings();
    QStringList values;
    for (const QString& name : kSettingNames)
        values << settings->value(name, QStringLiteral("<none>")).toString();
    return values;
}

// The eleven values the program holds, in the stored form.
QStringList CurrentValues() {
    // Booleans take the stored "YES"/"NO" form, so this list and StoredValues compare element by
    // element.
    auto onOff = [](bool b) { return b ? QStringLiteral("YES") : QStringLiteral("NO"); };
    return {QString::number(giFolderFont), QString::number(giMemoListFont),        QString::number(giMainMemoFont),
            QString::number(giUserFont),   QString::number(giSubjectFont),         QString::number(giMessageMemoFont),
            onOff(gbMailNotification),     QString::number(glNewMemoInterval),     QString::number(glTrashInterval),
            onOff(gbRefreshUsers),         QString::number(glRefreshUsersInterval)};
}

// Settings other than the defaults, so a value that was not read from the program shows.
void SetNonDefaultValues() {
    // Each value is one of the dialog's own choices, so every box can show it; for example, 30 and
    // 120 are in the interval list and 60 is in the trash list.
    giFolderFont = 14;
    giMemoListFont = 13;
    giMainMemoFont = 12;
    giUserFont = 16;
    giSubjectFont = 8;
    giMessageMemoFont = 12;
    gbMailNotification = false;
    glNewMemoInterval = 30;
    glTrashInterval = 60;
    gbRefreshUsers = false;
    glRefreshUsersInterval = 120;
}

QComboBox* Box(QWidget* w, const char* name) {
    return Child<QComboBox>(w, QLatin1String(name));
}

// Keeps the items in index order, so a comparison checks both which choices appear and their
// order.
QStringList Choices(const QComboBox* box) {
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// A failed QVERIFY2 here records the failure and returns from this helper only, so the calling
// test carries on.
void Click(QWidget* w, const char* name) {
    auto* control = Child<QAbstractButton>(w, QLatin1String(name));
    QVERIFY2(control, name);
    QTest::mouseClick(control, Qt::LeftButton);
}

// Picks the next choice of a box with the keyboard.
void PickNext(QComboBox* box) {
    // On a closed, non-editable combo box, Down moves the current item one place forward; for
    // example, "10" becomes "12" in the font list.
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Down);
}

// A process-wide state with the interval lists built, settings cleared (the program's values are
// their defaults) and an application object
// whose store lies in a temporary directory.
class OptionsFixture {
public:
    // The interval lists are built before the dialog fills its boxes from them. The store is
    // cleared before GetOptionSettings runs, so the globals start from their defaults. The store
    // path gets a trailing slash, the form Store() also returns.
    OptionsFixture() {
        modStartUp::BuildIntervalLists();
        ClearSettings();
        modCommon::GetOptionSettings();
        gobjApp = std::make_unique<clsApp>();
        gobjApp->SetMemoStorageDirectory(mStore.path() + '/');
        // Routes the dialog's events to the fixture's hub, where tests can spy on them.
        mWindow.mEventsObj = &mHub;
    }
    // Clears again, so settings written by one test do not reach the next.
    ~OptionsFixture() { ClearSettings(); }
    // Copying is deleted because the window holds a pointer to this object's own hub.
    OptionsFixture(const OptionsFixture&) = delete;
    OptionsFixture& operator=(const OptionsFixture&) = delete;

    // SetUpForm runs on every Open, so the controls show the current globals. Open may be called
    // again on the same window after it has closed. A window that never becomes active only raises
    // a warning.
    frmOptions* Open() {
        mWindow.SetUpForm();
        mWindow.show();
        if (!QTest::qWaitForWindowActive(&mWindow))
            qWarning("the options dialog did not become active");
        return &mWindow;
    }
    clsRaiseMemoEvents& Hub() { return mHub; }
    QString Store() const { return mStore.path() + '/'; }

private:
    // Declared first, so this is built before the other members and torn down after them. mHub is
    // declared before mWindow, so the hub outlives the window that points at it.
    ProcessStateScope mState;
    QTemporaryDir mStore;
    clsRaiseMemoEvents mHub;
    frmOptions mWindow;
};

// Child process: opens the dialog with the program's own windows, changes a font, then asks for a
// new memo storage directory (argv: the old one, the new one) and confirms the closing message.
// What it saw goes to standard output.
int RunChangeStoreChild(const QString& sOldDirectory, const QString& sNewDirectory) {
    // Installs the program's own error presenter and user interface, so the real modal dialogs
    // appear and the poll below can answer them.
    modErrorHandling::InstallProgramErrorPresenter();
    modCommon::InstallProgramUserInterface();
    modStartUp::BuildIntervalLists();
    // Stores the old directory first; the parent expects the directory prompt to propose exactly
    // this path.
    modCommon::SetRegistryEntry(QStringLiteral("Memo Storage Directory"), sOldDirectory);
    gobjApp = std::make_unique<clsApp>();
    gobjApp->SetMemoStorageDirectory(sOldDirectory);
    frmOptions window;
    window.SetUpForm();
    window.show();
    // Each modal dialog blocks inside its own event loop, so a timer firing every 20 ms keeps
    // checking for the active modal widget and answers it.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        // Nothing to answer while only the options window is up.
        if (!modal || modal == &window)
            return;
        if (modal->objectName() == QLatin1String("frmSelectDirectory")) {
            auto* box = Child<QLineEdit>(modal, QStringLiteral("txtSelectedDirectory"));
            std::printf("proposed=%s\n", qPrintable(box->text()));
            // Selects the proposed text so the typed path replaces it instead of being appended.
            box->selectAll();
            QTest::keyClicks(box, sNewDirectory);
            PressKey(modal, Qt::Key_Return);
        } else if (auto* message = Child<QTextEdit>(modal, QStringLiteral("rtfMessage"))) {
            std::printf("caption=%s\nmessage=%s\nstore=%s\n", qPrintable(modal->windowTitle()),
                        qPrintable(message->toPlainText()), qPrintable(gobjApp->MemoStorageDirectory()));
            // Flushes so the parent reads these lines however the program then ends.
            std::fflush(stdout);
            PressKey(modal, Qt::Key_Return);
        }
    });
    poll.start(20);
    // A zero-delay shot starts the steps once the event loop is running; the click then blocks
    // inside the modal flow the poll answers.
    QTimer::singleShot(0, [&] {
        PickNext(Box(&window, "cmbFolderFont"));
        QTest::mouseClick(Child<QPushButton>(&window, QStringLiteral("cmdMemoStorage")), Qt::LeftButton);
        // Printed only if the click ever returns; the parent expects it to be absent because the
        // program ends from within the message.
        std::printf("ran on after the change\n");
    });
    // A marker for a run still alive after 10 s; the parent fails if it appears.
    QTimer::singleShot(10000, [] { std::printf("never ended\n"); });
    return QApplication::exec();
}

} // namespace

class tst_Options : public QObject {
    Q_OBJECT
private slots:
    void setUpShowsTheCurrentValuesAndTheChoices() {
        OptionsFixture fixture;
        // Set after the fixture has loaded the defaults and before Open, so the form must read
        // these values.
        SetNonDefaultValues();
        frmOptions* w = fixture.Open();
        QCOMPARE(w->windowTitle(), QStringLiteral("Kelvanote - Options"));
        QVERIFY(w->mbCancelPressed);
        const QStringList fonts{"8", "10", "12", "14", "16"};
        const QStringList intervals{"1",  "2",  "3",  "4",  "5",   "10",  "15",  "20",  "25", "30",
                                    "40", "50", "60", "90", "120", "180", "240", "480", "960"};
        QCOMPARE(Choices(Box(w, "cmbFolderFont")), fonts);
        QCOMPARE(Choices(Box(w, "cmbMemoListFont")), QStringList({"8", "9", "10", "11", "12", "13", "14", "15", "16"}));
        for (const char* name : {"cmbContentFont", "cmbToFont", "cmbSubjectFont", "cmbMsgContentFont"})
            QCOMPARE(Choices(Box(w, name)), fonts);
        QCOMPARE(Choices(Box(w, "cmbNewMemosInterval")), intervals);
        QCOMPARE(Choices(Box(w, "cmbRefreshMinutes")), intervals);
        QCOMPARE(Choices(Box(w, "cmbTrashDays")), QStringList({"1", "2", "3", "4", "5", "6", "7", "14", "21", "28",
                                                               "30", "60", "90", "120", "180", "270", "360"}));
        const QStringList shown{
            Box(w, "cmbFolderFont")->currentText(),       Box(w, "cmbMemoListFont")->currentText(),
            Box(w, "cmbContentFont")->currentText(),      Box(w, "cmbToFont")->currentText(),
            Box(w, "cmbSubjectFont")->currentText(),      Box(w, "cmbMsgContentFont")->currentText(),
            Box(w, "cmbNewMemosInterval")->currentText(), Box(w, "cmbTrashDays")->currentText(),
            Box(w, "cmbRefreshMinutes")->currentText()};
        // The boxes are listed in the same order as SetNonDefaultValues: user font 16 shows in
        // cmbToFont, subject font 8 in cmbSubjectFont, and the three intervals show 30, 60 and
        // 120.
        QCOMPARE(shown, QStringList({"14", "13", "12", "16", "8", "12", "30", "60", "120"}));
        QVERIFY(Child<QRadioButton>(w, QStringLiteral("optMailNotificationOFF"))->isChecked());
        QVERIFY(Child<QRadioButton>(w, QStringLiteral("optRefreshUsersOFF"))->isChecked());
        // Refreshing is off at setup, so the minutes box and its three labels start disabled.
        for (const char* name : {"cmbRefreshMinutes", "lblUsers1", "lblUsers2", "lblusers3"})
            QVERIFY2(!Child<QWidget>(w, QLatin1String(name))->isEnabled(), name);
        // Every box is a list to pick from, never a text box.
        for (QComboBox* box : w->findChildren<QComboBox*>())
            QVERIFY2(!box->isEditable(), qPrintable(box->objectName()));
        // Each switch is a pair of its own: switching one leaves the other alone.
        Click(w, "optMailNotificationON");
        // After mail notification is switched on, refreshing stays off, because the two radio
        // pairs sit in separate group boxes.
        QVERIFY(Child<QRadioButton>(w, QStringLiteral("optMailNotificationON"))->isChecked());
        QVERIFY(Child<QRadioButton>(w, QStringLiteral("optRefreshUsersOFF"))->isChecked());
        QVERIFY(Child<QGroupBox>(w, QStringLiteral("frmOnOff")));
        QVERIFY(Child<QGroupBox>(w, QStringLiteral("frmRefreshUsersOnOff")));
    }

    void okWithoutChangesWritesAllElevenValues() {
        OptionsFixture fixture;
        SetNonDefaultValues();
        // Captured before Open; OK with nothing changed must write every key with these same
        // values.
        const QStringList before = CurrentValues();
        frmOptions* w = fixture.Open();
        Click(w, "cmdOK");
        QVERIFY(!w->isVisible());
        QVERIFY(!w->mbCancelPressed);
        QCOMPARE(StoredValues(), before);
        QCOMPARE(CurrentValues(), before);
    }

    void okWritesWhatWasPicked() {
        OptionsFixture fixture;
        // The fixture cleared the store, so every box starts on its default.
        frmOptions* w = fixture.Open(); // the defaults
        for (const char* name : {"cmbFolderFont", "cmbMemoListFont", "cmbContentFont", "cmbToFont", "cmbSubjectFont",
                                 "cmbMsgContentFont", "cmbNewMemosInterval", "cmbTrashDays", "cmbRefreshMinutes"})
            PickNext(Box(w, name));
        // Mail notification starts on by default here, so this click changes it.
        Click(w, "optMailNotificationOFF");
        // Switching refreshing off disables the minutes and their labels; the minutes shown are
        // still saved.
        Click(w, "optRefreshUsersOFF");
        for (const char* name : {"cmbRefreshMinutes", "lblUsers1", "lblUsers2", "lblusers3"})
            QVERIFY2(!Child<QWidget>(w, QLatin1String(name))->isEnabled(), name);
        // Enter confirms, whichever control has the focus.
        Box(w, "cmbTrashDays")->setFocus();
        PressKey(w, Qt::Key_Return);
        QVERIFY(!w->isVisible());
        // Each expected value is the item after the default in its list. For example, 12 follows
        // the folder font's 10, 15 follows the new-memo interval's 10, 14 follows the trash's 7
        // and 90 follows the refresh minutes' 60.
        const QStringList expected{"12", "9", "10", "12", "12", "12", "NO", "15", "14", "NO", "90"};
        QCOMPARE(StoredValues(), expected);
        QCOMPARE(CurrentValues(), expected);
    }

    void refreshSwitchEnablesTheMinutes() {
        OptionsFixture fixture;
        // Set before Open, so the dialog starts with the minutes disabled and the click must
        // enable them.
        gbRefreshUsers = false;
        frmOptions* w = fixture.Open();
        Click(w, "optRefreshUsersON");
        for (const char* name : {"cmbRefreshMinutes", "lblUsers1", "lblUsers2", "lblusers3"})
            QVERIFY2(Child<QWidget>(w, QLatin1String(name))->isEnabled(), name);
        Click(w, "cmdOK");
        // The switch is stored in its "YES" form and applied to the global as well.
        QCOMPARE(Settings()->value(QStringLiteral("Refresh Users")).toString(), QStringLiteral("YES"));
        QVERIFY(gbRefreshUsers);
    }

    void announceWith_presetPickedAndStored() {
        OptionsFixture fixture;
        // Preset before Open, so the box must start on "Both".
        geAnnounceNewMemos = modCommon::AnnounceWith::Both;
        frmOptions* w = fixture.Open();
        QComboBox* box = Box(w, "cmbAnnounceWith");
        QCOMPARE(Choices(box), (QStringList{"Message box", "Desktop notification", "Both"}));
        QCOMPARE(box->currentText(), QStringLiteral("Both"));
        // Cancel keeps the choice.
        box->setFocus();
        // Up moves from "Both" to "Desktop notification"; Cancel must throw this away.
        QTest::keyClick(box, Qt::Key_Up);
        Click(w, "cmdCancel");
        QCOMPARE(geAnnounceNewMemos, modCommon::AnnounceWith::Both);
        // Cancel leaves the store empty: not even unchanged values are written.
        QVERIFY(Settings()->childKeys().isEmpty());

        // Reopens the same window. The box pointer from the first opening is reused, so this
        // relies on SetUpForm keeping the same controls.
        w = fixture.Open();
        QCOMPARE(box->currentText(), QStringLiteral("Both"));
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Up);
        Click(w, "cmdOK");
        // "Desktop notification" is stored as "NOTIFICATION".
        QCOMPARE(Settings()->value(QStringLiteral("Announce New Memos")).toString(), QStringLiteral("NOTIFICATION"));
        QCOMPARE(geAnnounceNewMemos, modCommon::AnnounceWith::DesktopNotification);
        // Read back at the next start.
        geAnnounceNewMemos = modCommon::AnnounceWith::MessageBox;
        modCommon::GetOptionSettings();
        QCOMPARE(geAnnounceNewMemos, modCommon::AnnounceWith::DesktopNotification);
    }

    // The keyboard goes through the New Memos frame as it reads, top to bottom, and Alt+A reaches
    // the announcing; the trash's rule is said beside its days.
    void keyboardFollowsTheRowsAndTheTrashRuleIsSaid() {
        OptionsFixture fixture;
        frmOptions* w = fixture.Open();
        Child<QRadioButton>(w, QStringLiteral("optMailNotificationON"))->setFocus();
        QStringList order;
        // Four Tabs from the mail notification switch record the focus chain one control at a
        // time.
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            order << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(order, (QStringList{"cmbAnnounceWith", "cmbNewMemosInterval", "cmdCheckForNewMemos", "cmbTrashDays"}));
        // Alt+A is the announcing box's mnemonic; it must move the focus back there from the trash
        // days.
        QTest::keyClick(w, Qt::Key_A, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("cmbAnnounceWith"));
        const auto* rule = Child<QLabel>(w, QStringLiteral("lblTrashRule"));
        QVERIFY(rule && rule->isVisible());
        QVERIFY(rule->text().contains(QStringLiteral("the day it went into the trash")));
    }

    void cancelWritesNothing_data() {
        // Each row closes the dialog a different way; all of them must behave as Cancel.
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancel button") << "cmdCancel";
        QTest::newRow("Esc") << "Esc";
        QTest::newRow("close box") << "close";
    }
    void cancelWritesNothing() {
        QFETCH(QString, how);
        OptionsFixture fixture;
        SetNonDefaultValues();
        const QStringList before = CurrentValues();
        frmOptions* w = fixture.Open();
        PickNext(Box(w, "cmbFolderFont"));
        PickNext(Box(w, "cmbNewMemosInterval"));
        Click(w, "optMailNotificationON");
        Click(w, "optRefreshUsersON");
        if (how == QLatin1String("cmdCancel"))
            Click(w, "cmdCancel");
        else if (how == QLatin1String("Esc"))
            PressKey(w, Qt::Key_Escape);
        else
            w->close();
        QVERIFY(!w->isVisible());
        // mbCancelPressed stays set whichever way the dialog was closed.
        QVERIFY(w->mbCancelPressed);
        QCOMPARE(CurrentValues(), before);
        QVERIFY(Settings()->childKeys().isEmpty());
    }

    void checkForNewMemosAsksTheHubAndStaysOpen() {
        OptionsFixture fixture;
        // Counts the hub signals raised by the check button.
        QSignalSpy spy(&fixture.Hub(), &clsRaiseMemoEvents::CheckForNewMail);
        frmOptions* w = fixture.Open();
        PickNext(Box(w, "cmbFolderFont"));
        Click(w, "cmdCheckForNewMemos");
        QCOMPARE(spy.count(), 1);
        QVERIFY(w->isVisible());
        QVERIFY(Settings()->childKeys().isEmpty());
        // The folder box was moved to 12, but the global stays at 10: checking for memos neither
        // applies nor stores pending choices.
        QCOMPARE(giFolderFont, qint16(10));
    }

    void cancelledDirectoryChoiceKeepsTheDialogOpen() {
        // Declared before the fixture so the fake interface outlives it. Its answer to the
        // directory request leaves the directory unchanged, and the dialog stays open.
        FakeUserInterfaceScope ui;
        OptionsFixture fixture;
        // The stored directory is what the prompt proposes, as the second recorded request item
        // shows.
        modCommon::SetRegistryEntry(QStringLiteral("Memo Storage Directory"), fixture.Store());
        frmOptions* w = fixture.Open();
        Click(w, "cmdMemoStorage");
        // The fake records the prompt text followed by the proposed directory.
        QCOMPARE(ui->DirectoryRequests,
                 QStringList({QStringLiteral("Choose the new memo storage directory/folder that you would like to "
                                             "change to - Kelvanote will then close down so that when you open "
                                             "Kelvanote again, you will be using the new memo storage "
                                             "directory/folder:"),
                              fixture.Store()}));
        QVERIFY(w->isVisible());
        QVERIFY(ui->InfoMessages.isEmpty());
        QCOMPARE(gobjApp->MemoStorageDirectory(), fixture.Store());
        // Only the key written above exists, so the cancelled choice wrote none of the options.
        QCOMPARE(Settings()->childKeys(), QStringList{QStringLiteral("Memo Storage Directory")});
        // The dialog still works afterwards.
        Click(w, "cmdOK");
        // OK still writes the options after the cancelled request.
        QCOMPARE(StoredValues(), CurrentValues());
    }

    void newDirectoryEndsTheProgramAfterItsMessage() {
        QTemporaryDir oldStore;
        QTemporaryDir newStore;
        QProcess child;
        // Runs this same executable with the flag that main looks for. The old store is passed
        // with a trailing slash and the new one without.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--change-store-child"), oldStore.path() + '/', newStore.path()});
        // Waits 20 s, longer than the child's 10 s marker, so a hung child still shows that marker
        // in its output.
        QVERIFY(child.waitForFinished(20000));
        const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QVERIFY2(out.contains(QStringLiteral("proposed=") + oldStore.path() + "/\n"), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("caption=Kelvanote - Information\nmessage=You need to restart Kelvanote "
                                             "for the new memo storage directory/folder to come into effect - Press "
                                             "OK to exit Kelvanote\n")),
                 qPrintable(out));
        // The run kept its store while the message was shown.
        QVERIFY2(out.contains(QStringLiteral("store=") + oldStore.path() + "/\n"), qPrintable(out));
        QVERIFY2(!out.contains(QStringLiteral("ran on")), qPrintable(out));
        QVERIFY2(!out.contains(QStringLiteral("never ended")), qPrintable(out));
        auto settings = Settings();
        settings->sync();
        // The new directory, passed without a slash, is stored with one: newStore.path() plus "/".
        QCOMPARE(settings->value(QStringLiteral("Memo Storage Directory")).toString(), newStore.path() + '/');
        // The font changed in the dialog was not saved on this path.
        QCOMPARE(settings->childKeys(), QStringList{QStringLiteral("Memo Storage Directory")});
        // No fixture runs here, so the settings the child wrote are cleared by hand.
        ClearSettings();
    }
};

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // argc > 3 makes sure argv[2] and argv[3] exist before they are read. The QApplication is
    // built first because both paths need it.
    if (argc > 3 && QByteArray(argv[1]) == "--change-store-child")
        return RunChangeStoreChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    tst_Options test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_options.moc"
