#include "ui/dialogs/modHelp.h"

#include "startup/clsUserInterface.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace modCommon {

QString HelpDirectory() {
    return QCoreApplication::applicationDirPath();
}

void ShowHelp(const QString& sHelpFileName) {
    const QString path = HelpDirectory() + '/' + sHelpFileName;
    if (!QFileInfo(path).isFile()) {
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
