#include "ui/main/frmMain.h"
#include "ui/startup/modStartUp.h"

#include <memory>

int main(int argc, char* argv[]) {
    return modStartUp::Main(
        argc, argv,
        [] {
            auto mainWindow = std::make_unique<frmMain>();
            mainWindow->SetUpForm();
            return std::unique_ptr<QWidget>(std::move(mainWindow));
        },
        true);
}
