// Two Unix users of one group share a store whose root is group-writable with the set-group-ID bit:
// each delivers to the other and reads the account list, and neither can change the other's
// account file or folders.
// The test binary runs itself as worker processes under two numeric user IDs (setpriv, as root), so
// every step goes through the model with the rights of an ordinary member of the group.

#include "StressSupport.h"
#include "cli/StoreAudit.h"
#include "common/modErrorHandling.h"
#include "model/ModelGlobals.h"
#include "model/PasswordVerifier.h"
#include "model/RecipientsList.h"
#include "model/clsFolder.h"
#include "model/clsFolders.h"
#include "model/clsMemo.h"
#include "model/clsMemos.h"
#include "model/clsUsers.h"
#include "model/modDelivery.h"
#include "startup/StartupGlobals.h"
#include "startup/clsApp.h"
#include "support/FakeUserInterface.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Member {
    QString UserID;
    uid_t Uid;
    gid_t PrimaryGid; // a group of its own, so only the set-group-ID bit gives files the store's group
};

// Numeric IDs that no account of the machine is likely to have; no account is added.
constexpr gid_t kStoreGroup = 64100;
const Member kMembers[] = {{QStringLiteral("ann"), 64101, 64111}, {QStringLiteral("ben"), 64102, 64112}};
constexpr mode_t kStoreMode = S_ISGID | S_IRWXU | S_IRWXG;

// What each entry of a member's own comes out as: the group reads the user directory and the
// account file, delivers into "[New Memos]" (sticky), and has no part in anything else.
mode_t ExpectedMode(const QString& sPath, bool bDirectory) {
    const bool inNewMemos = sPath.contains(QStringLiteral("/KvNtO-[New Memos]/"));
    if (bDirectory && sPath.endsWith(QStringLiteral("/KvNtO-[New Memos]")))
        return S_ISGID | S_ISVTX | S_IRWXU | S_IWGRP | S_IXGRP;
    if (bDirectory)
        return sPath.count(QStringLiteral("/KvNtO-")) == 1 ? S_ISGID | S_IRWXU | S_IRGRP | S_IXGRP : S_ISGID | S_IRWXU;
    if (sPath.endsWith(QStringLiteral("/UserInfo.KVN")) || inNewMemos)
        return S_IRUSR | S_IWUSR | S_IRGRP;
    return S_IRUSR | S_IWUSR;
}

QString Password(const QString& sUserID) {
    return QStringLiteral("pw-") + sUserID;
}

QString FullName(const QString& sUserID) {
    return sUserID.toUpper() + QStringLiteral(" of the office");
}

QString MemoText(const QString& sFrom, const QString& sTo) {
    return QStringLiteral("From %1 to %2\r\nacross the shared store").arg(sFrom, sTo);
}

// ---------------------------------------------------------------------------------------------
// Worker side: "--worker PHASE STORE USERID OTHERUSERID", run under an ordinary user ID.

[[noreturn]] void Fail(const QString& sWhy) {
    std::fprintf(stderr, "%s\n", qPrintable(sWhy));
    std::fflush(stderr);
    std::_Exit(1);
}

void Expect(bool bHolds, const QString& sWhat) {
    if (!bHolds)
        Fail(QStringLiteral("failed: ") + sWhat);
}

