#include "ui/main/frmMain.h"
#include "ui/startup/modStartUp.h"

#include <memory>
#include <sys/resource.h>

int main(int argc, char* argv[]) {
    // A core file would hold the passwords typed.
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    return modStartUp::Main(argc, argv, [] {
        auto mainWindow = std::make_unique<frmMain>();
        mainWindow->SetUpForm();
        return std::unique_ptr<QWidget>(std::move(mainWindow));
    });
}
