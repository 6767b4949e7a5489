#include "UiTestSupport.h"
#include "model/ModelGlobals.h"
#include "model/clsUser.h"
#include "model/clsUsers.h"
#include "startup/Settings.h"
#include "startup/StartupGlobals.h"
#include "startup/clsApp.h"
#include "store/clsData.h"
#include "support/TestSupport.h"
#include "ui/main/frmMain.h"
#include "ui/startup/frmSplash.h"
#include "ui/startup/modStartUp.h"

#include <QApplication>
#include <QDir>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QSettings>
#include <QTest>
#include <QTextEdit>
#include <QTreeView>
#include <cstdio>

namespace {

// Returns the first open top-level frmSplash, or null when none is open; tests use the null to
// check that the splash has gone.
frmSplash* FindSplash() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* splash = qobject_cast<frmSplash*>(widget))
            return splash;
    return nullptr;
}

// Builds an answer for the user details dialog that is not cancelled and carries the given full
// name and a fixed password.
UserDetailsAnswer Details(const QString& sFullName) {
    UserDetailsAnswer answer;
    answer.Cancelled = false;
    answer.FullName = sFullName;
    answer.Password = QStringLiteral("secret");
    return answer;
}

// The operating system's logon name as a user ID; empty where it cannot be one.
QString LogonUserID() {
    // A temporary clsApp is made only for this query.
    return clsApp().GetSystemUserID();
}

// Writes an account into the store as its owner would have made it, then forgets it again. It
// installs a screen of its own, so it runs before a test installs its fake one.
void MakeAccount(const QString& sStore, const QString& sUserID, const QString& sFullName) {
    // The scopes end with the function, so gobjApp, gsUserID and the fake screen set here do not
    // reach the calling test; only the files in sStore stay.
    ProcessStateScope state;
    FakeUserInterfaceScope ui;
    // CreateNewUser asks for the account's details, and this queued answer supplies the full name.
    ui->UserDetailsAnswers.enqueue(Details(sFullName));
    gobjApp = std::make_unique<clsApp>();
    // The store directory and gsUserID are set before CreateNewUser so that it has a store and a
    // user to work with.
    gobjApp->SetMemoStorageDirectory(sStore);
    gsUserID = sUserID;
    clsUsers users;
    // On failure QVERIFY returns only from this helper; the test is marked failed but the caller
    // goes on.
    QVERIFY(users.CreateNewUser(sUserID));
}

// A fresh process state and settings, an empty store, and a stand-in for the main window that
// notes what start-up did around it.
class StartUpFixture {
public:
    // Clearing at both ends means no remembered directory enters the test from earlier runs or
    // leaves it afterwards.
    StartUpFixture() { ClearSettings(); }
    ~StartUpFixture() { ClearSettings(); }
    StartUpFixture(const StartUpFixture&) = delete;
    StartUpFixture& operator=(const StartUpFixture&) = delete;

    // Has a trailing slash, the form the tests compare with MemoStorageDirectory and the stored
    // setting.
    QString Store() const { return mStore.path() + '/'; }

    // Runs start-up; Events tells what happened in order.
    std::unique_ptr<QWidget> Run(const QStringList& arguments) {
        // The filter sits on the application, so it sees the Show events of every window made
        // during start-up.
        ObservedShows observer(Events);
        qApp->installEventFilter(&observer);
        // The factory runs inside StartUp and notes whether the splash pause had ended at the
        // moment the main window is made; the flag prints as 0 or 1, as the expected lists show.
        std::unique_ptr<QWidget> mainWindow = modStartUp::StartUp(arguments, [this] {
            frmSplash* splash = FindSplash();
            Events << QStringLiteral("main window made, splash pause ended: %1").arg(splash && splash->mbPauseEnded);
            auto window = std::make_unique<QWidget>();
            window->setObjectName(QStringLiteral("standInMainWindow"));
            return window;
        });
        // The filter is removed before the last entry is added, so shows after start-up returns
        // are not logged.
        qApp->removeEventFilter(&observer);
        // Records whether any splash window is still open once StartUp has returned.
        Events << QStringLiteral("start-up returned, splash left: %1").arg(FindSplash() != nullptr);
        return mainWindow;
    }

