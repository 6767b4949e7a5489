#include "startup/clsUserInterface.h"
#include "ui/startup/clsProgramUserInterface.h"
#include "ui/startup/ProgramErrorPresenter.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    modErrorHandling::InstallProgramErrorPresenter();
    modCommon::InstallProgramUserInterface();
    std::fprintf(stderr,
                 "Kelvanote %s: the store, settings, error reporting and dialogs are built; the start-up "
                 "sequence and the main window are not there yet, so there is nothing to show.\n",
                 KELVANOTE_VERSION);
    // The windows of the installed screen must go before the application object does.
    SetUserInterface(nullptr);
    return 0;
}
