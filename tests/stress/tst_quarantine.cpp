// The administrator's way out of a damaged store through kelvanote-cli: what check-store
// --quarantine prints and how it ends, putting a run back, runs that cannot be put back whole, a
// quarantine directory that others could change, and a running copy of the program that meets the
// moved entries.
#include "QuarantineCheck.h"
#include "model/clsMemo.h"
#include "model/clsMemos.h"
#include "support/ModelFixture.h"

#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>
#include <cerrno>

namespace {

struct CliResult {
    int ExitCode = -1;
    QString Out;
    QString Err;
};

// Runs the built kelvanote-cli with these arguments and closes its input at once, so any prompt
// reads end of input instead of waiting. If the run does not end within 30 seconds, it returns the
// default result with ExitCode -1 and empty output. A run that ends abnormally also gives -1, but
// its output is kept.
CliResult Cli(const QStringList& args) {
    QProcess cli;
    cli.start(QStringLiteral(KELVANOTE_CLI), args);
    cli.closeWriteChannel();
    if (!cli.waitForFinished(30000))
        return {};
    return {cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1,
            QString::fromUtf8(cli.readAllStandardOutput()), QString::fromUtf8(cli.readAllStandardError())};
}

// The run named in the restore command that --quarantine prints.
QString RunOf(const CliResult& quarantined) {
    // The capture is the whitespace-free token after --restore. If the line is missing,
    // captured(1) is empty, so the later checks on the run directory fail instead of passing
    // silently.
    const QRegularExpression command(QStringLiteral("To put it back: kelvanote-cli check-store \\S+ --restore (\\S+)"));
    return command.match(quarantined.Out).captured(1);
}

// A memo file, relative to the store root, in clerk1's "[Read Memos]". Two tests write it, with
// different recipient lists.
const QString kMemo = QStringLiteral("KvNtO-clerk1/KvNtO-[Read Memos]/bob-990101-101010.KVN");

} // namespace

