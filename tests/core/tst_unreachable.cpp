// A store whose share goes away while the program works: every call that meets it is told as out of
// reach, changes nothing more and ends nothing, where a command is ready to hear it; the same calls
// stay fatal where none is.
#include "cli/StoreAudit.h"
#include "common/modErrorHandling.h"
#include "model/clsFolder.h"
#include "model/clsFolders.h"
#include "model/clsMemo.h"
#include "model/clsMemos.h"
#include "store/FilePublish.h"
#include "store/StoreFiles.h"
#include "store/clsData.h"
#include "support/ModelFixture.h"

#include <QDir>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {

const QDateTime kNow(QDate(1999, 9, 23), QTime(14, 3, 5));

QString Name(int i) {
    return QStringLiteral("clerk1-990923-%1").arg(i, 6, 10, QChar('0'));
}

// What a call under a command's scope ended in: out of reach (and with which answer), a fatal error,
// or nothing.
struct Ending {
    bool Unreachable = false;
    int Error = 0;
    long Fatal = -1;
};

Ending Run(const std::function<void()>& call) {
    Ending ending;
    const FatalError fatal = CatchFatal([&] {
        try {
            const modErrorHandling::clsUnreachableScope scope;
            call();
        } catch (const modErrorHandling::clsStoreUnreachable& unreachable) {
            ending.Unreachable = true;
            ending.Error = unreachable.Error;
        }
    });
    ending.Fatal = fatal.Number;
    return ending;
}

struct CallsPlayed {
    ~CallsPlayed() { modPublish::ResetCalls(); }
};

std::atomic<int> gOpens{0};

} // namespace

class tst_Unreachable : public QObject {
    Q_OBJECT
private slots:
    // Whatever a lost share answers, and wherever it is met, it is out of reach under a command's
    // scope; without one the program's stop stands as before.
    void everyStoreCallMeetsTheShareGoneAsOutOfReach_data() {
        QTest::addColumn<QString>("call");
        QTest::addColumn<bool>("emptiedRoot");
        QTest::addColumn<int>("answer"); // what the share answers a file opened, 0 for nothing
        QTest::newRow("save a memo, root reads empty") << "save" << true << 0;
        QTest::newRow("list the folders, root reads empty") << "folders" << true << 0;
        QTest::newRow("read a folder, root reads empty") << "read" << true << 0;
        QTest::newRow("move to the trash, root reads empty") << "delete" << true << 0;
        QTest::newRow("read a folder, FUSE client gone") << "read" << false << int(ENOTCONN);
        QTest::newRow("read a memo's content, I/O error and stat fails") << "content" << false << int(EIO);
    }
    void everyStoreCallMeetsTheShareGoneAsOutOfReach() {
        QFETCH(QString, call);
        QFETCH(bool, emptiedRoot);
        QFETCH(int, answer);
        ModelFixture model;
        clsFolders& folders = model.SetUpCurrentUser();
        clsFolder* folder = folders.Item(QStringLiteral("[Read Memos]"));
        PutMemo(model.Store, "clerk1", "KvNtO-[Read Memos]", Name(1), MemoBytes("clerk1", "", QByteArray(5000, 'x')),
                kNow);
        folder->RefreshMemos();
        QCOMPARE(folder->FoldersMemos().Count(), 1);
        clsMemo* memo = folder->FoldersMemos().Item(1);
        QVERIFY(memo->NeedDecode()); // its content waits until it is opened
        folder->SetNeedRefresh(true);
        const QStringList before = QDir(model.Store.Root() + "KvNtO-clerk1/KvNtO-[Read Memos]").entryList(QDir::Files);

        static int played;
        played = answer;
        CallsPlayed reset;
        modPublish::Calls().PauseBeforeRetry = [] {};
        if (answer != 0) {
            modPublish::Calls().OpenToRead = [](int, const char*, int&) { return played; };
            modPublish::Calls().Exists = [](int, const char*) { return played; };
        }
        std::optional<ShareGoneScope> gone;
        if (emptiedRoot)
            gone.emplace(model.Store);
        auto act = [&] {
            if (call == "save") {
                clsMemo fresh;
                fresh.SetFrom("clerk1");
                fresh.SetSubject("Lunch");
                fresh.SaveMemo("clerk1", QStringLiteral("[Sent Memos]"));
            } else if (call == "folders") {
                clsFolders again;
                again.SetUpNonDefaultFolders("clerk1");
            } else if (call == "read") {
                folder->RefreshMemos();
            } else if (call == "delete") {
                memo->DeleteMemoFile(QStringLiteral("[Read Memos]"), 0, QString(), 0);
            } else {
                (void)memo->Content();
            }
        };
        const Ending ending = Run(act);
        QVERIFY2(ending.Unreachable, qPrintable(QString::number(ending.Fatal)));
        QCOMPARE(ending.Error, answer);
        QCOMPARE(ending.Fatal, -1L);
        // Nothing was told as moved or in use, and a folder read is left for a whole read next time.
        QVERIFY(model.Ui->InfoMessages.isEmpty());
        QVERIFY(folder->NeedRefresh());
        if (call == "read")
            QCOMPARE(folder->FoldersMemos().Count(), 0);

        // Without a command ready to hear it, the program stops as it always did.
        if (call == "read" || call == "save")
            QVERIFY(CatchFatal(act).Number != -1);
        gone.reset();
        modPublish::ResetCalls();
        // Back again, the store is as it was.
        QCOMPARE(QDir(model.Store.Root() + "KvNtO-clerk1/KvNtO-[Read Memos]").entryList(QDir::Files), before);
        QVERIFY(QDir(model.Store.Root() + "KvNtO-clerk1/KvNtO-[Sent Memos]").isEmpty());
    }

