// Publishing a memo file under a free name on the file systems the store may lie on, played through
// the system calls as each kind of share answers them.
#include "cli/StoreAudit.h"
#include "store/FilePublish.h"
#include "store/StoreFiles.h"
#include "support/ModelFixture.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using modPublish::SystemCalls;

int Answer(int iResult) {
    return iResult == 0 ? 0 : errno;
}

int RealLink(int f, const char* a, int t, const char* b) {
    return Answer(::linkat(f, a, t, b, 0));
}

// How many more times a call answers "busy" before it does its work.
int gBusyLeft = 0;

// The refusal patterns met on real file systems and shares.
enum class Share { Local, NoRenameFlags, Smb, SshfsLink, BusyAMoment, BusyForever };

void Play(Share share) {
    modPublish::ResetCalls();
    SystemCalls& calls = modPublish::Calls();
    auto refused = [](int, const char*, int, const char*) { return EINVAL; };
    switch (share) {
    case Share::Local:
        break;
    case Share::NoRenameFlags:
        calls.RenameNoReplace = refused;
        break;
    case Share::Smb:
        calls.RenameNoReplace = refused;
        calls.Link = [](int, const char*, int, const char*) { return EPERM; };
        break;
    case Share::SshfsLink:
        calls.RenameNoReplace = refused;
        // "exists" comes back as "not permitted"
        calls.Link = [](int f, const char* a, int t, const char* b) {
            const int err = RealLink(f, a, t, b);
            return err == EEXIST ? EPERM : err;
        };
        break;
    case Share::BusyAMoment:
    case Share::BusyForever:
        gBusyLeft = share == Share::BusyAMoment ? 2 : 1000;
        calls.RenameNoReplace = [](int f, const char* a, int t, const char* b) {
            if (gBusyLeft-- > 0)
                return EBUSY;
            return Answer(::renameat2(f, a, t, b, RENAME_NOREPLACE));
        };
        break;
    }
}

