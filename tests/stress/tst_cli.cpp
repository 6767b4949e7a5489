// kelvanote-cli end to end: the built binary against stores made by the program's own writer.
#include "cli/CliCommands.h"
#include "store/FileSystemKind.h"
#include "support/ModelFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

namespace {

// The outcome of one run of the binary. ExitCode stays -1 when the run timed out or the process
// did not end normally, so it can never equal a status the program returns.
struct CliResult {
    int ExitCode = -1;
    QString Out;
    QString Err;
};

// Starts the built binary, feeds input on standard input and waits up to 30 seconds. If the wait
// fails (a timeout or a start that failed), it returns the default CliResult: ExitCode -1 and both
// texts empty.
CliResult RunCli(const QStringList& args, const QByteArray& input = QByteArray()) {
    QProcess cli;
    cli.start(QStringLiteral(KELVANOTE_CLI), args);
    cli.write(input);
    // Closing the write channel gives the program end of input. The tests send the password as the
    // first line and the memo text after it, and a command that reads to the end would otherwise
    // wait until the timeout.
    cli.closeWriteChannel();
    if (!cli.waitForFinished(30000))
        return {};
    // A crash maps to -1 instead of exitCode(), so a killed process cannot pass for status 0.
    return {cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1,
            QString::fromUtf8(cli.readAllStandardOutput()), QString::fromUtf8(cli.readAllStandardError())};
}

// The path of a folder directory relative to the store root, with a trailing slash so that a file
// name can follow. For example, Dir("bob", "[New Memos]") gives "KvNtO-bob/KvNtO-[New Memos]/".
QString Dir(const QString& sUserID, const QString& sFolder) {
    return QStringLiteral("KvNtO-") + sUserID + QStringLiteral("/KvNtO-") + sFolder + '/';
}

// Every path below the store with its size, to show that a command changed nothing.
QStringList Snapshot(const StoreFixture& store, const QString& sRelative = QString()) {
    // Entries come in the order store.List gives them, and the snapshots are compared as lists.
    // Only names and sizes are recorded, so two snapshots differ only when an entry appears,
    // disappears, changes its kind or changes its length.
    QStringList all;
    for (const QString& name : store.List(sRelative)) {
        const QString path = sRelative + name;
        const QFileInfo info(store.Root() + path);
        // A directory records -1 as its size. A file that takes a directory's place, or the
        // reverse, therefore shows as a change. A file gives, for example, "KvNtO-bob/UserInfo.KVN
        // 57".
        all << path + ' ' + QString::number(info.isDir() ? -1 : info.size());
        if (info.isDir())
            all << Snapshot(store, path + '/');
    }
    return all;
}

// Reads a file of the source tree as UTF-8. It returns an empty string when the file cannot be
// opened, and the callers check for that so a wrong path is not mistaken for an empty document.
QString SourceFile(const QString& sRelative) {
    QFile file(QStringLiteral(KELVANOTE_SOURCE_DIR "/") + sRelative);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The commands a text names, each with its options ("--user"; "--" for the end of the options).
using CommandOptions = QMap<QString, QSet<QString>>;

// An option counts only at the start of the text or after a space, '[' or '|'. " [--folder NAME]
// --user ID" gives {"--folder", "--user"}. A bare "--" also matches, because the letters after it
// may be none. The set drops repeats.
QSet<QString> OptionsIn(const QString& sText) {
    static const QRegularExpression option(QStringLiteral("(?:^|[ \\[|])(--[a-z-]*)"));
    QSet<QString> options;
    for (const QRegularExpressionMatch& m : option.globalMatch(sText))
        options << m.captured(1);
    return options;
}

// Usage lines "COMMAND STORE OPTIONS..." (the usage text, the README); --password-file goes with
// every command that signs in.
CommandOptions UsageLines(const QString& sText, const QString& sLinePrefix) {
    // MultilineOption anchors ^ and $ at each line. The prefix is escaped, so its spaces and any
    // other characters match literally. With the prefix "  ", the line "  list STORE --user ID
    // [--folder NAME]" captures "list" and " --user ID [--folder NAME]".
    const QRegularExpression line(QStringLiteral("^") + QRegularExpression::escape(sLinePrefix) +
                                      QStringLiteral("([a-z][a-z-]*) STORE(.*)$"),
                                  QRegularExpression::MultilineOption);
    CommandOptions commands;
    for (const QRegularExpressionMatch& m : line.globalMatch(sText)) {
        QSet<QString> options = OptionsIn(m.captured(2));
        // Neither ManualCommands nor the completion parsing adds this option. The manual page and
        // the completion must therefore name it themselves for every command with --user, or the
        // comparisons fail.
        if (options.contains(QStringLiteral("--user")))
            options << QStringLiteral("--password-file");
        // += merges the options when one command has several usage lines.
        commands[m.captured(1)] += options;
    }
    return commands;
}

// Returns the mdoc section from its ".Sh NAME" line, heading included, up to the next ".Sh" line,
// or to the end when none follows. It returns an empty string when the heading is absent. The name
// must fill the whole heading line, because the newline is part of the pattern.
QString Section(const QString& sManual, const QString& sName) {
    const qsizetype start = sManual.indexOf(QStringLiteral(".Sh ") + sName + '\n');
    if (start < 0)
        return QString();
    const qsizetype end = sManual.indexOf(QStringLiteral("\n.Sh "), start + 1);
    return sManual.mid(start, end < 0 ? -1 : end - start);
}

// The manual page's synopsis: one ".Nm" block for each command, its options as "Fl -user".
CommandOptions ManualCommands(const QString& sManual) {
    CommandOptions commands;
    // Splitting at ".Nm" lines leaves one block for each synopsis entry. A piece with no ".Cm"
    // line, such as the text before the first ".Nm", fails the match below and is skipped.
    for (const QString& block : Section(sManual, QStringLiteral("SYNOPSIS")).split(QStringLiteral(".Nm\n"))) {
        static const QRegularExpression command(QStringLiteral("^\\.Cm ([a-z-]+)$"),
                                                QRegularExpression::MultilineOption);
        static const QRegularExpression flag(QStringLiteral("Fl -([a-z-]*)"));
        // The first ".Cm" line of the block names the command, and every "Fl -x" in the block
        // becomes "--x". For example, ".Cm list", ".Ar STORE", ".Fl -user Ar ID" gives list ->
        // {"--user"}.
        const QRegularExpressionMatch m = command.match(block);
        if (!m.hasMatch())
            continue;
        for (const QRegularExpressionMatch& f : flag.globalMatch(block))
            commands[m.captured(1)] << QStringLiteral("--") + f.captured(1);
    }
    return commands;
}

} // namespace

// Each private slot is one test. A slot ending in _data supplies the rows that QFETCH reads in the
// slot of the same name.
class tst_Cli : public QObject {
    Q_OBJECT
private slots:
    void helpNamesEveryCommand() {
        const CliResult help = RunCli({"--help"});
        QCOMPARE(help.ExitCode, 0);
        for (const char* command : {"send", "list", "search", "check", "check-store", "--password-file"})
            QVERIFY2(help.Out.contains(QLatin1String(command)), command);
        // A call without its store or without its user is a usage error and ends with 2.
        QCOMPARE(RunCli({"send"}).ExitCode, 2);
        QCOMPARE(RunCli({"list", "/tmp"}).ExitCode, 2); // no user
    }

