#include "ui/dialogs/modHelp.h"

#include "startup/clsUserInterface.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

namespace modCommon {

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
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        ShowInfoMessage(QObject::tr("For an unknown reason, Kelvanote was not able to open the following Help file "
                                    "directly - However, it can also be opened directly from your file manager - So, "
                                    "to open Help, please open this file from your file manager:") +
                        QStringLiteral("\r\n") + path);
}

} // namespace modCommon