    QStringList Events;

private:
    // Notes the splash window's and the main window's showing, and whether the splash's pause had
    // ended when the main window came.
    class ObservedShows : public QObject {
    public:
        explicit ObservedShows(QStringList& events) : mEvents(events) {}
        // Only Show events of windows count; shows of child widgets are ignored.
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Show && watched->isWidgetType() &&
                static_cast<QWidget*>(watched)->isWindow()) {
                // The splash is matched by object name, not by type.
                if (watched->objectName() == QLatin1String("frmSplash"))
                    mEvents << QStringLiteral("splash shown");
                else if (watched->objectName() == QLatin1String("standInMainWindow"))
                    mEvents << QStringLiteral("main window shown, splash pause ended: %1")
                                   .arg(FindSplash() && FindSplash()->mbPauseEnded);
            }
            // Returning false passes every event on unchanged.
            return false;
        }

    private:
        QStringList& mEvents;
    };

    // Members are destroyed in reverse order: the destructor body's ClearSettings runs first, then
    // the temporary store is removed, then mState ends.
    ProcessStateScope mState;
    // QTemporaryDir makes a new empty directory and removes it, with its contents, when destroyed.
    QTemporaryDir mStore;
};

// Child process: the whole program with a stand-in main window. It notes each modal window and
// presses Esc there (the directory chooser cancels); a shown main window is reported and closed.
void WatchTheChildsWindows() {
    // Run as a pre-routine, this happens when Main's application object is made; parenting the
    // timer to it keeps the timer alive for the whole run.
    auto* poll = new QTimer(QCoreApplication::instance());
    QObject::connect(poll, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            std::printf("modal window: %s\n", qPrintable(modal->objectName()));
            // Set by RunChild only when a test supplies a directory to type into the chooser.
            const QString answer = qEnvironmentVariable("KV_CHILD_DIRECTORY_ANSWER");
            // A message window is recognised by its rtfMessage text; the rest of the line after
            // "Error Number: " is printed, so a line "Error Number: 1000" gives "stop: 1000".
            if (auto* message = modal->findChild<QTextEdit*>(QStringLiteral("rtfMessage"))) {
                const QString text = message->toPlainText();
                std::printf(
                    "stop: %s\n",
                    qPrintable(text.section(QStringLiteral("Error Number: "), 1).section('\n', 0, 0).trimmed()));
            } else if (!answer.isEmpty() && modal->objectName() == QLatin1String("frmSelectDirectory")) {
                // What the chooser proposes and where its tree opened; then the user types the answer.
                auto* tree = modal->findChild<QTreeView*>(QStringLiteral("dirDirectory"));
                // The file path at the tree's current index is where the tree opened.
                auto* model = qobject_cast<QFileSystemModel*>(tree->model());
                auto* text = modal->findChild<QLineEdit*>(QStringLiteral("txtSelectedDirectory"));
                std::printf("proposed %s, tree at %s\n", qPrintable(text->text()),
                            qPrintable(model->filePath(tree->currentIndex())));
                std::fflush(stdout);
                // Selecting everything first makes the typed answer replace the proposal rather
                // than extend it.
                text->selectAll();
                QTest::keyClicks(text, answer);
                // Return accepts the chooser, and the early return keeps Esc from being pressed as
                // well.
                QTest::keyClick(text, Qt::Key_Return);
                return;
            }
            // Output is flushed at once because a run can end without returning through Main, as
            // the end-at-once test's output, which has no "returned" line, shows.
            std::fflush(stdout);
            PressKey(modal, Qt::Key_Escape);
            return;
        }
        // Reached only while no modal window is active.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QLatin1String("standInMainWindow") && widget->isVisible()) {
                std::printf("main window shown for %s in %s, maximised: %d\n", qPrintable(gsUserID),
                            qPrintable(gobjApp->MemoStorageDirectory()), int(widget->isMaximized()));
                std::fflush(stdout);
                // A choice the user makes just before leaving, as the options dialog stores it.
                if (qEnvironmentVariableIsSet("KV_CHILD_END_AT_ONCE"))
                    modCommon::SetRegistryEntry(QStringLiteral("Folder Font"), QStringLiteral("14"));
                widget->close();
            }
        }
    });
    // Polls every 20 ms.
    poll->start(20);
    // A run that does not end by itself is reported and ended.
    QTimer::singleShot(15000, [] {
        std::printf("still running\n");
        std::fflush(stdout);
        // _Exit ends the process at once with status 3, without running destructors or returning
        // through Main.
        std::_Exit(3);
    });
}