    // A share lost in the middle of a folder read answers every file with an I/O error: the read gives
    // up after one file's patience, not after each file's, and keeps nothing of the folder.
    void aShareLostDuringAFolderReadGivesUpOnceAndKeepsNothing() {
        ModelFixture model;
        clsFolder* folder = model.SetUpCurrentUser().Item(QStringLiteral("[Read Memos]"));
        constexpr int kFiles = 6;
        for (int i = 0; i < kFiles; ++i)
            PutMemo(model.Store, "clerk1", "KvNtO-[Read Memos]", Name(i), MemoBytes("clerk1", "", "text"), kNow);
        CallsPlayed reset;
        gOpens = 0;
        // A real pause: patience is counted in time, as a share is waited for.
        modPublish::Calls().PauseBeforeRetry = [] { std::this_thread::sleep_for(std::chrono::milliseconds(100)); };
        modPublish::Calls().OpenToRead = [](int, const char*, int&) {
            ++gOpens;
            return EIO;
        };
        const Ending ending = Run([&] { folder->RefreshMemos(); });
        QVERIFY(ending.Unreachable);
        QCOMPARE(ending.Fatal, -1L);
        // One file waited out (about fifty tries), then each of the others asked once more at most.
        QVERIFY2(gOpens.load() <= 51 + 2 * kFiles, qPrintable(QString::number(gOpens.load())));
        QCOMPARE(folder->FoldersMemos().Count(), 0);
        QVERIFY(folder->NeedRefresh());
        QVERIFY(model.Ui->InfoMessages.isEmpty());

        // Back again, the next look reads the whole folder.
        modPublish::ResetCalls();
        folder->RefreshMemos();
        QCOMPARE(folder->FoldersMemos().Count(), kFiles);
    }

    // A move whose target folder cannot be reached is no failed removal (1015): it is out of reach.
    void aMoveThatCannotReachItsTargetIsNoFailedRemoval() {
        ModelFixture model;
        clsFolder* folder = model.SetUpCurrentUser().Item(QStringLiteral("[Read Memos]"));
        PutMemo(model.Store, "clerk1", "KvNtO-[Read Memos]", Name(1), MemoBytes("clerk1", "", "text"), kNow);
        folder->RefreshMemos();
        CallsPlayed reset;
        modPublish::Calls().RenameNoReplace = [](int, const char*, int, const char*) { return ENOTCONN; };
        const Ending ending = Run(
            [&] { folder->FoldersMemos().Item(1)->DeleteMemoFile(QStringLiteral("[Read Memos]"), 0, QString(), 0); });
        QVERIFY(ending.Unreachable);
        QCOMPARE(ending.Error, int(ENOTCONN));
        QCOMPARE(ending.Fatal, -1L);
        QCOMPARE(model.Store.List("KvNtO-clerk1/KvNtO-[Read Memos]"), QStringList{Name(1) + ".KVN"});
    }

