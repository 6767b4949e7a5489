// kelvanote-demo: makes a demo store to try the program on.
#include "common/modErrorHandling.h"
#include "demo/DemoStore.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

namespace {
const char kUsage[] = "usage: kelvanote-demo [--new] DIRECTORY\n"
                      "Makes a demo store in DIRECTORY (missing or empty), or keeps the demo store there;\n"
                      "--new makes it again.\n";
} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    if (arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h"))) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    const bool remake = arguments.removeAll(QStringLiteral("--new")) > 0;
    // Anything else that starts with "-" is an option this program does not have, never a directory to
    // make: a directory of that name is given as "./-name".
    for (const QString& argument : arguments)
        if (argument.startsWith('-')) {
            std::fprintf(stderr,
                         "kelvanote-demo: unknown option %s (a directory whose name starts with \"-\" is given "
                         "as ./%s)\n%s",
                         qPrintable(argument), qPrintable(argument), kUsage);
            return 2;
        }
    if (arguments.size() != 1) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    modErrorHandling::SetErrorPresenter([](long, const QString&, const QString& sMessage) {
        std::fprintf(stderr, "%s\n", qPrintable(sMessage));
        std::exit(4);
    });
    QString error;
    if (!modDemoStore::MakeDemoStore(arguments.at(0), remake, error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 3;
    }
    std::printf("Demo accounts (user ID, password, name):\n");
    for (const modDemoStore::DemoAccount& account : modDemoStore::Accounts())
        std::printf("  %-8s %-12s %s\n", qPrintable(account.UserID), qPrintable(account.Password),
                    qPrintable(account.FullName));
    return 0;
}
