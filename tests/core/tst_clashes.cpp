// Entries that the store takes for one another: user directories whose IDs differ in letter case,
// memo files that give one memo name, two own folders of one name. The program, check-store and
// --quarantine judge them by what they are, never by the order in which a directory lists them, so
// each case runs with the listings both ways round.
#include "cli/StoreAudit.h"
#include "cli/StoreQuarantine.h"
#include "common/TextRules.h"
#include "store/StoreFiles.h"
#include "store/clsData.h"
#include "support/ModelFixture.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTest>
#include <algorithm>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString kGenuine = QStringLiteral("ben-261218-101010");

void ListAccounts() {
    clsData users;
    for (QString id = users.GetFirstUserID(); !id.isEmpty(); id = users.GetNextUserID()) {
    }
}

std::vector<StoreFinding> FindingsOf(const QString& sRoot, long lNumber) {
    std::vector<StoreFinding> findings = modStoreAudit::AuditStore(sRoot);
    // The fixture's user directories have no account files, which the audit reports too.
    std::erase_if(findings, [&](const StoreFinding& f) {
        return f.Number != lNumber || f.Path.endsWith(QLatin1String("/UserInfo.KVN"));
    });
    return findings;
}

QStringList PathsOf(const std::vector<StoreFinding>& findings) {
    QStringList paths;
    for (const StoreFinding& f : findings)
        paths << f.Path;
    paths.sort();
    return paths;
}

} // namespace

