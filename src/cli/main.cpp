/*
 * Entry point of the command-line tool. It first turns off core files, then answers --version or
 * --help before anything else is parsed. It installs an error presenter that prints the program's
 * message and ends the process, and parses the arguments into modCli::Options. It then hands the
 * options to the modCli function named by the command. The dispatch runs with a
 * clsUnreachableScope held, and a clsStoreUnreachable thrown from any command is caught and
 * reported against the given store.
 */
#include "KelvanoteVersion.h"
#include "cli/CliCommands.h"
#include "common/TextRules.h"
#include "common/modErrorHandling.h"
#include "store/StoreContext.h"
#include "store/StoreFiles.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sys/resource.h>

namespace {

// Printed to standard output for --help and to standard error whenever the arguments cannot be
// used, including an unknown command.
const char kHelp[] = R"(Usage: kelvanote-cli COMMAND STORE [options]

Commands:
  send STORE --user ID --to ID[,ID...] --subject TEXT [--critical] [--read-receipt]
        Sends a memo. Its text is read from standard input.
  list STORE --user ID [--folder NAME]
        Lists a folder (default "[New Memos]"): date, sender or recipients, subject.
  search STORE --user ID [--folder NAME] [--] WORDS...
        Finds the memos in which every word occurs (letter case and accents ignored) in the
        subject, the text, or the user ID or full name of the sender or a recipient; in all
        folders, or only in NAME. Memos in "[New Memos]" are found by subject and sender only.
        One line each, newest first: date, folder, sender, subject. Exit status 0 when
        something was found, 1 when nothing was. Changes no memo.
  check STORE --user ID
        Looks for new memos once and says how many there are.
  check-store STORE
        Walks the whole memo storage directory and prints, one line each, the error number and
        full path of every entry and file at which Kelvanote would stop. Changes nothing.
        Then warnings, which stop no one: permissions that let members change one another's
        entries, and what this user could not read; and how many runs the quarantine holds.
        Control characters in paths and subjects are shown as \xHH. Exit status 0 when the
        store is clean, 1 when anything was found.
  check-store STORE --quarantine
        Moves every entry at which Kelvanote would stop into a new run directory of
        STORE/.kelvanote-quarantine, keeping its path, and deletes nothing. Prints what moved,
        what could not be moved and why, the command that puts the run back, and the store's
        report afterwards. Exit status 0 when the store is clean afterwards, 1 when not.
  check-store STORE --restore RUN
        Puts the entries of the quarantine run RUN back where they were. An entry whose name
        the store holds again stays in the run and is named. Exit status 0 when all went back.

Options:
  --password-file FILE   Read the password from the first line of FILE. Without it, the
                         password is the first line of standard input (before a memo's text).
  --help                 Show this text.
  --version              Show the version.

The password is never taken from the command line. Messages go to standard error.
Run by the user who owns the account's directory, a command that signs in makes the
account's default folders again where one is missing, as the window does when it starts.

Exit status:
  0  done
  1  check-store found something; search found no memo
  2  bad usage
  3  refused: no such account, or the wrong password
  4  the store is damaged, or a file operation failed
  5  send: the memo was sent, but not every recipient received it
  6  no such memo storage directory, or it cannot be reached
)";

// args no longer holds the program name, so args[0] is the command and args[1] the store. Fewer
// than two arguments, or an empty store, give nullopt before sCommand is set.
std::optional<modCli::Options> Parse(const QStringList& args, QString& sCommand) {
    if (args.size() < 2 || args[1].isEmpty())
        return std::nullopt;
    sCommand = args[0];
    modCli::Options options;
    options.Store = args[1];
    const bool search = sCommand == QLatin1String("search");
    bool wordsOnly = false;
    for (int i = 2; i < args.size(); ++i) {
        const QString& arg = args[i];
        // Options that take a value are checked after this, so one given as the last argument
        // makes the whole parse fail. An unknown last argument fails here as well.
        const bool hasValue = i + 1 < args.size();
        // The words to look for; after "--" even one that begins with "--".
        if (search && (wordsOnly || !arg.startsWith(QLatin1String("--")))) {
            // Only for search: "search S foo --user u bar" gives the words foo and bar, while u is
            // consumed as the value of --user.
            options.Words << arg;
            continue;
        }
        // Only the first "--" switches modes; once wordsOnly is set, a later "--" is caught above
        // and becomes a word.
        if (search && arg == QLatin1String("--")) {
            wordsOnly = true;
            continue;
        }
        // Flags come before the hasValue test, so they are accepted as the last argument.
        if (arg == QLatin1String("--quarantine"))
            options.Quarantine = true;
        else if (arg == QLatin1String("--critical"))
            options.Critical = true;
        else if (arg == QLatin1String("--read-receipt"))
            options.ReadReceipt = true;
        else if (!hasValue)
            return std::nullopt;
        else if (arg == QLatin1String("--user"))
            options.UserID = args[++i];
        else if (arg == QLatin1String("--to"))
            options.To += args[++i].split(',', Qt::SkipEmptyParts);
        else if (arg == QLatin1String("--subject"))
            options.Subject = args[++i];
        else if (arg == QLatin1String("--folder")) {
            // Records that --folder was present even when its value is empty.
            options.Folder = args[++i];
            options.FolderGiven = true;
        } else if (arg == QLatin1String("--password-file"))
            options.PasswordFile = args[++i];
        else if (arg == QLatin1String("--restore"))
            options.RestoreRun = args[++i];
        else
            return std::nullopt;
    }
    // check-store is the only command that needs no --user. Any other name, known or not, passes
    // once --user is given, and main rejects unknown names later.
    const bool checkStore = sCommand == QLatin1String("check-store");
    if (!checkStore && options.UserID.isEmpty())
        return std::nullopt;
    // Moving entries and putting them back are check-store's alone, and one at a time.
    if ((options.Quarantine || !options.RestoreRun.isEmpty()) &&
        (!checkStore || (options.Quarantine && !options.RestoreRun.isEmpty())))
        return std::nullopt;
    return options;
}

} // namespace