int RunProgramChild(int argc, char* argv[]) {
    qAddPreRoutine(WatchTheChildsWindows);
    const int status = modStartUp::Main(
        argc, argv,
        [] {
            auto window = std::make_unique<QWidget>();
            window->setObjectName(QStringLiteral("standInMainWindow"));
            return window;
        },
        qEnvironmentVariableIsSet("KV_CHILD_END_AT_ONCE"));
    // Printed so the parent can see that Main returned and with what status.
    std::printf("returned %d\n", status);
    return status;
}

struct ChildRun {
    // -1 means the child did not exit normally.
    int ExitCode = -1;
    QString Output;
};

// Runs this executable again as a child and waits up to 30 s, longer than the child's own 15 s
// limit, before killing it; only standard output is collected.
ChildRun RunChild(const QStringList& arguments, const QString& sDirectoryAnswer = QString(), bool bEndAtOnce = false) {
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!sDirectoryAnswer.isEmpty())
        environment.insert(QStringLiteral("KV_CHILD_DIRECTORY_ANSWER"), sDirectoryAnswer);
    if (bEndAtOnce)
        environment.insert(QStringLiteral("KV_CHILD_END_AT_ONCE"), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    // The marker comes first so main recognises the child; the test's arguments follow as the
    // program's own.
    child.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--program-child")} + arguments);
    ChildRun run;
    if (!child.waitForFinished(30000)) {
        child.kill();
        child.waitForFinished();
    }
    // A crash or a kill reports -1 instead of an exit code.
    run.ExitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    run.Output = QString::fromLocal8Bit(child.readAllStandardOutput());
    return run;
}

} // namespace