    // The usage text, the manual page, the completion and the README name the same commands with the
    // same options, and the usage text and the manual page the same exit statuses, the program's.
    void documentsAgreeWithTheProgram() {
        // The usage text comes from running the binary, so the check compares the documents with
        // what the program prints, not with a copy of it.
        const QString usage = RunCli({"--help"}).Out;
        const QString manual = SourceFile(QStringLiteral("packaging/man/kelvanote-cli.1.in"));
        const QString completion = SourceFile(QStringLiteral("packaging/kelvanote-cli.bash"));
        QVERIFY(!manual.isEmpty() && !completion.isEmpty());

        const CommandOptions fromUsage = UsageLines(usage, QStringLiteral("  "));
        // QMap::keys() is sorted, so the expected list must be written in alphabetical order.
        QCOMPARE(fromUsage.keys(), (QStringList{"check", "check-store", "list", "search", "send"}));
        // Maps are compared exactly. An option that is missing in one source, or an extra command
        // in one source, makes the comparison fail.
        QCOMPARE(ManualCommands(manual), fromUsage);
        // The README's usage lines are indented four spaces and start with the binary's name.
        QCOMPARE(UsageLines(SourceFile(QStringLiteral("README.md")), QStringLiteral("    kelvanote-cli ")), fromUsage);
        CommandOptions fromCompletion;
        static const QRegularExpression commandList(QStringLiteral("local commands=\"([^\"]*)\""));
        // operator[] inserts an empty option set, so a command without options still appears in
        // the map.
        for (const QString& command : commandList.match(completion).captured(1).split(' '))
            fromCompletion[command];
        static const QRegularExpression caseLine(QStringLiteral("^ *([a-z-]+)\\) options=\"([^\"]*)\""),
                                                 QRegularExpression::MultilineOption);
        for (const QRegularExpressionMatch& m : caseLine.globalMatch(completion))
            fromCompletion[m.captured(1)] += OptionsIn(m.captured(2));
        QCOMPARE(fromCompletion, fromUsage);

        static const QRegularExpression usageStatus(QStringLiteral("^  ([0-9]+)  \\S"),
                                                    QRegularExpression::MultilineOption);
        static const QRegularExpression manualStatus(QStringLiteral("^\\.It ([0-9]+)$"),
                                                     QRegularExpression::MultilineOption);
        QList<int> usageStatuses;
        // Only numbers after "Exit status:" are taken, so the numbered lines of the usage text
        // come from that part alone. Each line must be two spaces, the number, two spaces and then
        // text.
        for (const QRegularExpressionMatch& m : usageStatus.globalMatch(usage.mid(usage.indexOf("Exit status:"))))
            usageStatuses << m.captured(1).toInt();
        QList<int> manualStatuses;
        for (const QRegularExpressionMatch& m :
             manualStatus.globalMatch(Section(manual, QStringLiteral("EXIT STATUS"))))
            manualStatuses << m.captured(1).toInt();
        // The lists are compared in order, so both documents must list the statuses in this order.
        const QList<int> program{modCli::kOk,    modCli::kFindings,     modCli::kUsage,      modCli::kRefused,
                                 modCli::kFatal, modCli::kNotDelivered, modCli::kUnreachable};
        QCOMPARE(usageStatuses, program);
        QCOMPARE(manualStatuses, program);
        // search's "nothing found" is told in both.
        QVERIFY(usage.contains(QStringLiteral("1  check-store found something; search found no memo")));
        QVERIFY(Section(manual, QStringLiteral("EXIT STATUS")).contains(QStringLiteral(".Cm search\nfound no memo")));
    }

