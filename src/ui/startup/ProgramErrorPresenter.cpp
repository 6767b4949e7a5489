#include "ui/startup/ProgramErrorPresenter.h"

#include "common/TextRules.h"
#include "common/modErrorHandling.h"
#include "ui/startup/frmMessage.h"

#include <QApplication>
#include <cstdio>

namespace modErrorHandling {

void InstallProgramErrorPresenter() {
    // Shows the message window; HandleError ends the process once it has been closed. Before the
    // application object exists there is no window to show, so the message goes to standard error.
    SetErrorPresenter([](long, const QString&, const QString& sMessage) {
        if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
            modCommon::ShowErrorMessage(sMessage);
            return;
        }
        const QString text = modText::ToDisplayLineBreaks(sMessage);
        std::fprintf(stderr, "Kelvanote - ERROR\n\n%s\n", qPrintable(text));
        std::fflush(stderr);
    });
}

} // namespace modErrorHandling
