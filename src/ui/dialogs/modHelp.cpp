#include "ui/dialogs/modHelp.h"

#include "startup/clsUserInterface.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace modCommon {

namespace {

// The desktop's own launcher for a file: it starts the browser the user chose.
const QString kLauncher = QStringLiteral("xdg-open");
// A launcher that has run this long has handed the page over: the browser runs in its place, and
// how that browser ends later is not a failure to open the page.
constexpr qint64 kHandedOverMsecs = 10000;

void TellNotOpened(const QString& sPath) {
    ShowInfoMessage(QObject::tr("For an unknown reason, Kelvanote was not able to open the following Help file "
                                "directly - However, it can also be opened directly from your file manager - So, "
                                "to open Help, please open this file from your file manager:") +
                    QStringLiteral("\r\n") + sPath);
}

} // namespace

QString HelpPagePath(const QString& sHelpFileName) {
    const QString programDirectory = QCoreApplication::applicationDirPath();
    QStringList directories = QStandardPaths::locateAll(
        QStandardPaths::GenericDataLocation, QStringLiteral("kelvanote/help"), QStandardPaths::LocateDirectory);
    // A prefix that is none of the XDG data directories (/opt/kelvanote) still finds its pages.
    directories << QDir::cleanPath(programDirectory + QStringLiteral("/../share/kelvanote/help")) << programDirectory;
    for (const QString& directory : directories) {
        const QString path = directory + '/' + sHelpFileName;
        if (QFileInfo(path).isFile())
            return path;
    }
    return QString();
}

void ShowHelp(const QString& sHelpFileName) {
    const QString path = HelpPagePath(sHelpFileName);
    if (path.isEmpty()) {
        ShowInfoMessage(QObject::tr("The help file for this screen has not been installed"));
        return;
    }
    // The launcher starting says nothing of the page: it ends with a failure when it finds no browser.
    // It runs on while the window goes on; its outcome is told when it ends.
    auto* launcher = new QProcess(QCoreApplication::instance());
    QElapsedTimer started;
    started.start();
    QObject::connect(launcher, &QProcess::finished, launcher,
                     [launcher, started, path](int iExitCode, QProcess::ExitStatus status) {
                         launcher->deleteLater();
                         if (started.elapsed() < kHandedOverMsecs && (status != QProcess::NormalExit || iExitCode != 0))
                             TellNotOpened(path);
                     });
    // Not installed, or not to be run: no finished signal follows.
    QObject::connect(launcher, &QProcess::errorOccurred, launcher, [launcher, path](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        launcher->deleteLater();
        TellNotOpened(path);
    });
    launcher->setStandardInputFile(QProcess::nullDevice());
    launcher->setStandardOutputFile(QProcess::nullDevice());
    launcher->setStandardErrorFile(QProcess::nullDevice());
    launcher->start(kLauncher, {path});
}

} // namespace modCommon