int main(int argc, char* argv[]) {
    // A core file would hold the password read.
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    QCoreApplication app(argc, argv);
    // Drops the program name so that the indices match Parse.
    const QStringList args = app.arguments().mid(1);
    // --version counts only as the first argument, whereas --help or -h anywhere shows help, even
    // as a value as in "--subject --help".
    if (args.value(0) == QLatin1String("--version")) {
        std::printf("kelvanote-cli %s\n", kKelvanoteVersion);
        return modCli::kOk;
    }
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        std::fputs(kHelp, stdout);
        return modCli::kOk;
    }
    // A damaged store or a failed file operation: the program's own message, then a non-zero exit.
    modErrorHandling::SetErrorPresenter([](long lNumber, const QString&, const QString& sMessage) {
        // For an error number that means the share cannot be reached, Unreachable is called with
        // the configured memo storage directory before the message is printed.
        if (modErrorHandling::IsUnreachableErrno(int(lNumber)))
            modCli::Unreachable(modStoreContext::MemoStorageDirectory(), int(lNumber));
        std::fprintf(stderr, "%s\n", qPrintable(modText::ToDisplayLineBreaks(sMessage)));
        std::fflush(stderr);
        // _Exit runs no destructors and flushes no streams, which is why stderr is flushed
        // explicitly first.
        std::_Exit(modCli::kFatal);
    });
    QString command;
    const auto options = Parse(args, command);
    if (!options) {
        std::fputs(kHelp, stderr);
        return modCli::kUsage;
    }
    // A share that goes away during a command is no damaged store: whatever call meets it, the
    // command ends with the status that says so.
    try {
        // Held for the whole dispatch, so every command runs inside the scope.
        const modErrorHandling::clsUnreachableScope unreachable;
        if (command == QLatin1String("send"))
            return modCli::Send(*options);
        if (command == QLatin1String("list"))
            return modCli::List(*options);
        if (command == QLatin1String("check"))
            return modCli::Check(*options);
        if (command == QLatin1String("search"))
            return modCli::Search(*options);
        if (command == QLatin1String("check-store"))
            return modCli::CheckStore(*options);
    } catch (const modErrorHandling::clsStoreUnreachable& unreachable) {
        // Reports against the store named on the command line, using the error number carried by
        // the exception.
        modCli::Unreachable(options->Store, unreachable.Error);
    }
    // Reached when Parse accepted a command name that none of the branches above knows.
    std::fputs(kHelp, stderr);
    return modCli::kUsage;
}