    // The settings named in the manual page of the window are the ones the program keeps, each quoted
    // on its own, and the logon name is said to come from the user database alone.
    void windowManualNamesTheSettings() {
        // The check needs mandoc to render the page, and it is skipped on machines without it.
        const QString mandoc = QStandardPaths::findExecutable(QStringLiteral("mandoc"));
        if (mandoc.isEmpty())
            QSKIP("mandoc is not installed");
        QProcess render;
        render.start(mandoc, {QStringLiteral("-T"), QStringLiteral("utf8"),
                              QStringLiteral(KELVANOTE_SOURCE_DIR "/packaging/man/kelvanote.1.in")});
        QVERIFY(render.waitForFinished(30000));
        QString text = QString::fromUtf8(render.readAllStandardOutput());
        // mandoc's UTF-8 output writes bold and underline as a character, a backspace and another
        // character. Removing each character that comes before a backspace leaves the shown one,
        // so "F\bF" becomes "F".
        text.remove(QRegularExpression(QStringLiteral(".\\x{8}"))); // overstriking for bold and underline
        // Whitespace is collapsed so that a setting name broken across lines or indented still
        // matches.
        text.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
        // Takes the text from the first "FILES" to the end.
        const QString files = text.mid(text.indexOf(QStringLiteral("FILES")));
        for (const char* setting :
             {"Memo Storage Directory", "Folder Font", "Memo List Font", "Main Memo Font", "User Font", "Subject Font",
              "Message Memo Font", "Mail Notification", "Refresh Users", "New Memo Interval", "Refresh Users Interval",
              "Trash Interval", "Announce New Memos"})
            QVERIFY2(files.contains(QStringLiteral("\u201c") + QLatin1String(setting) + QStringLiteral("\u201d")),
                     setting);
        // Two closing quotes side by side would mean a quoted setting is not on its own. The
        // failure message shows the first 600 characters for a look.
        QVERIFY2(!files.contains(QStringLiteral("\u201d\u201d")), qPrintable(files.left(600)));
        const QString environment = text.mid(text.indexOf(QStringLiteral("ENVIRONMENT")));
        QVERIFY(environment.contains(QStringLiteral("USER and LOGNAME are ignored")));
    }

