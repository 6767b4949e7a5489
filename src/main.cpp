/*
 * Entry point of the desktop program. Two options are answered on the console when given alone;
 * everything else, including the directory and /Manual, goes to modStartUp::Main together with a
 * factory that makes the main window.
 */
#include "KelvanoteVersion.h"
#include "ui/main/frmMain.h"
#include "ui/startup/modStartUp.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

const char kUsage[] = R"(Usage: kelvanote [DIRECTORY] [/Manual]

Starts Kelvanote on the memo storage directory DIRECTORY, or on the one remembered from the last
start, or asks for one. /Manual lets you choose the account and give its password, instead of
signing in with your logon name.

  --version   Show the version.
  --help      Show this text.

See kelvanote(1).
)";

} // namespace

int main(int argc, char* argv[]) {
    // Answered before any window system is needed, so they work on a console too.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("kelvanote %s\n", kKelvanoteVersion);
        return 0;
    }
    // Only as the sole argument; with anything beside it, "--help" is passed on to
    // modStartUp::Main with the rest.
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // The factory builds and sets up frmMain and hands it back as a plain QWidget that the caller
    // owns.
    return modStartUp::Main(
        argc, argv,
        [] {
            auto mainWindow = std::make_unique<frmMain>();
            mainWindow->SetUpForm();
            return std::unique_ptr<QWidget>(std::move(mainWindow));
        },
        true);
}