    // A share refuses to rename a folder while this machine holds a file in it open, as the search
    // does while it reads: the program's readers are held back a moment and the rename goes through.
    void aFolderRenameWaitsForTheProgramsOwnReaders() {
        ModelFixture model;
        clsFolders& folders = model.SetUpCurrentUser();
        clsFolder* projects = folders.Add(QStringLiteral("Projects"), folders.GetHighestOrderIndex() + 1, 1);
        QVERIFY(projects->Create("clerk1"));
        const QString dir =
            model.Store.Root() + "KvNtO-clerk1/KvNtO-" + QString::number(projects->OrderNo()) + "-Projects";
        PutMemo(model.Store, "clerk1", QDir(dir).dirName(), Name(1), MemoBytes("clerk1", "", "text"), kNow);
        static QByteArray folderPath;
        folderPath = QFile::encodeName(dir) + '/';
        CallsPlayed reset;
        // As Samba answers: refused while a file below the folder is open in this process.
        modPublish::Calls().RenameNoReplace = [](int f, const char* a, int t, const char* b) {
            for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::Files | QDir::System))
                if (QFile::encodeName(fd.symLinkTarget()).startsWith(folderPath))
                    return EACCES;
            return ::renameat2(f, a, t, b, RENAME_NOREPLACE) == 0 ? 0 : errno;
        };
        // A reader holding the folder's memo open again and again, as the search's workers do.
        modPublish::Calls().OpenToRead = [](int d, const char* n, int& fd) {
            fd = ::openat(d, n, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            return fd < 0 ? errno : 0;
        };
        std::atomic<bool> stop{false};
        std::thread reader([&] {
            clsData data;
            while (!stop) {
                bool decode = true;
                qint32 none = -1;
                data.LoadDataFromFile(Name(1), "clerk1", QStringLiteral("Projects"), projects->OrderNo(), decode, true,
                                      none);
            }
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const FatalError fatal = CatchFatal([&] { QVERIFY(folders.RenameFolder("Projects", "Plans", 0)); });
        stop = true;
        reader.join();
        QCOMPARE(fatal.Number, -1L);
        QVERIFY(model.Ui->InfoMessages.isEmpty());
        QVERIFY(QDir(model.Store.Root() + "KvNtO-clerk1/KvNtO-" + QString::number(projects->OrderNo()) + "-Plans")
                    .exists());
    }

    // What a writer that was ended left is cleared at the next read of the folder, whoever left it,
    // once it has stood untouched for ten minutes; a writer at work keeps its file.
    void leftoversGoAtTheNextRead() {
        ModelFixture model;
        clsFolder* folder = model.SetUpCurrentUser().Item(QStringLiteral("[New Memos]"));
        const QString dir = "KvNtO-clerk1/KvNtO-[New Memos]/";
        model.Store.WriteFile(dir + ".kvtmp-killed", "half a memo");
        model.Store.SetModified(dir + ".kvtmp-killed", kNow.addDays(-3)); // a copy of an old memo
        model.Store.MakeDir(dir + ".kvname-" + Name(1) + ".KVN");
        model.Store.PinClock(QDateTime::currentDateTime().addSecs(5 * 60));
        folder->RefreshMemos();
        QCOMPARE(model.Store.List(dir).size(), 2); // still being written, as far as anyone can tell
        model.Store.PinClock(QDateTime::currentDateTime().addSecs(11 * 60));
        // check-store names them until then.
        std::vector<StoreFinding> warnings;
        (void)modStoreAudit::AuditStore(model.Store.Root(), &warnings);
        QCOMPARE(
            std::count_if(warnings.begin(), warnings.end(),
                          [](const StoreFinding& w) { return w.Note.contains("left by a program that was ended"); }),
            2);
        folder->SetNeedRefresh(true);
        folder->RefreshMemos();
        QVERIFY(model.Store.List(dir).isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_Unreachable)
#include "tst_unreachable.moc"