// Qt Test runs the private slots in declaration order; each _data slot supplies the rows for the
// slot of the same name.
class tst_StartUp : public QObject {
    Q_OBJECT
private slots:
    void commandLineRule_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("manual");
        QTest::addColumn<QString>("directory");
        QTest::newRow("nothing") << QStringList() << false << QString();
        QTest::newRow("a directory") << QStringList{"/srv/memos"} << false << "/srv/memos";
        QTest::newRow("the switch alone") << QStringList{"/Manual"} << true << QString();
        QTest::newRow("any letter case, before the path")
            << QStringList{"/mANUal", "/srv/memos"} << true << "/srv/memos";
        QTest::newRow("after the path") << QStringList{"/srv/memos", "/MANUAL"} << true << "/srv/memos";
        // The first "/Manual" is taken as the switch; the second one is left over as the
        // directory.
        QTest::newRow("twice: the first goes") << QStringList{"/Manual", "/manual"} << true << "/manual";
        QTest::newRow("part of a path is no switch") << QStringList{"/home/ann/manual"} << false << "/home/ann/manual";
        QTest::newRow("a path that begins like it") << QStringList{"/Manual/memos"} << false << "/Manual/memos";
        // With "/manual" taken out, the remaining pieces "/srv/office" and "memos" are joined into
        // "/srv/office memos".
        QTest::newRow("a path in pieces, joined by one blank")
            << QStringList{"/srv/office", "/manual", "memos"} << true << "/srv/office memos";
        QTest::newRow("trimmed") << QStringList{" /srv/memos ", "/Manual"} << true << "/srv/memos";
        QTest::newRow("quotation marks stay") << QStringList{"\"/srv/memos\""} << false << "\"/srv/memos\"";
    }
    void commandLineRule() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, manual);
        QFETCH(QString, directory);
        // Both fields of the rule's result are checked for every row.
        const modStartUp::CommandLine commandLine = modStartUp::ApplyCommandLineRule(arguments);
        QCOMPARE(commandLine.bManual, manual);
        QCOMPARE(commandLine.sDirectory, directory);
    }

    // The expected platform is "xcb" only where the session or the Wayland display shows Wayland,
    // an X display exists, the user chose nothing and there is no -platform argument; in every
    // other row it is empty.
    void platform_data() {
        QTest::addColumn<QString>("session");
        QTest::addColumn<QString>("waylandDisplay");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("platform");
        QTest::newRow("Wayland session") << "wayland"
                                         << "wayland-0"
                                         << ":0"
                                         << "" << QStringList() << "xcb";
        QTest::newRow("Wayland display only") << ""
                                              << "wayland-0"
                                              << ":0"
                                              << "" << QStringList() << "xcb";
        QTest::newRow("X11 session") << "x11"
                                     << ""
                                     << ":0"
                                     << "" << QStringList() << "";
        QTest::newRow("the user chose") << "wayland"
                                        << "wayland-0"
                                        << ":0"
                                        << "wayland" << QStringList() << "";
        QTest::newRow("chosen on the command line") << "wayland"
                                                    << "wayland-0"
                                                    << ":0"
                                                    << "" << QStringList{"-platform", "wayland"} << "";
        QTest::newRow("no X server") << "wayland"
                                     << "wayland-0"
                                     << ""
                                     << "" << QStringList() << "";
        QTest::newRow("no session") << ""
                                    << ""
                                    << ""
                                    << "" << QStringList() << "";
    }
    void platform() {
        QFETCH(QString, session);
        QFETCH(QString, waylandDisplay);
        QFETCH(QString, display);
        QFETCH(QString, chosen);
        QFETCH(QStringList, arguments);
        QFETCH(QString, platform);
        // The session values are passed in as arguments, so the rows need no real desktop session.
        QCOMPARE(modStartUp::PlatformToUse(session, waylandDisplay, display, chosen, arguments), platform);
    }

    // Each cancelled choice ends start-up: no main window is made, the splash window goes and no
    // window is left.
    void earlyEnds_data() {
        QTest::addColumn<bool>("manual");
        QTest::addColumn<bool>("storeOnCommandLine");
        QTest::addColumn<QString>("chosenUser");
        QTest::addColumn<QStringList>("dialogs");
        // With no arguments and cleared settings, start-up asks for the store directory first.
        QTest::newRow("store directory cancelled") << false << false << QString() << QStringList{"directory"};
        QTest::newRow("account choice cancelled") << true << true << QString() << QStringList{"select user"};
        QTest::newRow("new account cancelled")
            << true << true << QStringLiteral("newbie") << QStringList{"select user", "details for newbie"};
    }
    void earlyEnds() {
        QFETCH(bool, manual);
        QFETCH(bool, storeOnCommandLine);
        QFETCH(QString, chosenUser);
        QFETCH(QStringList, dialogs);
        FakeUserInterfaceScope ui;
        StartUpFixture fixture;
        // Only the new-account row queues a user to pick; the other rows rely on what the fake
        // interface answers when nothing is queued.
        if (!chosenUser.isEmpty())
            ui->SelectUserAnswers.enqueue(chosenUser);
        QStringList arguments;
        if (storeOnCommandLine)
            arguments << fixture.Store();
        if (manual)
            arguments << QStringLiteral("/Manual");
        // qFatal aborts the whole test program, so making a main window in these rows cannot pass
        // unnoticed.
        QVERIFY(!modStartUp::StartUp(arguments, [] {
            qFatal("the main window was made");
            return std::unique_ptr<QWidget>();
        }));
        // Log entries are compared only up to their first colon; details calls follow, each named
        // with its user ID.
        QStringList shown;
        for (const QString& entry : ui->Log)
            shown << entry.section(':', 0, 0);
        for (const auto& call : ui->UserDetailsCalls)
            shown << QStringLiteral("details for ") + call.UserID;
        QCOMPARE(shown, dialogs);
        QVERIFY(!FindSplash());
        QVERIFY(!gbMainFormSetUp);
        // The store must still be empty: no account or other file was written.
        QVERIFY(QDir(fixture.Store()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    }

    void theMainWindowComesAfterTheSplashPause() {
        const QString userID = LogonUserID();
        if (userID.isEmpty())
            QSKIP("the logon name cannot serve as a user ID here");
        StartUpFixture fixture;
        // Runs before the fake interface below is made, since MakeAccount installs a fake of its
        // own.
        MakeAccount(fixture.Store(), userID, QStringLiteral("Office Clerk"));
        FakeUserInterfaceScope ui;
        std::unique_ptr<QWidget> mainWindow = fixture.Run({fixture.Store()});
        QVERIFY(mainWindow);
        // The steps were quick, so the main window was made before the pause ended, and shown only
        // after it; the splash went after that.
        QCOMPARE(fixture.Events,
                 QStringList({"splash shown", "main window made, splash pause ended: 0",
                              "main window shown, splash pause ended: 1", "start-up returned, splash left: 0"}));
        QVERIFY(mainWindow->isVisible());
        QVERIFY(mainWindow->isMaximized());
        QVERIFY(gbMainFormSetUp);
        // The logon name's account was taken without a dialog.
        QVERIFY(ui->Log.isEmpty());
        QVERIFY(ui->UserDetailsCalls.isEmpty());
        QCOMPARE(gsUserID, userID);
        QVERIFY(gobjUser && gobjUser->UserID() == userID);
        // Here the command-line directory was remembered, because its accounts were read.
        QCOMPARE(gobjApp->MemoStorageDirectory(), fixture.Store());
        QCOMPARE(Settings()->value(QStringLiteral("Memo Storage Directory")).toString(), fixture.Store());
    }

    void theAccountsOwnSpellingBecomesTheUserID() {
        const QString userID = LogonUserID();
        // Skipped when the logon name is empty or has no small letters, because upper-casing it
        // would then give no different spelling.
        if (userID.isEmpty() || userID.toUpper() == userID)
            QSKIP("the logon name has no small letters here");
        StartUpFixture fixture;
        // The account is stored in capitals, while start-up sees the logon name in small letters.
        MakeAccount(fixture.Store(), userID.toUpper(), QStringLiteral("Office Clerk"));
        FakeUserInterfaceScope ui;
        QVERIFY(fixture.Run({fixture.Store()}));
        QVERIFY(ui->Log.isEmpty());
        QCOMPARE(gsUserID, userID.toUpper());
    }

    void manualModeCreatesTheChosenAccount() {
        StartUpFixture fixture;
        MakeAccount(fixture.Store(), QStringLiteral("ann"), QStringLiteral("Ann Archer"));
        FakeUserInterfaceScope ui;
        ui->SelectUserAnswers.enqueue(QStringLiteral("bert"));
        ui->UserDetailsAnswers.enqueue(Details(QStringLiteral("Bert Brown")));
        // The switch is given in small letters and before the path.
        std::unique_ptr<QWidget> mainWindow = fixture.Run({QStringLiteral("/manual"), fixture.Store()});
        QVERIFY(mainWindow);
        QCOMPARE(ui->Log, QStringList{"select user"});
        QCOMPARE(ui->UserDetailsCalls.size(), 1);
        QCOMPARE(gsUserID, QStringLiteral("bert"));
        QCOMPARE(gobjUser->FullName(), QStringLiteral("Bert Brown"));
        // Every account of the store was loaded before the choice.
        QCOMPARE(gobjUsers->Count(), 2);
        QVERIFY(QFileInfo::exists(clsData::UserDirectory(QStringLiteral("bert")) + QStringLiteral("UserInfo.KVN")));
    }

    void theProgramsMainWindowOpensForTheAccount() {
        StartUpFixture fixture;
        MakeAccount(fixture.Store(), QStringLiteral("ann"), QStringLiteral("Ann Archer"));
        FakeUserInterfaceScope ui;
        // The answer is given in capitals, yet gsUserID becomes the stored spelling "ann".
        ui->SelectUserAnswers.enqueue(QStringLiteral("ANN"));
        std::unique_ptr<QWidget> mainWindow = modStartUp::StartUp({fixture.Store(), QStringLiteral("/Manual")}, [] {
            auto window = std::make_unique<frmMain>();
            window->SetUpForm();
            return window;
        });
        QVERIFY(qobject_cast<frmMain*>(mainWindow.get()));
        QVERIFY(mainWindow->isVisible());
        QVERIFY(mainWindow->isMaximized());
        QCOMPARE(gsUserID, QStringLiteral("ann"));
        QCOMPARE(mainWindow->windowTitle(), QStringLiteral("Kelvanote - ann - Ann Archer"));
        QCOMPARE(Child<QListWidget>(mainWindow.get(), QStringLiteral("lstFolders"))->count(), 5);
    }

    void anEarlyEndEndsTheProcess() {
        // With cleared settings and no arguments, the child meets the directory chooser; with no
        // answer set, the watcher presses Esc and Main returns 0.
        ClearSettings();
        const ChildRun run = RunChild({});
        QCOMPARE(run.ExitCode, 0);
        QCOMPARE(run.Output, QStringLiteral("modal window: frmSelectDirectory\nreturned 0\n"));
    }

    void aStoreIsRememberedOnlyOnceItsAccountsWereRead_data() {
        QTest::addColumn<bool>("remembered");
        QTest::addColumn<bool>("chooseAnother");
        QTest::newRow("remembered, another chosen") << true << true;
        QTest::newRow("remembered, chooser cancelled") << true << false;
        QTest::newRow("command line") << false << false;
    }
    void aStoreIsRememberedOnlyOnceItsAccountsWereRead() {
        QFETCH(bool, remembered);
        QFETCH(bool, chooseAnother);
        const QString userID = LogonUserID();
        if (userID.isEmpty())
            QSKIP("the logon name cannot serve as a user ID here");
        ClearSettings();
        QTemporaryDir store;
        MakeAccount(store.path() + '/', userID, QStringLiteral("Office Clerk"));
        // A directory of other things, with a sub-directory below the proposal, which the tree opens at.
        QTemporaryDir foreign;
        QVERIFY(QDir(foreign.path()).mkpath(QStringLiteral("Photos/2024")));
        const QString foreignStore = foreign.path() + QStringLiteral("/Photos/");
        QVERIFY(QDir(foreignStore).mkpath(QStringLiteral("Holidays")));
        // A run in the foreign directory first meets a message window with error number 1000, and
        // the watcher presses Esc there.
        const QString stop = QStringLiteral("modal window: frmMessage\nstop: 1000\n");
        const QString chooser = QStringLiteral("modal window: frmSelectDirectory\n");
        ChildRun run;
        if (remembered) {
            // Written by the parent before the child starts; the child reads the same settings.
            modCommon::SetRegistryEntry(QStringLiteral("Memo Storage Directory"), foreignStore);
            // The answer has no trailing slash; the main-window line expects the store path with
            // "/" added.
            run = RunChild({}, chooseAnother ? store.path() : QString());
        } else {
            run = RunChild({foreignStore});
        }
        const QString setting = Settings()->value(QStringLiteral("Memo Storage Directory")).toString();
        // The proposal is the remembered directory, and the tree line shows where the chooser's
        // tree opened.
        if (remembered && chooseAnother) {
            QCOMPARE(run.ExitCode, 0);
            QCOMPARE(run.Output,
                     stop + chooser +
                         QStringLiteral("proposed %1, tree at %2\nmain window shown for %3 in %4/, "
                                        "maximised: 1\nreturned 0\n")
                             .arg(foreignStore, foreign.path() + QStringLiteral("/Photos"), userID, store.path()));
            QCOMPARE(setting, store.path() + '/');
        } else if (remembered) {
            // Cancelled: the program ends, and the next start asks again.
            QCOMPARE(run.ExitCode, 0);
            QCOMPARE(run.Output, stop + chooser + QStringLiteral("returned 0\n"));
            QCOMPARE(setting, foreignStore);
        } else {
            // A directory named on the command line stops the program as before, but is not remembered.
            QCOMPARE(run.ExitCode, 1);
            QCOMPARE(run.Output, stop);
            QCOMPARE(setting, QString());
        }
        ClearSettings();
    }

    void theProgramRunsWhileTheMainWindowIsOpen() {
        const QString userID = LogonUserID();
        if (userID.isEmpty())
            QSKIP("the logon name cannot serve as a user ID here");
        ClearSettings();
        QTemporaryDir store;
        MakeAccount(store.path() + '/', userID, QStringLiteral("Office Clerk"));
        const ChildRun run = RunChild({store.path()});
        QCOMPARE(run.ExitCode, 0);
        QCOMPARE(
            run.Output,
            QStringLiteral("main window shown for %1 in %2/, maximised: 1\nreturned 0\n").arg(userID, store.path()));
        ClearSettings();
    }

    // The program ends at once when its main window goes, yet with its settings on disk: the
    // directory remembered at start and a choice made just before the end.
    void endingAtOnceKeepsTheSettings() {
        const QString userID = LogonUserID();
        if (userID.isEmpty())
            QSKIP("the logon name cannot serve as a user ID here");
        ClearSettings();
        QTemporaryDir store;
        MakeAccount(store.path() + '/', userID, QStringLiteral("Office Clerk"));
        // The end-at-once flag makes the child ask Main to end the process as soon as the main
        // window goes.
        const ChildRun run = RunChild({store.path()}, QString(), true);
        QCOMPARE(run.ExitCode, 0);
        // No "returned" line: the process ends before Main returns.
        QCOMPARE(run.Output,
                 QStringLiteral("main window shown for %1 in %2/, maximised: 1\n").arg(userID, store.path()));
        QCOMPARE(Settings()->value(QStringLiteral("Folder Font")).toString(), QStringLiteral("14"));
        QCOMPARE(Settings()->value(QStringLiteral("Memo Storage Directory")).toString(), store.path() + '/');
        ClearSettings();
    }
};

int main(int argc, char* argv[]) {
    // The marker selects the child role before any QApplication is made in the parent role.
    if (argc > 1 && QByteArray(argv[1]) == "--program-child") {
        // The child's own arguments follow the marker, as the program's follow its name.
        return RunProgramChild(argc - 1, argv + 1);
    }
    // A QApplication is needed because the tests create and show widgets.
    QApplication app(argc, argv);
    tst_StartUp test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startup.moc"
