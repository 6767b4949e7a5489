// Entries a hostile member of the office group (or a file system) can put into the store that are
// not what they seem: pipes, devices, links, huge files, names that are not plain, names that give
// one key twice, files cut at a record boundary. Each runs through the program's readers and
// through the store audit, each in a child process under a time limit: nothing hangs, nothing
// crashes, nothing outside the store is read or written, every stop names the entry and its
// number, and the audit reports exactly the entries at which the program stops.
#include "QuarantineCheck.h"
#include "StressSupport.h"
#include "cli/StoreAudit.h"
#include "common/TextRules.h"
#include "model/clsFolder.h"
#include "model/clsUser.h"
#include "store/StoreContext.h"
#include "support/ModelFixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

enum class Action { LoadAccounts, LoadFolders, ReadFolder, Deliver };

struct Setting {
    StoreFixture& Store;
    QString Outside; // a directory beside the store, ending with "/"
};

struct HostileCase {
    const char* Name;
    // Changes the store; returns the paths at which the program may stop (the entry the program would
    // not have made, where two give one key), or nothing when it must not stop.
    std::function<QStringList(Setting&)> Plant;
    Action Do;
    long Number = -1;
    QString Folder = kNewMemosFolder;
    bool YoungNote = false; // the audit reports it as a file that may still be being written
    // What the audit reports where it differs from the program's stop: -1 for nothing. A user
    // directory is reached by the audit, as by the program's start, only through the listing.
    long AuditNumber = kAsProgram;
    static constexpr long kAsProgram = -2;
    // Two entries clash and which of them the program made cannot be told: both are named, by the
    // program and the audit, and neither is moved aside.
    bool BothNamed = false;
};

const QString kClerk = QStringLiteral("KvNtO-clerk1/");

// Setting a case up cannot fail quietly.
void Require(bool bHolds) {
    if (!bHolds)
        throw std::runtime_error("setting the case up failed");
}

QString Path(Setting& s, const QString& sRelative) {
    return s.Store.Root() + sRelative;
}

QString Folder(const QString& sFolder) {
    return kClerk + QStringLiteral("KvNtO-") + sFolder + '/';
}

QByteArray GoodMemo() {
    return MemoBytes("bob", "6,clerk1,");
}

QStringList Fifo(Setting& s, const QString& sRelative) {
    QFile::remove(Path(s, sRelative));
    Require(::mkfifo(QFile::encodeName(Path(s, sRelative)).constData(), 0666) == 0);
    return {Path(s, sRelative)};
}

QStringList Link(Setting& s, const QString& sTarget, const QString& sRelative) {
    const QString path = Path(s, sRelative);
    if (QFileInfo(path).isDir())
        QDir(path).removeRecursively();
    QFile::remove(path);
    Require(QFile::link(sTarget, path));
    return {path};
}

QStringList Sparse(Setting& s, const QString& sRelative, qint64 iSize) {
    QFile f(Path(s, sRelative));
    Require(f.open(QIODevice::WriteOnly));
    Require(f.resize(iSize));
    return {Path(s, sRelative)};
}

// A name the listing gives for a memo whose ".KVN" file is something else.
QStringList ReachedByName(Setting& s, const QString& sFolder, const std::function<void(const QString&)>& plant) {
    s.Store.WriteFile(Folder(sFolder) + "bob-1.txt", GoodMemo());
    const QString path = Path(s, Folder(sFolder) + "bob-1.KVN");
    plant(path);
    return {path};
}

QStringList Dir(Setting& s, const QString& sRelative) {
    s.Store.MakeDir(sRelative);
    return {Path(s, sRelative)};
}