    void sendListAndCheck() {
        ModelFixture model;
        model.MakeAccount("alice", "Alice Smith");
        model.MakeAccount("bob", "Bob Jones");
        model.MakeAccount("carol", "Carol King");
        const QString root = model.Store.Root();

        // "ALICE" in upper case still signs in, and the memo name printed begins with "alice-".
        // The recipient named as both "bob" and "BOB" gets a single copy, as the listing below
        // shows.
        const CliResult sent =
            RunCli({"send", root, "--user", "ALICE", "--to", "bob,carol,BOB", "--subject", "Lunch", "--critical"},
                   "secret\nline one\nline two\n");
        QCOMPARE(sent.ExitCode, 0);
        const QString name = sent.Out.trimmed();
        QVERIFY(name.startsWith(QStringLiteral("alice-")));
        // The sender's copy and each recipient's copy are the same bytes.
        const QByteArray own = model.Store.ReadFile(Dir("alice", "[Sent Memos]") + name + ".KVN");
        QVERIFY(!own.isEmpty());
        QCOMPARE(model.Store.ReadFile(Dir("bob", "[New Memos]") + name + ".KVN"), own);
        QCOMPARE(model.Store.ReadFile(Dir("carol", "[New Memos]") + name + ".KVN"), own);
        // Named twice in two spellings: one copy.
        QCOMPARE(model.Store.List(Dir("bob", "[New Memos]")), QStringList{name + ".KVN"});

        // The password comes from this file, so this run has no input on standard input.
        const QString passwordFile = root + "bob-password.txt";
        model.Store.WriteFile("bob-password.txt", "SECRET\n");
        const CliResult list = RunCli({"list", root, "--user", "bob", "--password-file", passwordFile});
        QCOMPARE(list.ExitCode, 0);
        // Listing lines are tab-separated. The sender is shown by full name, and a sent memo lists
        // its recipients' full names joined by ", ".
        QVERIFY2(list.Out.contains(QStringLiteral("\tAlice Smith\tLunch\n")), qPrintable(list.Out));
        const CliResult outgoing = RunCli({"list", root, "--user", "alice", "--folder", "[Sent Memos]"}, "secret\n");
        QVERIFY2(outgoing.Out.contains(QStringLiteral("\tBob Jones, Carol King\tLunch\n")), qPrintable(outgoing.Out));

        const CliResult check = RunCli({"check", root, "--user", "carol"}, "secret\n");
        QCOMPARE(check.ExitCode, 0);
        // The count is followed by "memo" for 1 and "memos" for 0.
        QCOMPARE(check.Out, QStringLiteral("You have received 1 new memo\n"));
        const CliResult none = RunCli({"check", root, "--user", "alice"}, "secret\n");
        QCOMPARE(none.Out, QStringLiteral("You have received 0 new memos\n"));
    }

    void searchFindsWhatTheWindowFindsAndChangesNothing() {
        ModelFixture model;
        model.MakeAccount("alice", "Alice Smith");
        model.MakeAccount("bob", "Bob Jones");
        const QString root = model.Store.Root();
        const auto memo = [](const QByteArray& subject, const QByteArray& content, const QByteArray& from,
                             const QByteArray& to) {
            return ParameterFileBytes({{"Critical", "False"},
                                       {"Draft", "False"},
                                       {"From", from},
                                       {"ReadReceipt", "False"},
                                       {"Subject", subject},
                                       {"To", to},
                                       {"Content", content}});
        };
        // The new memo is dated the 2nd, the read one a day earlier and the sent one a day later.
        // The lines printed take their dates from these times.
        const QDateTime day(QDate(2020, 3, 2), QTime(9, 30, 0));
        PutMemo(model.Store, "bob", "KvNtO-[New Memos]", "alice-200302-093000",
                memo("Lunch on Friday", "the secret place", "alice", "3,bob,"), day);
        PutMemo(model.Store, "bob", "KvNtO-[Read Memos]", "alice-200301-093000",
                memo("Budget", "figures for the caf\xE9 lunch", "alice", "3,bob,"), day.addDays(-1));
        PutMemo(model.Store, "bob", "KvNtO-[Sent Memos]", "bob-200303-093000",
                memo("Re: Budget", "fine", "bob", "5,alice,"), day.addDays(1));
        // Taken before any search, to show below that searching wrote nothing.
        const QStringList before = Snapshot(model.Store);

        // Case is ignored. The new memo matches by its subject, and the read one by "lunch" in its
        // content.
        const CliResult lunch = RunCli({"search", root, "--user", "bob", "LUNCH"}, "secret\n");
        QCOMPARE(lunch.ExitCode, 0);
        QCOMPARE(lunch.Out, QStringLiteral("09:30:00 2/Mar/2020\t[New Memos]\tAlice Smith\tLunch on Friday\n"
                                           "09:30:00 1/Mar/2020\t[Read Memos]\tAlice Smith\tBudget\n"));
        // Every word, accents ignored, the recipient's full name; newest first.
        const CliResult both = RunCli({"search", root, "--user", "bob", "budget", "smith"}, "secret\n");
        // "Lunch on Friday" has "smith" through its sender but not "budget", so it is left out.
        // "Re: Budget" matches "smith" through its recipient, Alice Smith.
        QCOMPARE(both.Out, QStringLiteral("09:30:00 3/Mar/2020\t[Sent Memos]\tBob Jones\tRe: Budget\n"
                                          "09:30:00 1/Mar/2020\t[Read Memos]\tAlice Smith\tBudget\n"));
        // The upper-case accented word matches the byte 0xE9 stored in the Latin-1 content.
        QCOMPARE(RunCli({"search", root, "--user", "bob", "CAFÉ"}, "secret\n").ExitCode, 0);
        // The folder name is matched regardless of case. Only one line comes back, from [Sent
        // Memos].
        const CliResult only =
            RunCli({"search", root, "--user", "bob", "--folder", "[sent memos]", "budget"}, "secret\n");
        QCOMPARE(only.Out.count('\n'), 1);
        QVERIFY(only.Out.contains(QStringLiteral("\t[Sent Memos]\t")));

        // A new memo's text is not searched; nothing found is status 1.
        const CliResult none = RunCli({"search", root, "--user", "bob", "secret"}, "secret\n");
        QCOMPARE(none.ExitCode, 1);
        QCOMPARE(none.Out, QString());
        QCOMPARE(Snapshot(model.Store), before);

        // Without a search word, or with an unknown folder, the status is 2. A wrong password
        // gives 3.
        QCOMPARE(RunCli({"search", root, "--user", "bob"}, "secret\n").ExitCode, 2);
        QCOMPARE(RunCli({"search", root, "--user", "bob", "--folder", "Nowhere", "x"}, "secret\n").ExitCode, 2);
        QCOMPARE(RunCli({"search", root, "--user", "bob", "x"}, "wrong\n").ExitCode, 3);
        // Damage in a content that waits, as opening a folder leaves old memos' contents: the folder
        // opens, and the search finds the memo by the rest of it, in "[New Memos]" too.
        PutMemo(model.Store, "bob", "KvNtO-[Read Memos]", "alice-200305-093000",
                memo("Harbour plans", "the harbour figures", "alice", "3,bob,").chopped(4), day);
        PutMemo(model.Store, "bob", "KvNtO-[New Memos]", "alice-200306-093000",
                memo("Parcel", "at the gate", "alice", "3,bob,").chopped(4), day);
        // The folder with the cut-short memo still opens for a listing.
        QCOMPARE(RunCli({"list", root, "--user", "bob", "--folder", "[Read Memos]"}, "secret\n").ExitCode, 0);
        const CliResult plans = RunCli({"search", root, "--user", "bob", "plans"}, "secret\n");
        QVERIFY2(plans.ExitCode == 0, qPrintable(plans.Err));
        // The memo is found by its subject and dated by the time passed to PutMemo.
        QCOMPARE(plans.Out, QStringLiteral("09:30:00 2/Mar/2020\t[Read Memos]\tAlice Smith\tHarbour plans\n"));
        QCOMPARE(RunCli({"search", root, "--user", "bob", "parcel"}, "secret\n").ExitCode, 0);
        // "harbour" is in the subject and "figures" only in the damaged part of the content. No
        // memo holds both words, so the status is 1.
        QCOMPARE(RunCli({"search", root, "--user", "bob", "figures", "harbour"}, "secret\n").ExitCode, 1);
        // Damage that stops opening the folder stops the search.
        PutMemo(model.Store, "bob", "KvNtO-[Read Memos]", "alice-200304-093000", "damaged\r\n", day);
        const CliResult damaged = RunCli({"search", root, "--user", "bob", "x"}, "secret\n");
        // The program's own error number reaches standard error, and the status is 4.
        QCOMPARE(damaged.ExitCode, 4);
        QVERIFY(damaged.Err.contains(QStringLiteral("Error Number: 1010")));
    }