class tst_Quarantine : public QObject {
    Q_OBJECT
private slots:
    void quarantineAndRestoreFromTheCommandLine() {
        ModelFixture model;
        model.SetUpCurrentUser();
        model.MakeAccount(QStringLiteral("bob"), QStringLiteral("Bob"));
        const QString root = model.Store.Root();
        // Damage that is not taken for a writer at work, whatever the age of the files.
        model.Store.MakeDir(QStringLiteral("Projects"));
        model.Store.MakeDir(QStringLiteral("KvNtO-clerk1/Old"));
        model.Store.WriteFile(QStringLiteral("Projects/plan.txt"), "plan");
        model.Store.WriteFile(kMemo, MemoBytes("bob", "5,carol,"));
        // The whole tree is hashed before any command runs, so that after the restore the tree can
        // be proved identical, not just similar.
        const QByteArray before = quarantine_check::TreeHash(root);
        // Without --quarantine the check only reports: exit 1 and three lines of output, matching
        // the three entries that --quarantine moves below.
        const CliResult found = Cli({"check-store", root});
        QCOMPARE(found.ExitCode, 1);
        QCOMPARE(found.Out.count(QLatin1Char('\n')), 3);

        const CliResult quarantined = Cli({"check-store", root, "--quarantine"});
        QCOMPARE(quarantined.ExitCode, 0);
        // Each moved entry is printed as root plus its relative path. The root is concatenated
        // directly, so it already ends in a slash.
        for (const QString& path : {QStringLiteral("Projects"), QStringLiteral("KvNtO-clerk1/Old"), kMemo})
            QVERIFY2(quarantined.Out.contains(QStringLiteral("moved ") + root + path + '\n'), qPrintable(path));
        QVERIFY(quarantined.Out.contains(QStringLiteral("The store now:\n")));
        // After moving, the command audits the store again; the output must end with that second
        // audit's verdict.
        QVERIFY(quarantined.Out.endsWith(QStringLiteral("\nclean\n")));
        const QString run = RunOf(quarantined);
        // A run keeps each entry under its relative path inside .kelvanote-quarantine/RUN.
        QVERIFY2(QDir(root + ".kelvanote-quarantine/" + run + "/Projects").exists(), qPrintable(quarantined.Out));
        QVERIFY(!model.Store.Exists(QStringLiteral("Projects")));
        // Only the damaged memo was moved; the folder that held it stays in place.
        QVERIFY(model.Store.Exists(QStringLiteral("KvNtO-clerk1/KvNtO-[Read Memos]")));

        // Clean now, and the quarantine is mentioned; a second run of a clean store moves nothing.
        const CliResult clean = Cli({"check-store", root});
        QCOMPARE(clean.ExitCode, 0);
        // A clean store still names its quarantine and the run inside it, so the administrator
        // learns it exists.
        QVERIFY2(
            clean.Out.startsWith(QStringLiteral("quarantine ") + root + ".kelvanote-quarantine (1 run: " + run + ';'),
            qPrintable(clean.Out));
        const CliResult again = Cli({"check-store", root, "--quarantine"});
        QCOMPARE(again.ExitCode, 0);
        // With nothing moved, no restore hint is printed.
        QVERIFY(!again.Out.contains(QStringLiteral("To put it back")));

        // Exit 2 is expected for each of these: a run that does not exist, a run name that climbs
        // out of the quarantine, --quarantine together with --restore, and --quarantine on another
        // command.
        QCOMPARE(Cli({"check-store", root, "--restore", "no-such-run"}).ExitCode, 2);
        QCOMPARE(Cli({"check-store", root, "--restore", "../KvNtO-clerk1"}).ExitCode, 2);
        QCOMPARE(Cli({"check-store", root, "--quarantine", "--restore", run}).ExitCode, 2);
        QCOMPARE(Cli({"list", root, "--user", "clerk1", "--quarantine"}).ExitCode, 2);
        const CliResult restored = Cli({"check-store", root, "--restore", run});
        QCOMPARE(restored.ExitCode, 0);
        // All three entries go back. The tree then hashes as before, and the quarantine directory
        // is gone once its only run is empty.
        QCOMPARE(restored.Out.count(QStringLiteral("restored ")), 3);
        QCOMPARE(quarantine_check::TreeHash(root), before);
        QVERIFY(!QFileInfo::exists(root + ".kelvanote-quarantine"));
    }

    // What the store holds again stays in the run, named; the rest goes back.
    void restoreKeepsWhatTheStoreHoldsAgain() {
        ModelFixture model;
        model.SetUpCurrentUser();
        const QString root = model.Store.Root();
        model.Store.MakeDir(QStringLiteral("Projects"));
        model.Store.MakeDir(QStringLiteral("KvNtO-clerk1/Old"));
        const CliResult quarantined = Cli({"check-store", root, "--quarantine"});
        QCOMPARE(quarantined.ExitCode, 0);
        const QString run = RunOf(quarantined);
        // A plain file now stands where the quarantined directory "Projects" would return, so
        // restoring it would overwrite the store's own entry.
        model.Store.WriteFile(QStringLiteral("Projects"), "a file now");

        const CliResult restored = Cli({"check-store", root, "--restore", run});
        // Exit 1 means the restore was partial. The entry that clashes stays in the run, while
        // "KvNtO-clerk1/Old" goes back.
        QCOMPARE(restored.ExitCode, 1);
        QVERIFY(restored.Out.contains(QStringLiteral("restored ") + root + "KvNtO-clerk1/Old\n"));
        QVERIFY(restored.Out.contains(QStringLiteral("not restored ") + root + "Projects (the store holds"));
        QCOMPARE(model.Store.ReadFile(QStringLiteral("Projects")), QByteArray("a file now"));
        QVERIFY(QDir(root + ".kelvanote-quarantine/" + run + "/Projects").exists());
        // "KvNtO-clerk1" held only "Old", so nothing of it remains in the run once "Old" is back.
        QVERIFY(!QFileInfo::exists(root + ".kelvanote-quarantine/" + run + "/KvNtO-clerk1"));
    }

