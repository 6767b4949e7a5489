#include "cli/StoreAudit.h"
#include "model/clsFolder.h"
#include "model/clsMemos.h"
#include "store/FilePublish.h"
#include "store/StoreFiles.h"
#include "support/ModelFixture.h"

#include <QFile>
#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

#include <QTest>

namespace {

const QDateTime kNow(QDate(1999, 9, 23), QTime(14, 3, 5));

QString Name(int i) {
    return QStringLiteral("clerk1-990923-%1").arg(i, 6, 10, QChar('0'));
}

// A memo of clerk1's whose file is exactly iSize bytes long.
QByteArray MemoOfSize(qsizetype iSize) {
    for (qsizetype n = iSize - MemoBytes("clerk1", "", "").size(); n > 0; --n)
        if (const QByteArray bytes = MemoBytes("clerk1", "", QByteArray(n, 'x')); bytes.size() == iSize)
            return bytes;
    return {};
}

clsMemos& Retrieve(clsFolder& folder, bool bChecking, qint32& lNoNewMemos) {
    folder.FoldersMemos().RetrieveMemos(folder.Name(), folder.OrderNo(), bChecking, lNoNewMemos);
    return folder.FoldersMemos();
}

} // namespace

class tst_model_retrieval : public QObject {
    Q_OBJECT
private slots:
    void fiftyRecentContentsAndLargeFilesCount() {
        ModelFixture model;
        clsFolder* folder = model.SetUpCurrentUser().Item(QStringLiteral("[Read Memos]"));
        for (int i = 0; i < 58; ++i)
            PutMemo(model.Store, "clerk1", "KvNtO-[Read Memos]", Name(i), MemoBytes("clerk1", "", "small"), kNow);
        PutMemo(model.Store, "clerk1", "KvNtO-[Read Memos]", Name(4000), MemoOfSize(4000), kNow);
        PutMemo(model.Store, "clerk1", "KvNtO-[Read Memos]", Name(4001), MemoOfSize(4001), kNow);

        qint32 none = 0;
        const clsMemos& memos = Retrieve(*folder, false, none);
        QCOMPARE(memos.Count(), 60);
        QVERIFY(!gbBusy);
        // The collection keeps the enumeration order: the first 50 pass the date test, and the
        // 4001-byte file counts among them without being read.
        for (int i = 1; i <= 60; ++i) {
            clsMemo* memo = memos.Item(i);
            const bool unread = i > 50 || memo->FileName() == Name(4001);
            QCOMPARE(memo->NeedDecode(), unread);
            if (!unread)
                QVERIFY(!memo->Content().isEmpty());
        }
        QCOMPARE(memos.Item(Name(4001))->Content().size(), 4001 - MemoBytes("clerk1", "", "").size() - 3);
    }