class tst_Clashes : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { modStoreFiles::SetListingsReversed(false); }

    void memoFilesNamedByWhatTheyAre_data() {
        QTest::addColumn<QString>("planted");
        QTest::addColumn<bool>("reversed");
        for (const bool reversed : {false, true}) {
            const char* order = reversed ? " (listed the other way)" : "";
            QTest::addRow("letter-case forgery%s", order) << kGenuine.toUpper() + ".KVN" << reversed;
            QTest::addRow("stray copy%s", order) << kGenuine + ".bak" << reversed;
            QTest::addRow("extension in small letters%s", order) << kGenuine + ".kvn" << reversed;
        }
    }
    void memoFilesNamedByWhatTheyAre() {
        QFETCH(QString, planted);
        QFETCH(bool, reversed);
        StoreFixture store(QStringLiteral("ann"));
        store.PinClock(QDateTime::currentDateTime().addSecs(120));
        store.MakeUser(QStringLiteral("ann"));
        store.MakeUser(QStringLiteral("ben"));
        const QString folder = QStringLiteral("KvNtO-ann/KvNtO-[New Memos]/");
        store.WriteFile(folder + kGenuine + ".KVN", MemoBytes("ben", "3,ann,", "Genuine"));
        store.WriteFile(folder + planted, MemoBytes("ben", "3,ann,", "Forged"));
        modStoreFiles::SetListingsReversed(reversed);

        const FatalError stop = CatchFatal([] { clsData().GetFirstMemo(QStringLiteral("[New Memos]"), 0); });
        QCOMPARE(stop.Number, 1005L);
        QCOMPARE(DescriptionOf(stop).section(QStringLiteral(": "), -1), store.Root() + folder + planted);

        const std::vector<StoreFinding> findings = FindingsOf(store.Root(), 1005);
        QCOMPARE(PathsOf(findings), QStringList{store.Root() + folder + planted});
        const modStoreQuarantine::QuarantineResult moved = modStoreQuarantine::Quarantine(store.Root(), findings);
        QCOMPARE(moved.Moved, QStringList{store.Root() + folder + planted});
        QVERIFY(store.Exists(folder + kGenuine + ".KVN"));
        QVERIFY(FindingsOf(store.Root(), 1005).empty());
    }

    // Which of two spellings of one user ID is the account's is told by the owner of the directory
    // where the owner's logon name is the user ID; otherwise both are named and neither is moved.
    void userDirectoryTwins_data() {
        QTest::addColumn<bool>("ownerTells");
        QTest::addColumn<bool>("reversed");
        for (const bool reversed : {false, true}) {
            const char* order = reversed ? " (listed the other way)" : "";
            QTest::addRow("owner tells%s", order) << true << reversed;
            QTest::addRow("owner cannot tell%s", order) << false << reversed;
        }
    }
    void userDirectoryTwins() {
        QFETCH(bool, ownerTells);
        QFETCH(bool, reversed);
        // A logon name of the machine that is no store's member: "daemon" has one on every system.
        const passwd* daemon = ::getpwnam("daemon");
        if (ownerTells && (::geteuid() != 0 || !daemon))
            QSKIP("Needs root and a user \"daemon\" to give the genuine directory its owner");
        const QString id = ownerTells ? QStringLiteral("daemon") : QStringLiteral("zed");
        StoreFixture store(id);
        store.PinClock(QDateTime::currentDateTime().addSecs(120));
        store.MakeUser(id);
        store.MakeUser(id.toUpper());
        const QString genuine = store.Root() + QStringLiteral("KvNtO-") + id;
        const QString twin = store.Root() + QStringLiteral("KvNtO-") + id.toUpper();
        if (ownerTells)
            QCOMPARE(::chown(QFile::encodeName(genuine).constData(), daemon->pw_uid, daemon->pw_gid), 0);
        modStoreFiles::SetListingsReversed(reversed);

        const QString named = ownerTells ? twin : twin + QStringLiteral(" and ") + genuine;
        const FatalError stop = CatchFatal(ListAccounts);
        QCOMPARE(stop.Number, 1000L);
        QVERIFY2(DescriptionOf(stop).endsWith(QStringLiteral(": ") + named), qPrintable(DescriptionOf(stop)));

        const std::vector<StoreFinding> findings = FindingsOf(store.Root(), 1000);
        QCOMPARE(PathsOf(findings), ownerTells ? QStringList{twin} : (QStringList{twin, genuine}));
        const modStoreQuarantine::QuarantineResult result = modStoreQuarantine::Quarantine(store.Root(), findings);
        QCOMPARE(result.Moved, ownerTells ? QStringList{twin} : QStringList());
        QVERIFY(QFileInfo(genuine).isDir());
        if (!ownerTells) {
            // Said once, with both paths, their owners and their dates, for a person to decide.
            QCOMPARE(result.NotMoved.size(), size_t(1));
            const QString reason = result.NotMoved[0].Reason;
            QVERIFY2(reason.contains(twin + QStringLiteral(" (owner ")) &&
                         reason.contains(genuine + QStringLiteral(" (owner ")) && reason.contains("modified"),
                     qPrintable(reason));
            QVERIFY(QFileInfo(twin).isDir());
        }
    }

    void twoOwnFoldersOfOneNameAreBothNamed_data() {
        QTest::addColumn<bool>("reversed");
        QTest::newRow("listed one way") << false;
        QTest::newRow("listed the other way") << true;
    }
    void twoOwnFoldersOfOneNameAreBothNamed() {
        QFETCH(bool, reversed);
        StoreFixture store(QStringLiteral("ann"));
        store.MakeUser(QStringLiteral("ann"));
        store.MakeDir(QStringLiteral("KvNtO-ann/KvNtO-3-Work"));
        store.MakeDir(QStringLiteral("KvNtO-ann/KvNtO-5-work"));
        modStoreFiles::SetListingsReversed(reversed);
        const QString dir = store.Root() + QStringLiteral("KvNtO-ann/");
        const FatalError stop = CatchFatal([] {
            qint32 index = 0;
            qint32 orderNo = 0;
            clsData().GetFirstNonDefFolder(QStringLiteral("ann"), index, orderNo);
        });
        QCOMPARE(stop.Number, 1000L);
        QVERIFY2(DescriptionOf(stop).endsWith(dir + "KvNtO-3-Work and " + dir + "KvNtO-5-work"),
                 qPrintable(DescriptionOf(stop)));
        const std::vector<StoreFinding> findings = FindingsOf(store.Root(), 1000);
        QCOMPARE(PathsOf(findings), (QStringList{dir + "KvNtO-3-Work", dir + "KvNtO-5-work"}));
        QVERIFY(modStoreQuarantine::Quarantine(store.Root(), findings).Moved.isEmpty());
    }

    // Two copies of one account: one makes the folder "Work" while the other renames "Home" to
    // "Work", released at one moment, round after round. Exactly one of them wins each time.
    void folderMadeAndRenamedToOneNameAtOnce() {
        StoreFixture store(QStringLiteral("ann"));
        store.MakeUser(QStringLiteral("ann"));
        const QString userDir = store.Root() + QStringLiteral("KvNtO-ann/");
        int twoOfOneName = 0;
        int noneMade = 0;
        constexpr int kRounds = 150;
        for (int round = 0; round < kRounds; ++round) {
            for (const QString& name : QDir(userDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
                if (!clsData::IsDefaultFolderDirectoryName(name))
                    QVERIFY(QDir(userDir + name).removeRecursively());
            store.MakeDir(QStringLiteral("KvNtO-ann/KvNtO-3-Home"));
            int go[2];
            QCOMPARE(::pipe(go), 0);
            pid_t children[2];
            for (int i = 0; i < 2; ++i) {
                children[i] = ::fork();
                if (children[i] == 0) {
                    char c;
                    if (::read(go[0], &c, 1) != 1)
                        ::_exit(3);
                    clsData data;
                    if (i == 0)
                        data.SaveFolder(QStringLiteral("Work"), QStringLiteral("ann"), 5);
                    else
                        data.RenameFolder(QStringLiteral("Home"), QStringLiteral("Work"), QStringLiteral("ann"), 3, 0);
                    ::_exit(0);
                }
            }
            QCOMPARE(::write(go[1], "gg", 2), ssize_t(2));
            ::close(go[0]);
            ::close(go[1]);
            for (const pid_t child : children) {
                int status = 0;
                QCOMPARE(::waitpid(child, &status, 0), child);
                QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0, "a copy of the program stopped");
            }
            int work = 0;
            for (const QString& name : QDir(userDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
                work += name.endsWith(QLatin1String("-Work")) ? 1 : 0;
            twoOfOneName += work > 1 ? 1 : 0;
            noneMade += work == 0 ? 1 : 0;
            QVERIFY2(
                QDir(userDir).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot).filter("kvname").isEmpty(),
                "a name reservation was left behind");
        }
        QCOMPARE(twoOfOneName, 0);
        QCOMPARE(noneMade, 0);
    }

    // A reservation held by another copy keeps this one from making the folder; one left by a copy
    // ended a minute ago does not.
    void folderNameReservation() {
        StoreFixture store(QStringLiteral("ann"));
        store.MakeUser(QStringLiteral("ann"));
        store.MakeDir(QStringLiteral("KvNtO-ann/.kvname-folder-work"));
        store.PinClock(QDateTime::currentDateTime());
        clsData held;
        QVERIFY(!held.SaveFolder(QStringLiteral("Work"), QStringLiteral("ann"), 4));
        QVERIFY(held.Vanished());
        QVERIFY(!store.Exists(QStringLiteral("KvNtO-ann/KvNtO-4-Work")));
        store.PinClock(QDateTime::currentDateTime().addSecs(120));
        clsData left;
        QVERIFY(left.SaveFolder(QStringLiteral("Work"), QStringLiteral("ann"), 4));
        QVERIFY(store.Exists(QStringLiteral("KvNtO-ann/KvNtO-4-Work")));
        QVERIFY(!store.Exists(QStringLiteral("KvNtO-ann/.kvname-folder-work")));
    }

    // A name that is no UTF-8 is moved aside by its bytes; a name that spells the same escape with a
    // real backslash is another file, which stays, and the two are shown apart.
    void namesThatAreNoTextAreMovedByTheirBytes() {
        StoreFixture store(QStringLiteral("ann"));
        store.MakeUser(QStringLiteral("ann"));
        const QByteArray folder = QFile::encodeName(store.Root()) + "KvNtO-ann/KvNtO-[Read Memos]/";
        const QByteArray raw = folder + "ann-\xe9.KVN";
        const QByteArray literal = folder + "ann-\\xe9.KVN";
        for (const QByteArray& path : {raw, literal}) {
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
            QVERIFY(fd >= 0);
            const QByteArray bytes = MemoBytes("ann", "3,ann,");
            QCOMPARE(::write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
            ::close(fd);
        }
        const std::vector<StoreFinding> findings = FindingsOf(store.Root(), 1005);
        QCOMPARE(findings.size(), size_t(1));
        QCOMPARE(findings[0].RawPath, raw);
        const QString shown = modStoreAudit::FormatFinding(findings[0]);
        QVERIFY2(shown.endsWith(QStringLiteral("/ann-\\xe9.KVN")), qPrintable(shown));
        QCOMPARE(modText::ForTerminal(QFile::decodeName(literal)).endsWith(QStringLiteral("/ann-\\\\xe9.KVN")), true);
        const modStoreQuarantine::QuarantineResult result = modStoreQuarantine::Quarantine(store.Root(), findings);
        QCOMPARE(result.Moved.size(), 1);
        QVERIFY(result.NotMoved.empty());
        struct stat st {};
        QVERIFY(::lstat(raw.constData(), &st) != 0);
        QCOMPARE(::lstat(literal.constData(), &st), 0);
        QVERIFY(FindingsOf(store.Root(), 1005).empty());
        // The temporary directory cannot remove a name that is no text.
        const QByteArray moved = QFile::encodeName(modStoreQuarantine::Directory(store.Root()) + '/' + result.Run) +
                                 "/KvNtO-ann/KvNtO-[Read Memos]/ann-\xe9.KVN";
        QCOMPARE(::unlink(moved.constData()), 0);
    }
};

QTEST_GUILESS_MAIN(tst_Clashes)
#include "tst_clashes.moc"