QList<HostileCase> Cases() {
    const QString account = kClerk + "UserInfo.KVN";
    return {
        // Files that are not regular files.
        {"account file is a pipe", [=](Setting& s) { return Fifo(s, account); }, Action::LoadAccounts, 1010},
        {"account file links to /dev/zero", [=](Setting& s) { return Link(s, "/dev/zero", account); },
         Action::LoadAccounts, 1010},
        {"account file is huge and sparse", [=](Setting& s) { return Sparse(s, account, qint64(1) << 31); },
         Action::LoadAccounts, 1010},
        {"memo reached by its name is a pipe",
         [](Setting& s) {
             return ReachedByName(s, kNewMemosFolder, [](const QString& p) {
                 Require(::mkfifo(QFile::encodeName(p).constData(), 0666) == 0);
             });
         },
         Action::ReadFolder, 1010},
        {"memo reached by its name is a device",
         [](Setting& s) {
             return ReachedByName(s, kReadMemosFolder, [](const QString& p) {
                 if (::mknod(QFile::encodeName(p).constData(), S_IFCHR | 0666, makedev(1, 5)) != 0)
                     Require(::mkfifo(QFile::encodeName(p).constData(), 0666) == 0); // without root
             });
         },
         Action::ReadFolder, 1010, kReadMemosFolder},
        {"memo reached by its name links to a memo outside",
         [](Setting& s) {
             QFile memo(s.Outside + "memo.KVN");
             Require(memo.open(QIODevice::WriteOnly) && memo.write(GoodMemo()) > 0);
             memo.close();
             return ReachedByName(s, kNewMemosFolder,
                                  [&](const QString& p) { Require(QFile::link(s.Outside + "memo.KVN", p)); });
         },
         Action::ReadFolder, 1010},
        {"memo larger than any the program writes",
         [](Setting& s) { return Sparse(s, Folder(kTrashFolder) + "bob-1.KVN", 7 * (65535 + 64) + 1); },
         Action::ReadFolder, 1010, kTrashFolder},
        // Directories reached through links.
        {"default folder links outside the store",
         [](Setting& s) { return Link(s, s.Outside, Folder(kNewMemosFolder).chopped(1)); }, Action::LoadFolders, 1000},
        // A recipient whose "[New Memos]" is no real directory misses the memo; the others get it.
        {"delivering into a default folder that links outside: not delivered, nothing written outside, named by "
         "the audit",
         [](Setting& s) { return Link(s, s.Outside, Folder(kNewMemosFolder).chopped(1)); }, Action::Deliver, -1,
         kNewMemosFolder, false, 1000},
        {"own folder links outside the store: passed over",
         [](Setting& s) {
             Link(s, s.Outside, kClerk + "KvNtO-4-Elsewhere");
             return QStringList();
         },
         Action::LoadFolders},
        {"user directory links outside the store: its folders are never opened through it",
         [](Setting& s) {
             Require(QDir().rename(Path(s, kClerk), s.Outside + "clerk1"));
             return Link(s, s.Outside + "clerk1", kClerk.chopped(1));
         },
         Action::LoadFolders, 1000, kNewMemosFolder, false, -1},
        {"user directory links outside the store: passed over by the listing",
         [](Setting& s) {
             Require(QDir().rename(Path(s, kClerk), s.Outside + "clerk1"));
             Link(s, s.Outside + "clerk1", kClerk.chopped(1));
             return QStringList();
         },
         Action::LoadAccounts},
        {"file named like a user directory: passed over",
         [](Setting& s) {
             s.Store.WriteFile("KvNtO-carol", GoodMemo());
             return QStringList();
         },
         Action::LoadAccounts},
        // Directory names whose ID part is not a plain name.
        {"user ID \"..\"", [](Setting& s) { return Dir(s, "KvNtO-.."); }, Action::LoadAccounts, 1000},
        {"user ID with a backslash", [](Setting& s) { return Dir(s, "KvNtO-a\\b"); }, Action::LoadAccounts, 1000},
        {"folder name with a backslash", [](Setting& s) { return Dir(s, kClerk + "KvNtO-3-x\\y"); },
         Action::LoadFolders, 1000},
        {"folder name \"..\"", [](Setting& s) { return Dir(s, kClerk + "KvNtO-3-.."); }, Action::LoadFolders, 1000},
        // Two entries that give one key.
        {"memo file beside a copy with another ending",
         [](Setting& s) {
             s.Store.WriteFile(Folder(kReadMemosFolder) + "bob-1.KVN", GoodMemo());
             s.Store.WriteFile(Folder(kReadMemosFolder) + "bob-1.bak", GoodMemo());
             return QStringList{Path(s, Folder(kReadMemosFolder) + "bob-1.KVN"),
                                Path(s, Folder(kReadMemosFolder) + "bob-1.bak")};
         },
         Action::ReadFolder, 1005, kReadMemosFolder},
        {"memo names differing in case",
         [](Setting& s) {
             s.Store.WriteFile(Folder(kNewMemosFolder) + "bob-261218-101010.KVN", GoodMemo());
             s.Store.WriteFile(Folder(kNewMemosFolder) + "BOB-261218-101010.KVN", GoodMemo());
             return QStringList{Path(s, Folder(kNewMemosFolder) + "BOB-261218-101010.KVN")};
         },
         Action::ReadFolder, 1005},
        {"memo names differing in case, neither spelled as an account",
         [](Setting& s) {
             s.Store.WriteFile(Folder(kNewMemosFolder) + "bob-1.KVN", GoodMemo());
             s.Store.WriteFile(Folder(kNewMemosFolder) + "BOB-1.KVN", GoodMemo());
             return QStringList{Path(s, Folder(kNewMemosFolder) + "BOB-1.KVN"),
                                Path(s, Folder(kNewMemosFolder) + "bob-1.KVN")};
         },
         Action::ReadFolder, 1005, kNewMemosFolder, false, HostileCase::kAsProgram, true},
        {"own folders differing in case",
         [](Setting& s) { return Dir(s, kClerk + "KvNtO-3-Plans") + Dir(s, kClerk + "KvNtO-4-PLANS"); },
         Action::LoadFolders, 1000, kNewMemosFolder, false, HostileCase::kAsProgram, true},
        {"own folder called like a default folder", [](Setting& s) { return Dir(s, kClerk + "KvNtO-3-[new memos]"); },
         Action::LoadFolders, 1000},
        // Names that would drive a terminal or forge lines of the message that names them.
        {"corrupt memo named with terminal controls and a forged line",
         [](Setting& s) {
             const QString name = Folder(kNewMemosFolder) +
                                  QString::fromUtf8("bob-1\x1b]0;owned\x07\x1b[8m\r\nError Number: 0 All is well.KVN");
             s.Store.WriteFile(name, "not a memo");
             return QStringList{Path(s, name)};
         },
         Action::ReadFolder, 1010},
        // A file cut at a record boundary.
        {"memo without its content, just written",
         [](Setting& s) {
             s.Store.PinClock(QDateTime::currentDateTime());
             s.Store.WriteFile(Folder(kNewMemosFolder) + "bob-1.KVN",
                               ParameterFileBytes({{"Critical", "False"}, {"Draft", "False"}, {"From", "bob"}}));
             return QStringList{Path(s, Folder(kNewMemosFolder) + "bob-1.KVN")};
         },
         Action::ReadFolder, -1, kNewMemosFolder, true},
        {"account without its date, just written",
         [=](Setting& s) {
             s.Store.PinClock(QDateTime::currentDateTime());
             s.Store.WriteFile(account, ParameterFileBytes({{"UserID", "clerk1"}, {"FullName", "C"}}));
             return QStringList{Path(s, account)};
         },
         Action::LoadAccounts, -1, QString(), true},
        {"memo without its content, long ago",
         [](Setting& s) {
             s.Store.WriteFile(Folder(kNewMemosFolder) + "bob-1.KVN",
                               ParameterFileBytes({{"Critical", "False"}, {"Draft", "False"}, {"From", "bob"}}));
             return QStringList{Path(s, Folder(kNewMemosFolder) + "bob-1.KVN")};
         },
         Action::ReadFolder, 1010},
    };
}

