#include "startup/ProgramErrorPresenter.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    modErrorHandling::InstallProgramErrorPresenter();
    std::fprintf(stderr, "Kelvanote %s: the store, settings and error reporting are built; the program's windows "
                         "are not there yet, so there is nothing to show.\n",
                 KELVANOTE_VERSION);
    return 0;
}