    void refusedSendsWriteNothing_data() {
        // Each row's args follow "send STORE --user alice". Its input holds the password on the
        // first line and the memo text after it.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong password") << QStringList{"--to", "bob", "--subject", "s"} << QByteArray("nope\nx") << 3
                                        << "You have entered the wrong password";
        QTest::newRow("unknown recipient") << QStringList{"--to", "zed", "--subject", "s"} << QByteArray("secret\nx")
                                           << 3 << "There is no account with the user ID zed";
        QTest::newRow("no recipients") << QStringList{"--subject", "s"} << QByteArray("secret\nx") << 2
                                       << "No users have been selected to send the memo to";
        QTest::newRow("empty subject") << QStringList{"--to", "bob", "--subject", "  "} << QByteArray("secret\nx") << 2
                                       << "You have to enter a value for the Subject";
        // 201 characters is one over the limit named in the message.
        QTest::newRow("long subject") << QStringList{"--to", "bob", "--subject", QString(201, 's')}
                                      << QByteArray("secret\nx") << 2
                                      << "as it is limited to 200 characters and you have entered 201 characters";
        // The bytes 0xFF and 0xFE cannot occur in UTF-8, so the password itself is refused, with
        // status 3.
        QTest::newRow("password not UTF-8")
            << QStringList{"--to", "bob", "--subject", "s"} << QByteArray("secr\xff\xfet\nx") << 3
            << "The password is not valid UTF-8 text";
        // Here the password is accepted, and the text is refused as a usage error, with status 2
        // instead of 3.
        QTest::newRow("text it cannot store")
            << QStringList{"--to", "bob", "--subject", "s"} << QByteArray("secret\n\xe4\xb8\xad") << 2
            << "characters that Kelvanote cannot store";
    }
    // For each row it checks the status, a part of the message on standard error, and an unchanged
    // store.
    void refusedSendsWriteNothing() {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, input);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        ModelFixture model;
        model.MakeAccount("alice", "Alice Smith");
        model.MakeAccount("bob", "Bob Jones");
        const QStringList before = Snapshot(model.Store);
        const CliResult result = RunCli(QStringList{"send", model.Store.Root(), "--user", "alice"} + args, input);
        QCOMPARE(result.ExitCode, exitCode);
        QVERIFY2(result.Err.contains(message), qPrintable(result.Err));
        QCOMPARE(Snapshot(model.Store), before);
    }

