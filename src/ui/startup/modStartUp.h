#pragma once

#include <QApplication>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QWidget;

// The program's start: who the user is, which store to use, and the main window.
namespace modStartUp {

// The command line once the switch "/Manual" has been looked for.
struct CommandLine {
    bool bManual = false;
    // The candidate memo storage directory; empty to take the one from the settings.
    QString sDirectory;
};

// The switch counts only as a whole argument, in any letter case, since "/manual" can be an
// ordinary part of a path here. The first such argument is removed; the others, joined with one
// blank and trimmed, are the directory.
CommandLine ApplyCommandLineRule(const QStringList& arguments);

// The windowing platform to ask for before the application object exists: "xcb" in a Wayland
// session that offers an X server (window placement and always-on-top need it), unless the user
// chose a platform (QT_QPA_PLATFORM or "-platform"); empty to leave the choice to Qt.
QString PlatformToUse(const QString& sSessionType, const QString& sWaylandDisplay, const QString& sDisplay,
                      const QString& sChosenPlatform, const QStringList& arguments);

// The program's application object. A command that reaches the store catches its own "cannot be
// reached" where it runs. A window it opens runs its own events meanwhile, and a handler there that
// holds no such catch of its own would let it into the event loop: it is caught here instead, told,
// and the program carries on.
class clsApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override;
};

// Creates the main window and sets it up, without showing it.
using MainWindowMaker = std::function<std::unique_ptr<QWidget>()>;

// Every step from the splash window to the main window. Returns the main window, shown, or nothing
// when the user cancelled the choice of the store, of the account or the new account: then no
// window of the program is left.
std::unique_ptr<QWidget> StartUp(const QStringList& arguments, const MainWindowMaker& makeMainWindow);

// The program: makes the application object, starts up and runs the event loop for as long as the
// main window is there. With bEndAtOnce the process ends as soon as the main window has gone (every
// change is in the store and the settings already), instead of taking its windows, its memos and
// its display connection down piece by piece, unless it holds the clipboard, which the application
// object hands on as it goes; otherwise returns the process's exit status.
int Main(int argc, char* argv[], const MainWindowMaker& makeMainWindow, bool bEndAtOnce = false);

} // namespace modStartUp
