#include "ui/startup/modStartUp.h"

#include "common/modErrorHandling.h"
#include "model/ModelGlobals.h"
#include "model/clsUsers.h"
#include "startup/Memory.h"
#include "startup/Settings.h"
#include "startup/StartupGlobals.h"
#include "startup/clsApp.h"
#include "startup/clsUserInterface.h"
#include "ui/startup/ProgramErrorPresenter.h"
#include "ui/startup/clsProgramUserInterface.h"
#include "ui/startup/frmMessage.h"
#include "ui/startup/frmSplash.h"

#include <QApplication>
#include <QClipboard>
#include <QIcon>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sys/resource.h>

namespace modStartUp {

namespace {

// No event loop runs during the long steps of start-up, so the splash window is painted by hand.
void RepaintSplash(frmSplash& splash) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    splash.repaint();
}

// A stop met while the accounts of the remembered directory were read.
struct StoreStopped {
    QString Message;
};

// Reads every account of the store into gobjUsers. A stop found on the way is returned, instead of
// ending the program, when bStopsAreAnswers; the accounts are then left unread.
std::optional<QString> ReadAccounts(bool bStopsAreAnswers) {
    gobjUsers = std::make_unique<clsUsers>();
    if (!bStopsAreAnswers) {
        gobjUsers->GetUsers();
        return std::nullopt;
    }
    // Reading the accounts runs no event loop, so the stop can travel back here as an exception.
    const modErrorHandling::clsPresenterScope stops(
        [](long, const QString&, const QString& sMessage) { throw StoreStopped{sMessage}; });
    try {
        gobjUsers->GetUsers();
        return std::nullopt;
    } catch (const StoreStopped& stop) {
        gobjUsers.reset();
        return stop.Message;
    }
}

// The accounts of the memo storage directory; false when the user gave up choosing one. A remembered
// directory that the program cannot start from (a directory that turned out foreign or damaged) is
// not a trap: its stop is shown and the user may choose another, or mend it and choose it again.
bool ReadAccountsOfTheStore(frmSplash& splash) {
    std::optional<QString> stop = ReadAccounts(gobjApp->UsesRememberedDirectory());
    while (stop) {
        modCommon::ShowErrorMessage(*stop);
        const QString directory = gobjApp->GetDirectoryFromUser(
            QStringLiteral("Kelvanote cannot start from the remembered directory/folder for storing all users' memos "
                           "(see the message before) - Either put it right and press OK, or enter the common "
                           "directory/folder where all users are to store their memos:"),
            gobjApp->MemoStorageDirectory());
        if (directory.isEmpty())
            return false;
        RepaintSplash(splash);
        stop = ReadAccounts(true);
    }
    gobjApp->RememberMemoStorageDirectory();
    return true;
}

// Steps 1 to 13 of start-up; nothing when it ended early.
std::unique_ptr<QWidget> ShowMainWindow(frmSplash& splash, const QStringList& arguments,
                                        const MainWindowMaker& makeMainWindow) {
    modStartUp::BuildIntervalLists();
    modCommon::GetOptionSettings();
    gobjApp = std::make_unique<clsApp>();

    const CommandLine commandLine = ApplyCommandLineRule(arguments);
    gsUserID = commandLine.bManual ? QString() : gobjApp->GetSystemUserID();
    if (!gobjApp->GetMemoStorageDirectory(commandLine.sDirectory))
        return nullptr;

    RepaintSplash(splash);
    if (!ReadAccountsOfTheStore(splash))
        return nullptr;
    RepaintSplash(splash);

    if (gsUserID.isEmpty()) {
        gsUserID = gobjApp->LetUserSelectUser();
        RepaintSplash(splash);
        if (gsUserID.isEmpty())
            return nullptr;
    }
    gobjUser = gobjUsers->Item(gsUserID);
    if (!gobjUser) {
        gobjUser = gobjUsers->CreateNewUser(gsUserID);
        if (!gobjUser)
            return nullptr;
    }
    // The account was found ignoring letter case; paths are built with its own spelling.
    gsUserID = gobjUser->UserID();

    RepaintSplash(splash);
    std::unique_ptr<QWidget> mainWindow = makeMainWindow();
    gbMainFormSetUp = true;

    // The main window never comes earlier than one second after the splash window; the splash's
    // timer ends that pause, so the wait lets events through.
    while (!splash.mbPauseEnded)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    mainWindow->showMaximized();
    return mainWindow;
}

} // namespace