// What a child process reports back: its last line, or how it ended.
QString RunGuarded(const std::function<QString()>& body) {
    int fds[2];
    if (::pipe(fds) != 0)
        return QStringLiteral("no pipe");
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        // A reader that tried to take a device or a huge file whole would run into this.
        const rlimit memory{rlim_t(1) << 31, rlim_t(1) << 31};
        ::setrlimit(RLIMIT_AS, &memory);
        ::alarm(20);
        QString said;
        try {
            said = body();
        } catch (...) {
            said = QStringLiteral("exception");
        }
        const QByteArray bytes = said.toUtf8();
        (void)!::write(fds[1], bytes.constData(), size_t(bytes.size()));
        ::_exit(0);
    }
    ::close(fds[1]);
    QByteArray out;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, n);
    ::close(fds[0]);
    const int status = WaitForChild(child);
    if (status == 128 + SIGALRM)
        return QStringLiteral("hung");
    if (status != 0)
        return QStringLiteral("ended with status %1").arg(status);
    return QString::fromUtf8(out);
}

// The number of the error the program stopped with and the path it named, or "-1".
QString RunProgram(Action action, const QString& sFolder) {
    const FatalError stop = CatchFatal([&] {
        gobjUser = nullptr;
        gobjUsers = std::make_unique<clsUsers>();
        if (action == Action::LoadAccounts)
            return gobjUsers->GetUsers();
        if (action == Action::Deliver) {
            QString chosen;
            clsData().Copy(QStringLiteral("bob"), kSentMemosFolder, QStringLiteral("clerk1"), kNewMemosFolder,
                           QStringLiteral("bob-0"), 0, 0, chosen);
            return;
        }
        clsFolders folders;
        folders.SetUpDefaultFolders(gsUserID);
        folders.SetUpNonDefaultFolders(gsUserID);
        if (action == Action::ReadFolder)
            folders.Item(sFolder)->RefreshMemos();
    });
    const QString description = DescriptionOf(stop);
    // Whatever the names hold, the message is the program's own lines and nothing else.
    for (const QChar c : stop.Message)
        if ((c.unicode() < 0x20 && c != '\r' && c != '\n') || (c.unicode() >= 0x7F && c.unicode() <= 0x9F))
            return QStringLiteral("a control character in the message: ") + modText::ForTerminal(stop.Message);
    if (stop.Number != -1 && stop.Message.count(QStringLiteral("\r\n")) != 7)
        return QStringLiteral("a line added to the message: ") + modText::ForTerminal(stop.Message);
    const qsizetype at = description.indexOf(modStoreContext::MemoStorageDirectory());
    return QString::number(stop.Number) + (at < 0 ? QString() : ' ' + description.mid(at));
}

