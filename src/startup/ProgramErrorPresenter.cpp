#include "startup/ProgramErrorPresenter.h"

#include "startup/modErrorHandling.h"

#include <cstdio>
#include <cstdlib>

namespace modErrorHandling {

void InstallProgramErrorPresenter() {
    // Until the message window exists, the message goes to standard error; HandleError then ends
    // the process.
    SetErrorPresenter([](long, const QString&, const QString& sMessage) {
        const QString text = QString(sMessage).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        std::fprintf(stderr, "Kelvanote - ERROR\n\n%s\n", qPrintable(text));
        std::fflush(stderr);
    });
}

} // namespace modErrorHandling