CommandLine ApplyCommandLineRule(const QStringList& arguments) {
    CommandLine result;
    QStringList rest = arguments;
    for (qsizetype i = 0; i < rest.size(); ++i) {
        if (rest.at(i).compare(QLatin1String("/Manual"), Qt::CaseInsensitive) == 0) {
            result.bManual = true;
            rest.removeAt(i);
            break;
        }
    }
    result.sDirectory = rest.join(QLatin1Char(' ')).trimmed();
    return result;
}

QString PlatformToUse(const QString& sSessionType, const QString& sWaylandDisplay, const QString& sDisplay,
                      const QString& sChosenPlatform, const QStringList& arguments) {
    if (!sChosenPlatform.isEmpty())
        return QString();
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("-platform") || argument == QLatin1String("--platform") ||
            argument.startsWith(QLatin1String("-platform=")) || argument.startsWith(QLatin1String("--platform=")))
            return QString();
    }
    const bool wayland =
        sSessionType.compare(QLatin1String("wayland"), Qt::CaseInsensitive) == 0 || !sWaylandDisplay.isEmpty();
    // Without an X server in the session, Wayland itself is better than no window at all.
    if (!wayland || sDisplay.isEmpty())
        return QString();
    return QStringLiteral("xcb");
}

std::unique_ptr<QWidget> StartUp(const QStringList& arguments, const MainWindowMaker& makeMainWindow) {
    gbBusy = false;
    gbMainFormSetUp = false;
    glIdleMinutes = 0;
    auto splash = std::make_unique<frmSplash>();
    splash->show();
    RepaintSplash(*splash);
    std::unique_ptr<QWidget> mainWindow = ShowMainWindow(*splash, arguments, makeMainWindow);
    splash.reset();
    return mainWindow;
}

bool clsApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const modErrorHandling::clsStoreUnreachable&) {
        modCommon::ChangePointerToDefault();
        modCommon::ShowInfoMessage(modErrorHandling::StoreUnreachableMessage());
        return true;
    }
}

int Main(int argc, char* argv[], const MainWindowMaker& makeMainWindow, bool bEndAtOnce) {
    // A core file would hold the passwords typed.
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    modMemory::KeepFreedMemoryUntilIdle();
    QStringList rawArguments;
    for (int i = 1; i < argc; ++i)
        rawArguments << QString::fromLocal8Bit(argv[i]);
    const QString platform =
        PlatformToUse(qEnvironmentVariable("XDG_SESSION_TYPE"), qEnvironmentVariable("WAYLAND_DISPLAY"),
                      qEnvironmentVariable("DISPLAY"), qEnvironmentVariable("QT_QPA_PLATFORM"), rawArguments);
    if (!platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform.toLocal8Bit());

    clsApplication app(argc, argv);
    // The desktop entry's name ties the program's windows to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("kelvanote"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/logos/KelvanoteIcon.svg")));
    modErrorHandling::InstallProgramErrorPresenter();
    modCommon::InstallProgramUserInterface();
    std::unique_ptr<QWidget> mainWindow = StartUp(QCoreApplication::arguments().mid(1), makeMainWindow);
    // Without the main window no window is left, and an event loop would wait for nothing.
    const int status = mainWindow ? QApplication::exec() : EXIT_SUCCESS;
    if (mainWindow)
        mainWindow->hide();
    // Text the user copied here is handed to the desktop's clipboard manager as the application
    // object goes; ending at once would take it away with the process.
    if (bEndAtOnce && !QGuiApplication::clipboard()->ownsClipboard()) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    mainWindow.reset();
    // The windows of the installed screen must go before the application object does.
    SetUserInterface(nullptr);
    return status;
}

} // namespace modStartUp