    void undeliveredMemoHasItsOwnStatus() {
        ModelFixture model;
        model.MakeAccount("alice", "Alice Smith");
        model.MakeAccount("bob", "Bob Jones");
        model.MakeAccount("carol", "Carol King");
        // With bob's [New Memos] folder gone, delivery to bob fails while carol's still goes
        // through.
        QVERIFY(QDir(model.Store.Root() + Dir("bob", "[New Memos]")).removeRecursively());
        const CliResult sent =
            RunCli({"send", model.Store.Root(), "--user", "alice", "--to", "bob,carol", "--subject", "s"}, "secret\nx");
        QCOMPARE(sent.ExitCode, 5);
        // Only the recipient who missed the memo is named, by full name.
        QVERIFY2(sent.Err.contains(QStringLiteral("did not receive your memo")) &&
                     sent.Err.contains(QStringLiteral("Bob Jones")) && !sent.Err.contains(QStringLiteral("Carol")),
                 qPrintable(sent.Err));
        QCOMPARE(model.Store.List(Dir("carol", "[New Memos]")).size(), 1);
        // The status is documented in the usage text in the same words.
        QVERIFY(RunCli({"--help"})
                    .Out.contains(QStringLiteral("5  send: the memo was sent, but not every recipient received it")));
    }

    // Names and subjects come from the store: they may neither forge lines nor drive the terminal.
    void outputFromTheStoreIsEscaped() {
        ModelFixture model;
        model.MakeAccount("alice", "Alice Smith");
        model.Store.PinClock(QDateTime::currentDateTime());
        // No account "bob" exists, so the listing shows the sender as "<bob>".
        PutMemo(model.Store, "alice", "KvNtO-[New Memos]", "bob-1",
                ParameterFileBytes({{"Critical", "False"},
                                    {"Draft", "False"},
                                    {"From", "bob"},
                                    {"ReadReceipt", "False"},
                                    {"Subject", "\x1b]0;owned\x07Hi\nforged\tline\\"},
                                    {"To", "5,alice,"},
                                    {"Content", "x"}}),
                QDateTime::currentDateTime().addDays(-1));
        const CliResult list = RunCli({"list", model.Store.Root(), "--user", "alice"}, "secret\n");
        QCOMPARE(list.ExitCode, 0);
        QCOMPARE(list.Out.count('\n'), 1);
        // Control characters come out as \xNN and a backslash is doubled. The memo stays on
        // exactly one line, and the escape sequence reaches the terminal only as plain text.
        QVERIFY2(list.Out.endsWith(QStringLiteral("\t<bob>\t\\x1b]0;owned\\x07Hi\\x0aforged\\x09line\\\\\n")),
                 qPrintable(list.Out));

        // The directory name holds a newline followed by text that looks like a finding of its
        // own.
        model.Store.MakeDir(QStringLiteral("KvNtO-x\n1000 forged"));
        const CliResult audit = RunCli({"check-store", model.Store.Root()});
        QCOMPARE(audit.ExitCode, 1);
        QCOMPARE(audit.Out.count('\n'), 1);
        // The report for this directory points at its UserInfo.KVN, with the newline shown as \x0a
        // so that the forged part stays on the same line.
        QVERIFY2(audit.Out.startsWith(QStringLiteral("1005 ") + model.Store.Root() +
                                      QStringLiteral("KvNtO-x\\x0a1000 forged/UserInfo.KVN")),
                 qPrintable(audit.Out));
    }

    void damagedStoreEndsWithTheProgramsMessage() {
        ModelFixture model;
        model.MakeAccount("alice", "Alice Smith");
        // A directory without the KvNtO- prefix stops the check with status 4 and error 1000,
        // naming the path.
        model.Store.MakeDir("Projects");
        const CliResult result = RunCli({"check", model.Store.Root(), "--user", "alice"}, "secret\n");
        QCOMPARE(result.ExitCode, 4);
        QVERIFY(result.Err.contains(QStringLiteral("Error Number: 1000")));
        QVERIFY(result.Err.contains(model.Store.Root() + "Projects"));
    }