    // The quarantine decides what a restore puts into the store: one that others could change, or a
    // link in its place, is not used.
    void quarantineDirectoryOthersCouldChangeIsRefused() {
        ModelFixture model;
        model.SetUpCurrentUser();
        const QString root = model.Store.Root();
        model.Store.MakeDir(QStringLiteral("Projects"));
        const QString quarantine = root + ".kelvanote-quarantine";
        QTemporaryDir elsewhere;
        // The quarantine path is made a link to a directory elsewhere. The command must refuse
        // with exit 4, move nothing, and write nothing through the link.
        QVERIFY(QFile::link(elsewhere.path(), quarantine));
        CliResult refused = Cli({"check-store", root, "--quarantine"});
        QCOMPARE(refused.ExitCode, 4);
        QVERIFY2(refused.Err.contains(QStringLiteral("is not a real directory")), qPrintable(refused.Err));
        QVERIFY(model.Store.Exists(QStringLiteral("Projects")));
        QVERIFY(QDir(elsewhere.path()).isEmpty());

        QVERIFY(QFile::remove(quarantine));
        QVERIFY(QDir().mkdir(quarantine));
        // The mode is owner rwx plus group write and search: a real directory that other members
        // of its group could still change.
        QVERIFY(QFile::setPermissions(quarantine, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                      QFile::WriteGroup | QFile::ExeGroup));
        refused = Cli({"check-store", root, "--quarantine"});
        QCOMPARE(refused.ExitCode, 4);
        QVERIFY2(refused.Err.contains(QStringLiteral("writable by other members")), qPrintable(refused.Err));
        QVERIFY(model.Store.Exists(QStringLiteral("Projects")));
    }

    // Findings that no move can clear are named with the reason, and nothing is left behind for them.
    void findingsThatCannotBeMovedAreNamed() {
        ModelFixture model;
        model.SetUpCurrentUser();
        const QString root = model.Store.Root();
        // Each finding is paired with the opening words of the refusal reason it must get. The
        // paths name an entry that is gone, a system error, a path outside the root, the root
        // itself, and an entry inside the quarantine.
        const struct {
            StoreFinding Finding;
            const char* Reason;
        } cases[] = {
            {{1000, root + "Gone", {}, {}}, "no longer there"},
            {{EIO, root + "KvNtO-clerk1/", {}, {}}, "no damaged entry but a system error"},
            {{1000, root + "../elsewhere", {}, {}}, "not an entry below the memo storage directory"},
            {{1000, root, {}, {}}, "not an entry below the memo storage directory"},
            {{1010, root + ".kelvanote-quarantine/x", {}, {}}, "not an entry below the memo storage directory"},
        };
        for (const auto& c : cases) {
            // Each finding is passed alone to Quarantine. It must be refused, no run named, and no
            // quarantine directory created for it.
            const modStoreQuarantine::QuarantineResult result = modStoreQuarantine::Quarantine(root, {c.Finding});
            QVERIFY2(result.Moved.isEmpty() && result.NotMoved.size() == 1, c.Reason);
            QVERIFY2(result.NotMoved[0].Reason.startsWith(QLatin1String(c.Reason)),
                     qPrintable(result.NotMoved[0].Reason));
            QVERIFY(result.Run.isEmpty());
            QVERIFY(!QFileInfo::exists(root + ".kelvanote-quarantine"));
        }
    }

