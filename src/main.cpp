#include "ui/main/frmMain.h"
#include "ui/startup/modStartUp.h"

int main(int argc, char* argv[]) {
    return modStartUp::Main(argc, argv, [] {
        auto window = std::make_unique<frmMain>();
        window->SetUpForm();
        return window;
    });
}