// Root can write anywhere, which would make every permission check below meaningless.
void ExpectUnprivileged(const QString& sStore) {
    Expect(geteuid() != 0, QStringLiteral("the worker still runs as root"));
    const QString probe = QFileInfo(QDir::cleanPath(sStore)).path() + QStringLiteral("/root-only-probe");
    const int fd = ::open(QFile::encodeName(probe).constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    Expect(fd < 0 && errno == EACCES, QStringLiteral("the worker could write into a directory only root may write"));
}

void CreateAccount(FakeUserInterface& ui, const QString& sUserID) {
    ui.UserDetailsAnswers.enqueue({false, FullName(sUserID), QString(), Password(sUserID)});
    Expect(gobjUsers->CreateNewUser(sUserID) != nullptr, QStringLiteral("creating the account of ") + sUserID);
}

clsFolders& SignIn(const QString& sUserID, const QString& sOtherUserID) {
    gobjUsers->GetUsers();
    gobjUser = gobjUsers->Item(sUserID);
    Expect(gobjUser && gobjUser->CheckPassword(Password(sUserID)), QStringLiteral("signing in as ") + sUserID);
    Expect(gobjUsers->Item(sOtherUserID) != nullptr, QStringLiteral("finding the account of ") + sOtherUserID);
    clsFolders& folders = gobjUser->UsersFolders();
    folders.SetUpDefaultFolders(sUserID);
    folders.SetUpNonDefaultFolders(sUserID);
    return folders;
}

void Send(const QString& sUserID, const QString& sOtherUserID) {
    clsMemo memo;
    memo.SetFrom(sUserID);
    memo.SetToUsers(modCommon::CreateUserStringFromUserID(sOtherUserID));
    memo.SetSubject(QStringLiteral("Hello ") + sOtherUserID);
    memo.SetContent(MemoText(sUserID, sOtherUserID));
    Expect(modDelivery::SendMemo(memo, {gobjUsers->Item(sOtherUserID)}).FailedFullNames.isEmpty(),
           QStringLiteral("delivering to ") + sOtherUserID);
}

// The one memo of a folder, checked to be the one the other user sent.
clsMemo* OnlyMemo(clsFolders& folders, const QString& sFolderName, const QString& sFrom, const QString& sTo) {
    clsMemos& memos = folders.Item(sFolderName)->RefreshMemos();
    Expect(memos.Count() == 1, sFolderName + QStringLiteral(" holds one memo"));
    clsMemo* memo = memos.Item(1);
    Expect(memo->From().compare(sFrom, Qt::CaseInsensitive) == 0 && memo->Content() == MemoText(sFrom, sTo),
           QStringLiteral("the memo in ") + sFolderName + QStringLiteral(" is the one sent"));
    return memo;
}

void Receive(clsFolders& folders, const QString& sUserID, const QString& sOtherUserID) {
    clsMemo* memo = OnlyMemo(folders, kNewMemosFolder, sOtherUserID, sUserID);
    Expect(!memo->DeleteMemoFile(kNewMemosFolder, 0, kReadMemosFolder, 0).isEmpty(),
           QStringLiteral("moving to [Read Memos]"));
    memo = OnlyMemo(folders, kReadMemosFolder, sOtherUserID, sUserID);
    Expect(!memo->DeleteMemoFile(kReadMemosFolder, 0, QString(), 0).isEmpty(), QStringLiteral("deleting into [Trash]"));
    memo = OnlyMemo(folders, kTrashFolder, sOtherUserID, sUserID);
    Expect(memo->DeleteMemoFile(kTrashFolder, 0, QString(), 0).isEmpty(), QStringLiteral("deleting for good"));
}

// What a member may do to another member's entries with the rights of the group alone: read the
// account file, and nothing that changes or removes anything.
void TryToIntrude(const QString& sStore, const QString& sOtherUserID) {
    const QString other = sStore + QStringLiteral("KvNtO-") + sOtherUserID + '/';
    auto path = [](const QString& s) { return QFile::encodeName(s); };
    const int account = ::open(path(other + QStringLiteral("UserInfo.KVN")).constData(), O_RDONLY);
    Expect(account >= 0, QStringLiteral("reading the other's account file"));
    ::close(account);
    auto refused = [](int iResult) { return iResult != 0 && (errno == EACCES || errno == EPERM); };
    Expect(::open(path(other + QStringLiteral("UserInfo.KVN")).constData(), O_WRONLY) < 0 && errno == EACCES,
           QStringLiteral("the other's account file is not writable"));
    const QString mine = sStore + QStringLiteral("KvNtO-") + gsUserID + QStringLiteral("/UserInfo.KVN");
    Expect(refused(::link(path(mine).constData(), path(other + QStringLiteral("Forged.KVN")).constData())),
           QStringLiteral("nothing can be put into the other's user directory"));
    Expect(refused(::unlink(path(other + QStringLiteral("UserInfo.KVN")).constData())),
           QStringLiteral("the other's account file cannot be removed"));
    Expect(refused(::rename(path(other + QStringLiteral("KvNtO-[New Memos]")).constData(),
                            path(other + QStringLiteral("KvNtO-Aside")).constData())),
           QStringLiteral("the other's \"[New Memos]\" cannot be moved aside"));
    Expect(refused(::mkdir(path(other + QStringLiteral("KvNtO-[Read Memos]/x")).constData(), 0700)),
           QStringLiteral("nothing can be put into the other's \"[Read Memos]\""));
    Expect(::opendir(path(other + QStringLiteral("KvNtO-[Sent Memos]")).constData()) == nullptr,
           QStringLiteral("the other's \"[Sent Memos]\" cannot be listed"));
}

int RunWorker(int argc, char* argv[]) {
    if (argc != 6)
        Fail(QStringLiteral("usage: --worker PHASE STORE USERID OTHERUSERID"));
    const QString phase = QString::fromLocal8Bit(argv[2]);
    const QString store = QString::fromLocal8Bit(argv[3]);
    const QString me = QString::fromLocal8Bit(argv[4]);
    const QString other = QString::fromLocal8Bit(argv[5]);
    modErrorHandling::SetErrorPresenter([](long, const QString&, const QString& sMessage) {
        Fail(QStringLiteral("fatal error: ") + QString(sMessage).replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
    });
    modPassword::SetIterationCountForTests(1000);
    FakeUserInterfaceScope ui;
    gobjApp = std::make_unique<clsApp>();
    gobjApp->SetMemoStorageDirectory(store);
    gsUserID = me;
    gobjUsers = std::make_unique<clsUsers>();

    if (phase == QLatin1String("create")) {
        ExpectUnprivileged(store);
        CreateAccount(*ui, me);
    } else if (phase == QLatin1String("send")) {
        SignIn(me, other);
        Send(me, other);
    } else if (phase == QLatin1String("receive")) {
        Receive(SignIn(me, other), me, other);
    } else if (phase == QLatin1String("intrude")) {
        TryToIntrude(store, other);
    } else if (phase == QLatin1String("audit")) {
        // A member sees no findings, and is told which parts of the other's she could not read.
        std::vector<StoreFinding> warnings;
        const std::vector<StoreFinding> findings = modStoreAudit::AuditStore(store, &warnings);
        Expect(findings.empty(), QStringLiteral("check-store as a member finds nothing"));
        int unreadable = 0;
        for (const StoreFinding& warning : warnings)
            unreadable += warning.Path.contains(QStringLiteral("KvNtO-") + other) &&
                                  warning.Note.contains(QStringLiteral("owner or root sees all"))
                              ? 1
                              : 0;
        Expect(unreadable == 5, QStringLiteral("check-store names the other's five folders as unreadable"));
    } else {
        Fail(QStringLiteral("unknown phase ") + phase);
    }
    std::printf("%s %s: done\n", qPrintable(phase), qPrintable(me));
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Test side, as root.

// The workers run this binary under other user IDs: every directory up to it must let them in.
bool ReachableByOthers(const QString& sPath) {
    struct stat st {};
    if (::stat(QFile::encodeName(sPath).constData(), &st) != 0 || (st.st_mode & (S_IROTH | S_IXOTH)) == 0)
        return false;
    for (QString dir = QFileInfo(sPath).path(); dir != QLatin1String("/"); dir = QFileInfo(dir).path())
        if (::stat(QFile::encodeName(dir).constData(), &st) != 0 || (st.st_mode & S_IXOTH) == 0)
            return false;
    return true;
}

} // namespace

class tst_sharedgroup : public QObject {
    Q_OBJECT

    QString msSetpriv;
    QString msRoot;

    // Runs PHASE in one worker per member at once; both must succeed.
    void RunPhase(const QString& sPhase) {
        QProcess workers[2];
        for (int i = 0; i < 2; ++i) {
            const Member& m = kMembers[i];
            workers[i].start(msSetpriv,
                             {QStringLiteral("--reuid=%1").arg(m.Uid), QStringLiteral("--regid=%1").arg(m.PrimaryGid),
                              QStringLiteral("--groups=%1").arg(kStoreGroup), QStringLiteral("--"),
                              QCoreApplication::applicationFilePath(), QStringLiteral("--worker"), sPhase, msRoot,
                              m.UserID, kMembers[1 - i].UserID});
        }
        bool finished = true;
        for (QProcess& worker : workers)
            finished = worker.waitForFinished(30000) && finished;
        QVERIFY2(finished, qPrintable(sPhase + QStringLiteral(": a worker did not finish")));
        for (QProcess& worker : workers) {
            const QString said = QString::fromLocal8Bit(worker.readAllStandardError());
            QVERIFY2(worker.exitStatus() == QProcess::NormalExit && worker.exitCode() == 0,
                     qPrintable(sPhase + QStringLiteral(": ") + said));
            QVERIFY2(worker.readAllStandardOutput().endsWith(": done\n"),
                     qPrintable(sPhase + QStringLiteral(": ") + said));
        }
    }

private slots:
    void twoMembersShareTheStore() {
        if (geteuid() != 0)
            QSKIP("Needs root: it runs its workers under two other user IDs with setpriv");
        msSetpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (msSetpriv.isEmpty())
            QSKIP("Needs setpriv (util-linux) to run its workers under other user IDs");
        if (!ReachableByOthers(QCoreApplication::applicationFilePath()))
            QSKIP("The test binary is not readable and executable by other users, so its workers cannot run");

        QByteArray base = QFile::encodeName(QDir::tempPath()) + "/kvshared-XXXXXX";
        QVERIFY(::mkdtemp(base.data()));
        const auto cleanup = qScopeGuard([&] { QDir(QFile::decodeName(base)).removeRecursively(); });
        QCOMPARE(::chmod(base.constData(), 0755), 0);
        const QByteArray store = base + "/store";
        QCOMPARE(::mkdir(store.constData(), 0700), 0);
        QCOMPARE(::chown(store.constData(), 0, kStoreGroup), 0);
        QCOMPARE(::chmod(store.constData(), kStoreMode), 0);
        msRoot = QFile::decodeName(store) + '/';

        // Each creates its account, sends to the other, then reads, trashes and deletes what came.
        for (const char* phase : {"create", "send", "receive", "intrude", "audit"}) {
            RunPhase(QLatin1String(phase));
            if (QTest::currentTestFailed())
                return;
        }

        // Every entry belongs to the member whose directory holds it, has the store's group, and
        // carries only the bits its use needs.
        int checked = 0;
        QStringList wrong;
        for (const Member& m : kMembers) {
            const QString userDir = msRoot + QStringLiteral("KvNtO-") + m.UserID;
            QStringList paths{userDir};
            QDirIterator it(userDir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
            while (it.hasNext())
                paths.append(it.next());
            for (const QString& path : paths) {
                struct stat st {};
                QCOMPARE(::lstat(QFile::encodeName(path).constData(), &st), 0);
                ++checked;
                const mode_t expected =
                    S_ISDIR(st.st_mode) || S_ISREG(st.st_mode) ? ExpectedMode(path, S_ISDIR(st.st_mode)) : 0;
                if (st.st_uid != m.Uid || st.st_gid != kStoreGroup || (st.st_mode & 07777) != expected ||
                    expected == 0 || QFileInfo(path).fileName().startsWith('.'))
                    wrong.append(QStringLiteral("%1 (uid %2, gid %3, mode %4)")
                                     .arg(path)
                                     .arg(st.st_uid)
                                     .arg(st.st_gid)
                                     .arg(st.st_mode & 07777, 0, 8));
            }
            QVERIFY(paths.contains(userDir + QStringLiteral("/UserInfo.KVN")));
            // What was received went through [Read Memos] and [Trash] and is gone; the sent copy stays.
            for (const char* folder : {"[New Memos]", "[Read Memos]", "[Trash]", "[Sent Memos]"}) {
                const int expected = QLatin1String(folder) == QLatin1String("[Sent Memos]") ? 1 : 0;
                QCOMPARE(
                    QDir(userDir + QStringLiteral("/KvNtO-") + QLatin1String(folder)).entryList(QDir::Files).size(),
                    expected);
            }
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join('\n')));

        const std::vector<StoreFinding> findings = modStoreAudit::AuditStore(msRoot);
        gobjApp.reset();
        QStringList found;
        for (const StoreFinding& finding : findings)
            found.append(modStoreAudit::FormatFinding(finding));
        QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));

        Figure("shared group: 2 users, 2 memos sent, read, trashed and deleted for good; %d entries checked, %lld with "
               "wrong owner, group or mode; %zu check-store findings",
               checked, static_cast<long long>(wrong.size()), findings.size());
    }
};

int main(int argc, char* argv[]) {
    if (argc >= 2 && std::strcmp(argv[1], "--worker") == 0)
        return RunWorker(argc, argv);
    QCoreApplication app(argc, argv);
    tst_sharedgroup test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sharedgroup.moc"