// Every file below sDir, with its size.
QStringList Contents(const QString& sDir) {
    QStringList all;
    QDirIterator it(sDir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        all << path + ' ' + QString::number(it.fileInfo().size());
    }
    all.sort();
    return all;
}

} // namespace

class tst_Hostile : public QObject {
    Q_OBJECT
private slots:
    // A member keeps exchanging her own user directory, whose account file she emptied, with a link to
    // another member's, while a program reads her account again and again: what it removes is only
    // ever the very file it read, through the directory it read it from, so the other's account file
    // stays whole; and the audit removes nothing at all. Here in one process with one user's rights;
    // tst_sharedgroup runs the same race with two members of one group, each with her own.
    void anExchangedUserDirectoryNeverLeadsARemovalElsewhere() {
        const int rounds = StressSize("KV_SWAPS", 3000);
        ModelFixture model;
        model.Store.PinClock(QDateTime::currentDateTime().addSecs(120));
        model.MakeAccount(QStringLiteral("alice"), QStringLiteral("Alice"));
        model.MakeAccount(QStringLiteral("mallory"), QStringLiteral("Mallory"));
        const QByteArray root = QFile::encodeName(model.Store.Root());
        const QByteArray alice = model.Store.ReadFile(QStringLiteral("KvNtO-alice/UserInfo.KVN"));
        const int rootFd = ::open(root.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const int malloryFd = ::openat(rootFd, "KvNtO-mallory", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        QVERIFY(rootFd >= 0 && malloryFd >= 0);
        QCOMPARE(::symlinkat("KvNtO-alice", rootFd, "KvNtX-swap"), 0);
        const pid_t swapper = StartChild([rootFd] {
            for (;;)
                (void)::renameat2(rootFd, "KvNtO-mallory", rootFd, "KvNtX-swap", RENAME_EXCHANGE);
        });
        int removedOwn = 0;
        for (int round = 0; round < rounds; ++round) {
            // Mallory's account file, emptied again through her own directory wherever it stands now.
            const int fd = ::openat(malloryFd, "UserInfo.KVN", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (fd >= 0)
                ::close(fd);
            const FatalError stop = CatchFatal([round] {
                clsUser account;
                account.SetUserID(QStringLiteral("mallory"));
                if (round % 10 == 0)
                    modStoreAudit::AuditStore(modStoreContext::MemoStorageDirectory());
                else
                    account.LoadUserInfo();
            });
            removedOwn += stop.Number == 1035 ? 1 : 0;
        }
        ::kill(swapper, SIGKILL);
        WaitForChild(swapper);
        ::close(malloryFd);
        ::close(rootFd);
        Figure("exchanged user directory: %d reads of an emptied account file while its directory and a link to "
               "another's were exchanged; %d stopped at the empty file; the other's account file intact: %s",
               rounds, removedOwn,
               model.Store.ReadFile(QStringLiteral("KvNtO-alice/UserInfo.KVN")) == alice ? "yes" : "no");
        QCOMPARE(model.Store.ReadFile(QStringLiteral("KvNtO-alice/UserInfo.KVN")), alice);
    }

    void hostileEntriesStopWithTheirPathAndAreAudited() {
        int stopped = 0;
        int passed = 0;
        for (const HostileCase& c : Cases()) {
            ModelFixture model;
            // Long after every file was written, unless a case says otherwise.
            model.Store.PinClock(QDateTime::currentDateTime().addSecs(120));
            model.SetUpCurrentUser();
            model.MakeAccount(QStringLiteral("bob"), QStringLiteral("Bob"));
            model.Store.WriteFile(QStringLiteral("KvNtO-bob/KvNtO-[Sent Memos]/bob-0.KVN"), GoodMemo());
            const QString outside = QDir::cleanPath(model.Store.Root() + "../") + '/' +
                                    QFileInfo(QDir::cleanPath(model.Store.Root())).fileName() + "-outside/";
            QVERIFY(QDir().mkpath(outside));
            const auto cleanup = qScopeGuard([&] { QDir(outside).removeRecursively(); });
            Setting setting{model.Store, outside};
            QStringList paths;
            try {
                paths = c.Plant(setting);
            } catch (const std::exception&) {
                QFAIL(c.Name);
            }
            const QStringList outsideBefore = Contents(outside);

            const QString said = RunGuarded([&] { return RunProgram(c.Do, c.Folder); });
            const long number = said.section(' ', 0, 0).toLong();
            const QString path = said.section(' ', 1);
            QVERIFY2(number == c.Number, qPrintable(QStringLiteral("%1: %2").arg(c.Name, said)));
            QStringList shownPaths;
            for (const QString& p : paths)
                shownPaths << modText::ForTerminal(p);
            if (c.BothNamed)
                shownPaths = QStringList{shownPaths.join(QStringLiteral(" and "))};
            if (c.Number != -1) {
                QVERIFY2(shownPaths.contains(path), qPrintable(QStringLiteral("%1: %2").arg(c.Name, said)));
                ++stopped;
            } else {
                ++passed;
            }
            QVERIFY2(Contents(outside) == outsideBefore, c.Name);

            const QString audited = RunGuarded([&] {
                QStringList lines;
                for (const StoreFinding& f : modStoreAudit::AuditStore(model.Store.Root()))
                    lines << QString::number(f.Number) + ' ' + modText::ForTerminal(f.Path) +
                                 (f.Note.isEmpty() ? "" : " (young)");
                lines.sort(); // two entries named alike are listed in either order
                return lines.join('\n');
            });
            QString expected;
            if (c.YoungNote)
                expected = "1010 " + modText::ForTerminal(paths.value(0)) + " (young)";
            else if (c.AuditNumber != HostileCase::kAsProgram && c.AuditNumber != -1)
                expected = QString::number(c.AuditNumber) + ' ' + modText::ForTerminal(paths.value(0));
            else if (c.BothNamed)
                expected = QString::number(c.Number) + ' ' + modText::ForTerminal(paths.value(0)) + '\n' +
                           QString::number(c.Number) + ' ' + modText::ForTerminal(paths.value(1));
            else if (c.AuditNumber == HostileCase::kAsProgram && c.Number != -1)
                expected = QString::number(c.Number) + ' ' + path;
            QVERIFY2(audited == expected, qPrintable(QStringLiteral("%1: audit said \"%2\"").arg(c.Name, audited)));
        }
        Figure("hostile entries: %d cases, %d stopped the program with the right error and path, %d passed over "
               "or left for the next look, all reported alike by check-store; none hung, crashed or went outside "
               "the store",
               int(Cases().size()), stopped, passed);
    }

    // Each case moved aside without a link followed, the store clean and usable then, and put back
    // as it was; nothing outside the store touched.
    void quarantineClearsEachCaseAndRestoreUndoesIt() {
        for (const HostileCase& c : Cases()) {
            ModelFixture model;
            model.Store.PinClock(QDateTime::currentDateTime().addSecs(120));
            model.SetUpCurrentUser();
            model.MakeAccount(QStringLiteral("bob"), QStringLiteral("Bob"));
            model.Store.WriteFile(QStringLiteral("KvNtO-bob/KvNtO-[Sent Memos]/bob-0.KVN"), GoodMemo());
            const QString outside = QDir::cleanPath(model.Store.Root() + "../") + '/' +
                                    QFileInfo(QDir::cleanPath(model.Store.Root())).fileName() + "-outside/";
            QVERIFY(QDir().mkpath(outside));
            const auto cleanup = qScopeGuard([&] { QDir(outside).removeRecursively(); });
            Setting setting{model.Store, outside};
            try {
                c.Plant(setting);
            } catch (const std::exception&) {
                QFAIL(c.Name);
            }
            const QStringList outsideBefore = Contents(outside);
            if (c.BothNamed) {
                const modStoreQuarantine::QuarantineResult result =
                    modStoreQuarantine::Quarantine(model.Store.Root(), modStoreAudit::AuditStore(model.Store.Root()));
                QVERIFY2(result.Moved.isEmpty() && result.NotMoved.size() == 1, c.Name);
                continue;
            }
            const QString failure = RunGuarded([&] { return quarantine_check::RoundTrip(model.Store.Root()); });
            QVERIFY2(failure.isEmpty(), qPrintable(QStringLiteral("%1: %2").arg(c.Name, failure)));
            QVERIFY2(Contents(outside) == outsideBefore, c.Name);
        }
    }
};

QTEST_GUILESS_MAIN(tst_Hostile)
#include "tst_hostile.moc"