    void ageLimitsCountCalendarDays_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QDateTime>("written");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("read");
        const QDate today(1999, 9, 23);
        const QTime noon(12, 0);
        QTest::newRow("[New Memos] 7 days") << "[New Memos]" << QDateTime(today.addDays(-7), noon) << kNow << true;
        QTest::newRow("[Read Memos] 8 days") << "[Read Memos]" << QDateTime(today.addDays(-8), noon) << kNow << false;
        QTest::newRow("[Sent Memos] 8 days") << "[Sent Memos]" << QDateTime(today.addDays(-8), noon) << kNow << false;
        QTest::newRow("[Draft Memos] 8 days") << "[Draft Memos]" << QDateTime(today.addDays(-8), noon) << kNow << true;
        QTest::newRow("[Draft Memos] 29 days")
            << "[Draft Memos]" << QDateTime(today.addDays(-29), noon) << kNow << false;
        QTest::newRow("own folder 8 days") << "Projects" << QDateTime(today.addDays(-8), noon) << kNow << true;
        QTest::newRow("own folder 28 days") << "Projects" << QDateTime(today.addDays(-28), noon) << kNow << true;
        QTest::newRow("own folder 29 days") << "Projects" << QDateTime(today.addDays(-29), noon) << kNow << false;
        QTest::newRow("[Trash] today") << "[Trash]" << kNow << kNow << false;
        QTest::newRow("late yesterday, just after midnight")
            << "[New Memos]" << QDateTime(today.addDays(-1), QTime(23, 55)) << QDateTime(today, QTime(0, 5)) << true;
        QTest::newRow("8 calendar days within 7 times 24 hours")
            << "[New Memos]" << QDateTime(today.addDays(-8), QTime(23, 59)) << QDateTime(today, QTime(0, 1)) << false;
        QTest::newRow("7 calendar days beyond 7 times 24 hours")
            << "[New Memos]" << QDateTime(today.addDays(-7), QTime(0, 1)) << QDateTime(today, QTime(23, 59)) << true;
    }
    void ageLimitsCountCalendarDays() {
        QFETCH(QString, folder);
        QFETCH(QDateTime, written);
        QFETCH(QDateTime, now);
        QFETCH(bool, read);
        ModelFixture model;
        model.Store.MakeDir(QStringLiteral("KvNtO-clerk1/KvNtO-1-Projects"));
        clsFolder* f = model.SetUpCurrentUser().Item(folder);
        const QString directory = f->OrderNo() ? QStringLiteral("KvNtO-1-Projects") : "KvNtO-" + folder;
        PutMemo(model.Store, "clerk1", directory, Name(1), MemoBytes("clerk1", "", "the text"), written);
        model.Store.PinClock(now);

        qint32 none = 0;
        clsMemo* memo = Retrieve(*f, false, none).Item(1);
        QCOMPARE(memo->NeedDecode(), !read);
        QCOMPARE(memo->Content(), QStringLiteral("the text"));
    }

    void memoMustBeToOrFromTheCurrentUser_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<long>("error");
        QTest::newRow("to the user in other letter case") << MemoBytes("zed", "3,bob,6,CLERK1,") << -1L;
        QTest::newRow("from the user in other letter case") << MemoBytes("Clerk1", "3,bob,") << -1L;
        QTest::newRow("neither from nor to the user") << MemoBytes("zed", "5,alice,") << 1030L;
        QTest::newRow("the user's entry inside another ID") << MemoBytes("zed", "11,x6,clerk1,y,") << 1030L;
        QTest::newRow("sender is not a plain name") << MemoBytes("../clerk1", "6,clerk1,") << 1010L;
        QTest::newRow("sender is empty") << MemoBytes("", "6,clerk1,") << 1010L;
        QTest::newRow("recipient is not a plain name") << MemoBytes("clerk1", "3,a/b,") << 1010L;
        QTest::newRow("recipients list is damaged") << MemoBytes("clerk1", "clerk1") << 1010L;
        QTest::newRow("flag is not a Boolean") << MemoBytes("clerk1", "", "text", "Yes") << 1010L;
        QTest::newRow("parameter missing") << ParameterFileBytes({{"From", "clerk1"}, {"Content", "x"}}) << 1010L;
    }
    void memoMustBeToOrFromTheCurrentUser() {
        QFETCH(QByteArray, bytes);
        QFETCH(long, error);
        ModelFixture model;
        // Long after the file was written: a missing parameter is no writer at work.
        model.Store.PinClock(QDateTime::currentDateTime().addSecs(120));
        clsFolder* folder = model.SetUpCurrentUser().Item(QStringLiteral("[New Memos]"));
        PutMemo(model.Store, "clerk1", "KvNtO-[New Memos]", Name(1), bytes, kNow);
        qint32 none = 0;
        const FatalError fatal = CatchFatal([&] { Retrieve(*folder, false, none); });
        QCOMPARE(fatal.Number, error);
        if (error == -1)
            return;
        const QString path = model.Store.Root() + "KvNtO-clerk1/KvNtO-[New Memos]/" + Name(1) + ".KVN";
        QVERIFY(fatal.Message.contains(path));
        // Left in place: reading the folder again ends the same way until the file is removed.
        QVERIFY(QFile::exists(path));
    }

    void checkingAppendsOnlyNewCompleteFiles() {
        ModelFixture model;
        clsFolder* folder = model.SetUpCurrentUser().Item(QStringLiteral("[New Memos]"));
        PutMemo(model.Store, "clerk1", "KvNtO-[New Memos]", Name(1), MemoBytes("clerk1", ""), kNow);
        qint32 count = 0;
        Retrieve(*folder, false, count);
        QCOMPARE(count, 0);

        // Two new memos arrive, and a third whose writer is still at work.
        PutMemo(model.Store, "clerk1", "KvNtO-[New Memos]", Name(2), MemoBytes("clerk1", ""), kNow);
        PutMemo(model.Store, "clerk1", "KvNtO-[New Memos]", Name(3), MemoBytes("clerk1", ""), kNow);
        const QByteArray whole = MemoBytes("clerk1", "", "in progress");
        PutMemo(model.Store, "clerk1", "KvNtO-[New Memos]", Name(4), whole.left(whole.size() / 2), kNow);
        PutMemo(model.Store, "clerk1", "KvNtO-[New Memos]", Name(5), QByteArray(), kNow);
        const clsMemos& memos = Retrieve(*folder, true, count);
        QCOMPARE(count, 2);
        QCOMPARE(memos.Count(), 3);
        QCOMPARE(memos.Item(1)->FileName(), Name(1));
        QCOMPARE(QSet<QString>({memos.Item(2)->FileName(), memos.Item(3)->FileName()}),
                 QSet<QString>({Name(2), Name(3)}));
        QVERIFY(!gbBusy);

        count = 0;
        Retrieve(*folder, true, count);
        QCOMPARE(count, 0);

        // Once written whole it is picked up by the next look.
        PutMemo(model.Store, "clerk1", "KvNtO-[New Memos]", Name(4), whole, kNow);
        Retrieve(*folder, true, count);
        QCOMPARE(count, 1);
        QCOMPARE(memos.Item(4)->FileName(), Name(4));
        QCOMPARE(memos.Item(4)->Content(), QStringLiteral("in progress"));
    }

    // A damaged file stops the read part-way; the program must not stay busy for the timers.
    void aStopInTheMiddleOfAReadLeavesTheProgramNotBusy() {
        ModelFixture model;
        clsFolder* folder = model.SetUpCurrentUser().Item(QStringLiteral("[Read Memos]"));
        for (int i = 0; i < 5; ++i)
            PutMemo(model.Store, "clerk1", "KvNtO-[Read Memos]", Name(i), MemoBytes("clerk1", ""), kNow);
        PutMemo(model.Store, "clerk1", "KvNtO-[Read Memos]", Name(9), "damaged\r\n", kNow);
        qint32 none = 0;
        QCOMPARE(CatchFatal([&] { Retrieve(*folder, false, none); }).Number, 1010L);
        QVERIFY(!gbBusy);
    }

    // The files of a large folder are read side by side: wherever the bad files lie, and whichever a
    // worker meets first, the stop is the one for the first bad file in listing order, every time.
    void aLargeFolderStopsAtTheFirstBadFileInListingOrder_data() {
        QTest::addColumn<QList<int>>("positions"); // in listing order
        QTest::addColumn<QList<QByteArray>>("files");
        QTest::addColumn<long>("error");
        const QByteArray damaged("damaged\r\n");
        const QByteArray foreign = MemoBytes("zed", "5,alice,");
        const QByteArray cut = MemoBytes("clerk1", "", "a text").chopped(4);
        QTest::newRow("damaged files, the first near the end")
            << QList<int>{1990, 1995, 1999} << QList<QByteArray>{damaged, damaged, damaged} << 1010L;
        QTest::newRow("the first bad file before the others are read")
            << QList<int>{1700, 3, 1200} << QList<QByteArray>{damaged, foreign, cut} << 1030L;
        QTest::newRow("a cut file before a foreign one")
            << QList<int>{900, 901, 450} << QList<QByteArray>{foreign, foreign, cut} << 1010L;
        QTest::newRow("an empty file among damaged ones")
            << QList<int>{1500, 600, 601} << QList<QByteArray>{damaged, QByteArray(), damaged} << 1035L;
    }
    void aLargeFolderStopsAtTheFirstBadFileInListingOrder() {
        QFETCH(QList<int>, positions);
        QFETCH(QList<QByteArray>, files);
        QFETCH(long, error);
        ModelFixture model;
        // Long after the files were written: no file is left for a writer at work.
        model.Store.PinClock(QDateTime::currentDateTime().addSecs(120));
        clsFolder* folder = model.SetUpCurrentUser().Item(QStringLiteral("[Read Memos]"));
        const QString directory = model.Store.Root() + "KvNtO-clerk1/KvNtO-[Read Memos]/";
        const QByteArray good = MemoBytes("clerk1", "", "a text");
        for (int i = 0; i < 2000; ++i)
            PutMemo(model.Store, "clerk1", "KvNtO-[Read Memos]", Name(i), good, kNow);
        std::vector<modStoreFiles::DirEntry> entries;
        QCOMPARE(modStoreFiles::ReadDirectory(directory, entries), 0);
        QCOMPARE(entries.size(), size_t(2000));
        auto fileAt = [&](int position) { return entries[size_t(position)].Name; };
        const int first = int(std::min_element(positions.begin(), positions.end()) - positions.begin());

        for (int round = 0; round < 5; ++round) {
            for (qsizetype i = 0; i < positions.size(); ++i) {
                QFile file(directory + fileAt(positions[i]));
                QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                file.write(files[i]);
            }
            folder->FoldersMemos().Clear();
            qint32 none = 0;
            const FatalError fatal = CatchFatal([&] { Retrieve(*folder, false, none); });
            QCOMPARE(fatal.Number, error);
            QVERIFY(!gbBusy);
            if (error == 1035) {
                // Only the empty file met first is removed; the bad files after it stay as they are.
                for (qsizetype i = 0; i < positions.size(); ++i)
                    QCOMPARE(QFile::exists(directory + fileAt(positions[i])), i != first);
            } else {
                QVERIFY2(fatal.Message.contains(directory + fileAt(positions[first])), qPrintable(fatal.Message));
            }
            // The memos before the stop were taken in listing order.
            const clsMemos& memos = folder->FoldersMemos();
            QCOMPARE(memos.Count(), positions[first]);
            for (int i = 1; i <= memos.Count(); ++i)
                QCOMPARE(memos.Item(i)->FileName() + ".KVN", fileAt(i - 1));
        }
    }

    // A share answers a memo that another machine is moving, or holds open, with an I/O error, at
    // times for longer than the reader tries. Still there, the memo is left for the next look (its
    // content, asked for, is "in use"); moved meanwhile, it is passed over. Never a stop.
    void aMemoTheShareKeepsRefusingIsLeftForTheNextLook_data() {
        QTest::addColumn<bool>("moved");
        QTest::newRow("held by another machine") << false;
        QTest::newRow("moved by another machine") << true;
    }
    void aMemoTheShareKeepsRefusingIsLeftForTheNextLook() {
        QFETCH(bool, moved);
        ModelFixture model;
        clsFolder* folder = model.SetUpCurrentUser().Item(QStringLiteral("[Read Memos]"));
        for (int i = 0; i < 4; ++i)
            PutMemo(model.Store, "clerk1", "KvNtO-[Read Memos]", Name(i), MemoBytes("clerk1", "", "text"), kNow);
        PutMemo(model.Store, "clerk1", "KvNtO-[Read Memos]", Name(4001), MemoOfSize(4001), kNow);
        static QByteArray refused;
        static bool movedAway;
        refused = (Name(2) + ".KVN").toUtf8();
        movedAway = moved;
        struct Share {
            Share() {
                modPublish::Calls().PauseBeforeRetry = [] {};
                modPublish::Calls().OpenToRead = [](int d, const char* n, int& fd) {
                    if (refused != n) {
                        fd = ::openat(d, n, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
                        return fd < 0 ? errno : 0;
                    }
                    if (movedAway)
                        ::unlinkat(d, n, 0);
                    return EIO;
                };
            }
            ~Share() { modPublish::ResetCalls(); }
        } share;

        qint32 none = 0;
        const clsMemos& memos = Retrieve(*folder, false, none);
        QCOMPARE(memos.Count(), 4);
        QVERIFY(!memos.Item(Name(2)));
        QVERIFY(!gbBusy);
        // The store audit finds nothing wrong with it, and says that it could not look at it.
        std::vector<StoreFinding> warnings;
        const std::vector<StoreFinding> findings = modStoreAudit::AuditStore(model.Store.Root(), &warnings);
        const auto aboutIt = [&](const StoreFinding& f) { return f.Path.endsWith(Name(2) + ".KVN"); };
        QVERIFY(std::none_of(findings.begin(), findings.end(), aboutIt));
        QCOMPARE(std::count_if(warnings.begin(), warnings.end(), aboutIt), moved ? 0 : 1);

        // A memo whose content waits is refused when it is opened: the user is told, and it is read
        // once the other machine lets go of it.
        clsMemo* large = memos.Item(Name(4001));
        QVERIFY(large->NeedDecode());
        refused = (Name(4001) + ".KVN").toUtf8();
        movedAway = false;
        QVERIFY(large->Content().isEmpty());
        QCOMPARE(model.Ui->InfoMessages.size(), 1);
        QVERIFY(model.Ui->InfoMessages.last().contains(QStringLiteral("in use on another machine")));
        refused.clear();
        QCOMPARE(large->Content().size(), 4001 - MemoBytes("clerk1", "", "").size() - 3);

        // Let go of, the held memo comes with the next look.
        folder->FoldersMemos().Clear();
        Retrieve(*folder, false, none);
        QCOMPARE(memos.Count(), moved ? 4 : 5);
    }

    // Past the fiftieth recent memo a memo's content waits until it is opened, so damage in its
    // last part does not stop the listing, as reading the files one after another showed; the
    // files after it are read all the same.
    void damageInAContentThatWaitsDoesNotStopTheListing() {
        ModelFixture model;
        model.Store.PinClock(kNow.addSecs(120));
        clsFolder* folder = model.SetUpCurrentUser().Item(QStringLiteral("[Read Memos]"));
        const QString directory = model.Store.Root() + "KvNtO-clerk1/KvNtO-[Read Memos]/";
        for (int i = 0; i < 300; ++i)
            PutMemo(model.Store, "clerk1", "KvNtO-[Read Memos]", Name(i), MemoBytes("clerk1", "", "text"), kNow);
        std::vector<modStoreFiles::DirEntry> entries;
        QCOMPARE(modStoreFiles::ReadDirectory(directory, entries), 0);
        for (const int position : {60, 61, 150, 290}) {
            QFile file(directory + entries[size_t(position)].Name);
            QVERIFY(file.open(QIODevice::Append));
            file.write("damaged\r\n");
        }
        qint32 none = 0;
        const clsMemos& memos = Retrieve(*folder, false, none);
        QCOMPARE(memos.Count(), 300);
        QVERIFY(memos.Item(entries[61].Name.chopped(4))->NeedDecode());
        QVERIFY(!gbBusy);
    }

    void filesBeingWrittenDoNotCountTowardsFifty() {
        ModelFixture model;
        clsFolder* folder = model.SetUpCurrentUser().Item(QStringLiteral("[Read Memos]"));
        const QByteArray whole = MemoBytes("clerk1", "", "text");
        for (int i = 0; i < 50; ++i)
            PutMemo(model.Store, "clerk1", "KvNtO-[Read Memos]", Name(i), whole, kNow);
        for (int i = 100; i < 110; ++i)
            PutMemo(model.Store, "clerk1", "KvNtO-[Read Memos]", Name(i), whole.chopped(3), kNow);
        qint32 none = 0;
        const clsMemos& memos = Retrieve(*folder, false, none);
        QCOMPARE(memos.Count(), 50);
        for (int i = 1; i <= 50; ++i)
            QVERIFY(!memos.Item(i)->NeedDecode());
    }
};

QTEST_GUILESS_MAIN(tst_model_retrieval)
#include "tst_model_retrieval.moc"
