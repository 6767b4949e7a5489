// The program itself, its main window and the windows opened from it in a system font of
// KV_SYSTEM_POINTS points: how a user with a larger desktop font sees them.
#include "ui/main/frmMain.h"
#include "ui/startup/modStartUp.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    return modStartUp::Main(
        argc, argv,
        [] {
            bool ok = false;
            const double points = qEnvironmentVariable("KV_SYSTEM_POINTS").toDouble(&ok);
            if (ok && points > 0) {
                QFont font = QApplication::font();
                font.setPointSizeF(points);
                QApplication::setFont(font);
            }
            auto mainWindow = std::make_unique<frmMain>();
            mainWindow->SetUpForm();
            return std::unique_ptr<QWidget>(std::move(mainWindow));
        },
        true);
}