    void checkStoreListsEverythingAndChangesNothing() {
        ModelFixture model;
        model.MakeAccount("alice", "Alice Smith");
        model.MakeAccount("bob", "Bob Jones");
        model.MakeAccount("carol", "Carol King");
        // The clock of the fixture is pinned; the audit runs in real time, past every writer's moment.
        model.Store.PinClock(QDateTime::currentDateTime());
        // WriteMemo returns the memo's name, used at the end to show the audit left this memo in
        // place.
        const QString name = model.Store.WriteMemo("alice", "[Sent Memos]", "hello", "alice", "3,bob,");
        const QString root = model.Store.Root();
        // A store that the fixture made with only its own writer has no findings and gives status
        // 0.
        QCOMPARE(RunCli({"check-store", root}).ExitCode, 0);

        model.Store.MakeDir("Projects");
        model.Store.MakeDir("KvNtO-dave");
        model.Store.MakeDir("KvNtO-bob/KvNtO-3x-Old");
        model.Store.WriteFile(Dir("bob", "[New Memos]") + "notes.txt", "x");
        model.Store.WriteFile(Dir("bob", "[New Memos]") + "bob-1.KVN", QByteArray());
        model.Store.WriteFile(Dir("bob", "[Read Memos]") + "bob-2.KVN", "garbage\r\n");
        // Dated a day back, so its finding below carries no note, unlike the entries written just
        // now.
        PutMemo(model.Store, "carol", "KvNtO-[New Memos]", "alice-3", MemoBytes("alice", "3,bob,"),
                QDateTime::currentDateTime().addDays(-1));
        // A UserInfo.KVN that holds only the UserID.
        model.Store.WriteFile("KvNtO-carol/UserInfo.KVN", ParameterFileBytes({{"UserID", "carol"}}));
        const QStringList before = Snapshot(model.Store);
        const CliResult audit = RunCli({"check-store", root});
        QCOMPARE(audit.ExitCode, 1);
        // Sorting both lists makes the order in which the audit walks the store irrelevant.
        QStringList lines = audit.Out.split('\n', Qt::SkipEmptyParts);
        lines.sort();
        // A file that does not end in .KVN is reported under its name with .KVN in place of its
        // extension, as "notes.txt" gives "notes.KVN".
        QStringList expected{
            "1000 " + root + "Projects",
            "1000 " + root + "KvNtO-bob/KvNtO-3x-Old",
            "1005 " + root + Dir("bob", "[New Memos]") + "notes.KVN",
            "1010 " + root + Dir("bob", "[Read Memos]") + "bob-2.KVN",
            "1030 " + root + Dir("carol", "[New Memos]") + "alice-3.KVN",
        };
        expected.sort();
        // Entries changed a moment ago may still be being written: they are reported with that note.
        const QString note = QStringLiteral(" (changed less than a minute ago: it may still be being written)");
        // removeAll returning 1 proves each noted line appears exactly once, and removing it
        // leaves only the unnoted findings to compare.
        QVERIFY2(lines.removeAll("1005 " + root + "KvNtO-dave/UserInfo.KVN" + note) == 1, qPrintable(audit.Out));
        QVERIFY2(lines.removeAll("1010 " + root + "KvNtO-carol/UserInfo.KVN" + note) == 1, qPrintable(audit.Out));
        QVERIFY2(lines.removeAll("1035 " + root + Dir("bob", "[New Memos]") + "bob-1.KVN" + note) == 1,
                 qPrintable(audit.Out));
        QCOMPARE(lines, expected);
        // The audit reports but changes nothing in the store.
        QCOMPARE(Snapshot(model.Store), before);
        QVERIFY(model.Store.Exists(Dir("alice", "[Sent Memos]") + name + ".KVN"));
    }

    // A share that is not mounted reads as an empty directory; a path that names no directory is no
    // store either. Neither is clean, damaged nor refused: every command says so with one status.
    void aStoreThatIsNotThereIsUnreachable_data() {
        QTest::addColumn<QString>("relative"); // below a temporary directory; "" for the directory itself
        // Each row names a path below the fixture's root. An empty string stands for the root
        // itself.
        QTest::newRow("empty directory") << QString();
        QTest::newRow("no such directory") << QStringLiteral("nowhere");
        QTest::newRow("a file") << QStringLiteral("file.txt");
    }
    void aStoreThatIsNotThereIsUnreachable() {
        QFETCH(QString, relative);
        StoreFixture store;
        store.WriteFile("file.txt", "x");
        // For the empty-directory row, the file is removed so that the root holds nothing.
        if (relative.isEmpty())
            QVERIFY(QFile::remove(store.Root() + "file.txt"));
        const QString path = store.Root() + relative;
        // Every command is run with the same path, and each must give the same status and message.
        for (const QStringList& args :
             {QStringList{"check-store", path}, QStringList{"list", path, "--user", "alice"},
              QStringList{"check", path, "--user", "alice"}, QStringList{"search", path, "--user", "alice", "x"},
              QStringList{"send", path, "--user", "alice", "--to", "bob", "--subject", "s"}}) {
            const CliResult result = RunCli(args, "secret\n");
            // Status 6 differs from a clean store (0), a damaged one (4) and a refusal (3).
            QCOMPARE(result.ExitCode, 6);
            QVERIFY2(result.Err.contains(QStringLiteral("The memo storage directory ") + path) &&
                         result.Err.contains(QStringLiteral("cannot be reached")),
                     qPrintable(result.Err));
            // The window's words ask for another directory; the command line has no one to ask.
            QVERIFY2(!result.Err.contains(QStringLiteral("please enter another")), qPrintable(result.Err));
            QVERIFY(!result.Err.contains(QStringLiteral("tampered")));
        }
        // No command made the missing directory.
        QVERIFY(!QFileInfo::exists(store.Root() + "nowhere"));
    }