struct Folder {
    QTemporaryDir Dir;
    int Fd = ::open(QFile::encodeName(Dir.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ~Folder() { ::close(Fd); }
    QStringList All() const {
        return QDir(Dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    void Put(const QString& sName) const {
        QFile file(Dir.filePath(sName));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("memo");
    }
};

int PublishNew(const Folder& folder, const QString& sBase, QString& sChosen) {
    return modStoreFiles::PublishNewFile(folder.Fd, sBase, "memo", QDateTime::currentDateTimeUtc(),
                                         modStoreFiles::Sharing::OwnerOnly, sChosen);
}

} // namespace

class tst_Publish : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { modPublish::ResetCalls(); }

    void eachShareGetsAFreeNameAndLearnsItsWay_data() {
        QTest::addColumn<int>("share");
        QTest::addColumn<QString>("way");
        QTest::addColumn<int>("error");
        QTest::newRow("local disk") << int(Share::Local) << "no-replace rename" << 0;
        QTest::newRow("no-replace rename refused") << int(Share::NoRenameFlags) << "link and unlink" << 0;
        QTest::newRow("rename flags and links refused (SMB)") << int(Share::Smb) << "reserved name and rename" << 0;
        QTest::newRow("a taken name answered with EPERM (sshfs)") << int(Share::SshfsLink) << "link and unlink" << 0;
        QTest::newRow("busy a moment") << int(Share::BusyAMoment) << "no-replace rename" << 0;
        QTest::newRow("busy for good") << int(Share::BusyForever) << "no-replace rename" << int(EBUSY);
    }
    void eachShareGetsAFreeNameAndLearnsItsWay() {
        QFETCH(int, share);
        QFETCH(QString, way);
        QFETCH(int, error);
        Folder folder;
        folder.Put(QStringLiteral("bob-261216-013628.KVN"));
        Play(Share(share));
        QString chosen;
        QCOMPARE(PublishNew(folder, QStringLiteral("bob-261216-013628"), chosen), error);
        QCOMPARE(QString::fromLatin1(modPublish::WayName(modPublish::LearnedWay(folder.Fd))), way);
        QStringList expected{QStringLiteral("bob-261216-013628.KVN")};
        if (error == 0) {
            QCOMPARE(chosen, QStringLiteral("bob-261216-013628~1"));
            expected << QStringLiteral("bob-261216-013628~1.KVN");
            // The next file of that stamp starts where the last free name was found.
            QCOMPARE(PublishNew(folder, QStringLiteral("bob-261216-013628"), chosen), 0);
            QCOMPARE(chosen, QStringLiteral("bob-261216-013628~2"));
            expected << QStringLiteral("bob-261216-013628~2.KVN");
        }
        // Nothing else stays behind: no temporary file, no reservation, no second name.
        QCOMPARE(folder.All(), expected);
    }

    void aReservationHeldByAnotherWriterIsPassedOver() {
        Folder folder;
        QVERIFY(QDir(folder.Dir.path()).mkdir(QStringLiteral(".kvname-ann-261216-090000.KVN")));
        Play(Share::Smb);
        QString chosen;
        QCOMPARE(PublishNew(folder, QStringLiteral("ann-261216-090000"), chosen), 0);
        QCOMPARE(chosen, QStringLiteral("ann-261216-090000~1"));
    }

    // Two copies of the program move one memo at once: the one that finds it gone leaves nothing.
    void aMoveWhoseMemoHasGoneLeavesNothing_data() {
        QTest::addColumn<int>("share");
        QTest::newRow("local disk") << int(Share::Local);
        QTest::newRow("no-replace rename refused") << int(Share::NoRenameFlags);
        QTest::newRow("SMB") << int(Share::Smb);
    }
    void aMoveWhoseMemoHasGoneLeavesNothing() {
        QFETCH(int, share);
        Folder from;
        Folder to;
        from.Put(QStringLiteral("ann-261216-090000.KVN"));
        Play(Share(share));
        QString chosen;
        QCOMPARE(modStoreFiles::MoveFile(from.Fd, QStringLiteral("ann-261216-090000"), to.Fd,
                                         QStringLiteral("ann-261216-090000"), modStoreFiles::Sharing::OwnerOnly,
                                         chosen),
                 0);
        QCOMPARE(to.All(), QStringList{QStringLiteral("ann-261216-090000.KVN")});
        QCOMPARE(modStoreFiles::MoveFile(from.Fd, QStringLiteral("ann-261216-090000"), to.Fd,
                                         QStringLiteral("ann-261216-090000"), modStoreFiles::Sharing::OwnerOnly,
                                         chosen),
                 modPublish::kVanished);
        QCOMPARE(to.All(), QStringList{QStringLiteral("ann-261216-090000.KVN")});
        QVERIFY(from.All().isEmpty());
    }

    // Where the no-replace rename is refused (sshfs), a move is still one step: at no moment does the
    // memo stand under two names, so a program ended in the middle leaves it in one folder; and a copy
    // that loses the race to another leaves nothing.
    void aMoveIsOneStepWhereTheNoReplaceRenameIsRefused_data() {
        QTest::addColumn<int>("share");
        QTest::newRow("no-replace rename refused") << int(Share::NoRenameFlags);
        QTest::newRow("sshfs") << int(Share::SshfsLink);
    }
    void aMoveIsOneStepWhereTheNoReplaceRenameIsRefused() {
        QFETCH(int, share);
        Folder from;
        Folder to;
        from.Put(QStringLiteral("m.KVN"));
        Play(Share(share));
        static const Folder* sides[2];
        static int most;
        sides[0] = &from;
        sides[1] = &to;
        most = 0;
        // After every step, how many names the memo has.
        static auto count = [] {
            int names = 0;
            for (const Folder* side : sides)
                names += int(side->All().filter(QRegularExpression(QStringLiteral("^[^.].*\\.KVN$"))).size());
            most = std::max(most, names);
        };
        static SystemCalls played;
        played = modPublish::Calls();
        modPublish::Calls().Link = [](int f, const char* a, int t, const char* b) {
            const int err = played.Link(f, a, t, b);
            count();
            return err;
        };
        modPublish::Calls().Rename = [](int f, const char* a, int t, const char* b) {
            const int err = played.Rename(f, a, t, b);
            count();
            return err;
        };
        QString chosen;
        QCOMPARE(modStoreFiles::MoveFile(from.Fd, QStringLiteral("m"), to.Fd, QStringLiteral("m"),
                                         modStoreFiles::Sharing::OwnerOnly, chosen),
                 0);
        QCOMPARE(most, 1);
        QCOMPARE(to.All(), QStringList{QStringLiteral("m.KVN")});
        QVERIFY(from.All().isEmpty());
        // The other copy, a moment late, finds the memo gone and leaves nothing.
        QCOMPARE(modStoreFiles::MoveFile(from.Fd, QStringLiteral("m"), to.Fd, QStringLiteral("m"),
                                         modStoreFiles::Sharing::OwnerOnly, chosen),
                 modPublish::kVanished);
        QCOMPARE(to.All(), QStringList{QStringLiteral("m.KVN")});
    }

    // A memo left under two names by a move cut short before (one memo, two folders of its user)
    // is named by check-store; two memos alike in words but not in date are not.
    void checkStoreNamesAMemoStandingUnderTwoNames() {
        ModelFixture model;
        model.SetUpCurrentUser();
        const QDateTime when(QDate(1999, 9, 23), QTime(14, 3, 5));
        PutMemo(model.Store, "clerk1", "KvNtO-[New Memos]", "clerk1-990923-140305", MemoBytes("clerk1", "6,clerk1,"),
                when);
        PutMemo(model.Store, "clerk1", "KvNtO-[Read Memos]", "clerk1-990923-140305", MemoBytes("clerk1", "6,clerk1,"),
                when);
        PutMemo(model.Store, "clerk1", "KvNtO-[Read Memos]", "clerk1-990923-140306", MemoBytes("clerk1", "6,clerk1,"),
                when.addSecs(1));
        std::vector<StoreFinding> warnings;
        QVERIFY(modStoreAudit::AuditStore(model.Store.Root(), &warnings).empty());
        const auto twice = std::count_if(warnings.begin(), warnings.end(), [](const StoreFinding& w) {
            return w.Note.contains(QStringLiteral("the same memo as")) && w.Path.endsWith("140305.KVN");
        });
        QCOMPARE(twice, 1);
        QCOMPARE(std::count_if(warnings.begin(), warnings.end(),
                               [](const StoreFinding& w) { return w.Note.contains(QStringLiteral("the same memo")); }),
                 1);
    }

    // SMB answers some races with an I/O error: what stands on the share afterwards decides.
    void smbAnswersARaceWithAnIoError() {
        Folder folder;
        QVERIFY(QDir(folder.Dir.path()).mkdir(QStringLiteral(".kvname-ann-261216-090000.KVN")));
        Play(Share::Smb);
        modPublish::Calls().MakeDirectory = [](int d, const char* n) {
            return ::mkdirat(d, n, 0700) == 0 ? 0 : errno == EEXIST ? EIO : errno;
        };
        QString chosen;
        QCOMPARE(PublishNew(folder, QStringLiteral("ann-261216-090000"), chosen), 0);
        QCOMPARE(chosen, QStringLiteral("ann-261216-090000~1"));

        // The other copy moved the memo away just before this copy's rename, which the share answers
        // with an I/O error rather than "no such file".
        Folder from;
        Folder to;
        from.Put(QStringLiteral("m.KVN"));
        modPublish::Calls().Rename = [](int f, const char* a, int, const char*) {
            ::unlinkat(f, a, 0);
            return EIO;
        };
        QCOMPARE(modStoreFiles::MoveFile(from.Fd, QStringLiteral("m"), to.Fd, QStringLiteral("m"),
                                         modStoreFiles::Sharing::OwnerOnly, chosen),
                 modPublish::kVanished);
        QVERIFY(to.All().isEmpty());
    }

    // A share that answers a new date with success and keeps the time of the write: the copy says so
    // (the window tells the user once) and check-store warns; a file system that keeps dates is quiet.
    void aShareThatDropsDatesIsNoticed_data() {
        QTest::addColumn<bool>("drops");
        QTest::newRow("keeps dates") << false;
        QTest::newRow("drops dates") << true;
    }
    void aShareThatDropsDatesIsNoticed() {
        QFETCH(bool, drops);
        Folder folder;
        modStoreFiles::SetShareDropsDates(false);
        if (drops)
            modPublish::Calls().SetTimes = [](int, const char*, const timespec*) { return 0; };
        QString chosen;
        QCOMPARE(modStoreFiles::PublishNewFile(folder.Fd, QStringLiteral("ann-011231-235959"), "memo",
                                               QDateTime(QDate(2001, 12, 31), QTime(23, 59, 59), Qt::UTC),
                                               modStoreFiles::Sharing::OwnerOnly, chosen),
                 0);
        QCOMPARE(modStoreFiles::ShareDropsDates(), drops);
        modStoreFiles::SetShareDropsDates(false);
        std::vector<StoreFinding> warnings;
        (void)modStoreAudit::AuditStore(folder.Dir.path() + '/', &warnings);
        const bool warned = std::any_of(warnings.begin(), warnings.end(), [](const StoreFinding& w) {
            return w.Note.contains(QStringLiteral("does not keep the dates"));
        });
        QCOMPARE(warned, drops);
        // The audit's trial file went again.
        QCOMPARE(folder.All(), QStringList{QStringLiteral("ann-011231-235959.KVN")});
    }

    void namesStayWithinTheFileSystemsLimit() {
        Folder folder;
        const long limit = modPublish::NameMax(folder.Fd);
        const QString longID(int(limit) - 14, QLatin1Char('x'));
        const QString base = longID + QStringLiteral("-261216-013628");
        QStringList chosen;
        for (int i = 0; i < 12; ++i) {
            QString name;
            QCOMPARE(PublishNew(folder, base, name), 0);
            QVERIFY(QFile::encodeName(name).size() + 4 <= limit);
            chosen << name + QStringLiteral(".KVN");
        }
        chosen.sort();
        QCOMPARE(folder.All(), chosen);
        // A character of the file system's encoding is never cut in two.
        const QByteArray name = modPublish::MemoFileName(QString(200, QChar(0x00E9)), 3, 255);
        QVERIFY(name.size() <= 255);
        QCOMPARE(QFile::encodeName(QFile::decodeName(name)), name);
    }
};

QTEST_GUILESS_MAIN(tst_Publish)
#include "tst_publish.moc"