    // A member may not move another member's entries out of the sticky store root: named, not moved.
    void entriesThisUserMayNotMoveAreNamed() {
        if (::geteuid() != 0)
            QSKIP("Needs root: it runs kelvanote-cli under another user ID with setpriv");
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (setpriv.isEmpty())
            QSKIP("Needs setpriv (util-linux) to run kelvanote-cli under another user ID");
        // A fresh directory with mode 01777 (world-writable and sticky) stands in for a sticky
        // store root. The scope guard removes it however the test ends.
        QByteArray base = QFile::encodeName(QDir::tempPath()) + "/kvquarantine-XXXXXX";
        QVERIFY(::mkdtemp(base.data()));
        const auto cleanup = qScopeGuard([&] { QDir(QFile::decodeName(base)).removeRecursively(); });
        QCOMPARE(::chmod(base.constData(), 01777), 0);
        const QString root = QFile::decodeName(base) + '/';
        QVERIFY(QDir().mkdir(root + "Projects"));

        QProcess cli;
        // The CLI runs as user and group 65534 with no supplementary groups, so it neither owns
        // "Projects" (made by root) nor shares a group with it.
        cli.start(setpriv, {"--reuid=65534", "--regid=65534", "--clear-groups", QStringLiteral(KELVANOTE_CLI),
                            "check-store", root, "--quarantine"});
        QVERIFY(cli.waitForFinished(30000));
        const QString out = QString::fromUtf8(cli.readAllStandardOutput());
        // These exit codes are taken to mean the binary could not be run under that user ID, which
        // is an environment problem rather than a test failure.
        if (cli.exitCode() == 126 || cli.exitCode() == 127)
            QSKIP("kelvanote-cli cannot be run by other users from where it was built");
        QCOMPARE(cli.exitCode(), 1);
        QVERIFY2(out.startsWith(QStringLiteral("not moved ") + root + "Projects (this user may not move it"),
                 qPrintable(out));
        QVERIFY(QDir(root + "Projects").exists());
        QVERIFY(!QFileInfo::exists(root + ".kelvanote-quarantine"));
    }

    // A copy of the program that holds a memo the quarantine moved meets it as moved by another copy.
    void runningCopyMeetsMovedEntriesAsMoved() {
        ModelFixture model;
        // The clock is pinned two minutes ahead, so the audit does not take the hand-changed memo
        // for one still being written.
        model.Store.PinClock(QDateTime::currentDateTime().addSecs(120));
        clsFolders& folders = model.SetUpCurrentUser();
        model.MakeAccount(QStringLiteral("bob"), QStringLiteral("Bob"));
        model.Store.WriteFile(kMemo, MemoBytes("bob", "6,clerk1,"));
        model.Store.WriteFile(QStringLiteral("KvNtO-clerk1/KvNtO-[Read Memos]/bob-990101-101011.KVN"),
                              MemoBytes("bob", "6,clerk1,"));
        // Refreshing the folder loads both memos. The held pointer to the first one outlives the
        // moment its file is moved away.
        clsFolder* read = folders.Item(kReadMemosFolder);
        QCOMPARE(read->RefreshMemos().Count(), 2);
        clsMemo* held = read->RefreshMemos().Item(QStringLiteral("bob-990101-101010"));
        QVERIFY(held);

        // Changed by hand while the program runs; the administrator moves it aside.
        model.Store.WriteFile(kMemo, "\xd3\xa8\r\n");
        const modStoreQuarantine::QuarantineResult moved =
            modStoreQuarantine::Quarantine(model.Store.Root(), modStoreAudit::AuditStore(model.Store.Root()));
        QCOMPARE(moved.Moved, QStringList{model.Store.Root() + kMemo});

        int left = 0;
        // CatchFatal gathers any fatal error the model raises; Number -1 means none was raised.
        const FatalError stop = CatchFatal([&] {
            // The memo is deleted into "[Trash]" although its file is already gone, as the running
            // program would do.
            held->DeleteMemoFile(kReadMemosFolder, 0, QString(), 0);
            // Told to read the folder again, the way the main window's next look does.
            if (read->NeedRefresh()) {
                // The cached memo list is dropped so that RefreshMemos reads the folder from disk
                // again.
                read->SetFoldersMemos(nullptr);
                left = read->RefreshMemos().Count();
            }
        });
        QVERIFY2(stop.Number == -1, qPrintable(stop.Source + ' ' + stop.Message));
        // One notice ending in kMovedByAnotherCopy, one memo left, and an empty "[Trash]": the
        // vanished memo was treated as moved elsewhere, and no copy was made.
        QCOMPARE(model.Ui->InfoMessages.size(), 1);
        QVERIFY(model.Ui->InfoMessages[0].endsWith(kMovedByAnotherCopy));
        QCOMPARE(left, 1);
        QCOMPARE(model.Store.List(QStringLiteral("KvNtO-clerk1/KvNtO-[Trash]")), QStringList());
    }
};

// Builds a main function that runs the tests under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(tst_Quarantine)
#include "tst_quarantine.moc"