    // The window makes a missing default folder again when it starts, and check-store calls such a
    // store clean: the commands make it again too instead of stopping.
    void aMissingDefaultFolderIsMadeAgain() {
        ModelFixture model;
        model.MakeAccount("alice", "Alice Smith");
        model.MakeAccount("bob", "Bob Jones");
        const QString root = model.Store.Root();
        const auto remove = [&](const char* user, const char* folder) {
            QVERIFY(QDir(root + Dir(user, folder)).removeRecursively());
        };
        remove("alice", "[Sent Memos]");
        remove("bob", "[Read Memos]");
        remove("bob", "[Trash]");
        // Missing default folders are not findings for the audit.
        QCOMPARE(RunCli({"check-store", root}).ExitCode, 0);

        const CliResult sent =
            RunCli({"send", root, "--user", "alice", "--to", "bob", "--subject", "Hello"}, "secret\nx");
        QVERIFY2(sent.ExitCode == 0, qPrintable(sent.Err));
        // Sending makes alice's [Sent Memos] again and puts the one copy in it.
        QCOMPARE(model.Store.List(Dir("alice", "[Sent Memos]")).size(), 1);
        const CliResult listed = RunCli({"list", root, "--user", "bob", "--folder", "[Read Memos]"}, "secret\n");
        QVERIFY2(listed.ExitCode == 0, qPrintable(listed.Err));
        QCOMPARE(listed.Out, QString());
        // After bob's listing, both the folder listed and [Trash] exist again.
        QVERIFY(QFileInfo(root + Dir("bob", "[Read Memos]")).isDir());
        QVERIFY(QFileInfo(root + Dir("bob", "[Trash]")).isDir());
        remove("bob", "[Draft Memos]");
        // The search signs in, makes [Draft Memos] again and finds the memo sent above by its
        // subject, "Hello".
        QCOMPARE(RunCli({"search", root, "--user", "bob", "hello"}, "secret\n").ExitCode, 0);
        QVERIFY(QFileInfo(root + Dir("bob", "[Draft Memos]")).isDir());
        // The store is clean again after the commands made the folders.
        QCOMPARE(RunCli({"check-store", root}).ExitCode, 0);
    }

    // Run locally and, by scripts/stress --shares, with the store on a share: on a share the modes
    // shown say nothing of who may change what, so the audit says so instead of judging them.
    void checkStoreSaysWhereModesCannotBeTrusted() {
        ModelFixture model;
        model.MakeAccount("alice", "Alice Smith");
        model.Store.PinClock(QDateTime::currentDateTime());
        const QString account = model.Store.Root() + "KvNtO-alice/UserInfo.KVN";
        // Gives the account file group write permission, the case a local disk judges and a share
        // cannot.
        QFile::setPermissions(account, QFile::permissions(account) | QFileDevice::WriteGroup);
        // The same test expects different output depending on where the store lies, so it runs
        // unchanged both locally and on a share.
        const bool onShare = modFileSystemKind::Classify(model.Store.Root()).IsNetworkOrFuse();

        const CliResult audit = RunCli({"check-store", model.Store.Root()});
        // Warnings alone leave the status at 0.
        QCOMPARE(audit.ExitCode, 0);
        const QString cannotJudge =
            QStringLiteral("warning ") + model.Store.Root() + QStringLiteral(" (the store is on ");
        // On a share, a single warning is given for the whole store, naming the store's root.
        QCOMPARE(audit.Out.count(cannotJudge), onShare ? 1 : 0);
        QCOMPARE(audit.Out.contains(QStringLiteral("cannot judge who may change what here")), onShare);
        // No advice drawn from made-up modes on a share; the real ones are judged on a local disk.
        QCOMPARE(audit.Out.contains(QStringLiteral("tighten with")), !onShare);
        if (onShare)
            QVERIFY2(audit.Out.contains(QStringLiteral("force group, create mask, directory mask")),
                     qPrintable(audit.Out));
        else
            QVERIFY2(audit.Out.contains(QStringLiteral("warning ") + account +
                                        QStringLiteral(" (writable by other members")),
                     qPrintable(audit.Out));
    }
};

// Runs the tests without a GUI application. The class is declared in this .cpp file with Q_OBJECT,
// so the moc output is included below.
QTEST_GUILESS_MAIN(tst_Cli)
#include "tst_cli.moc"
