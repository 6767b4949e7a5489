#include "ui/dialogs/modHelp.h"

#include "startup/clsUserInterface.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace modCommon {

QString HelpDirectory() {
    // Beside the program in a build tree; where a Linux system keeps the program's data once installed.
    const QString beside = QCoreApplication::applicationDirPath();
    const QString installed = QDir::cleanPath(beside + QStringLiteral("/../share/kelvanote/help"));
    return QFileInfo(beside + QStringLiteral("/HelpMain.HTM")).isFile() || !QFileInfo(installed).isDir() ? beside
                                                                                                         : installed;
}

void ShowHelp(const QString& sHelpFileName) {
    const QString path = HelpDirectory() + '/' + sHelpFileName;
    if (!QFileInfo(path).isFile()) {
        ShowInfoMessage(QObject::tr("The help file for this screen has not been installed"));
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        ShowInfoMessage(QObject::tr("For an unknown reason, Kelvanote was not able to open the following Help file "
                                    "directly - However, it can also be opened directly from Windows Explorer - So, "
                                    "to open Help, please open this file from Windows Explorer:") +
                        QStringLiteral("\r\n") + path);
}

} // namespace modCommon
