/*
 * Tests clsData's parameter files: how values are written and read back, how malformed, missing,
 * empty or half-written files are judged, when a memo's content is read or deferred, and how memo
 * names stay apart when several are written in one second. Date texts are checked on their own
 * through modDateText. Each slot that touches files builds its own StoreFixture, plants or writes
 * files under it, then loads them through LoadDataFromFile and compares parameters, error numbers,
 * sources and paths, or the directory listings. PinClock fixes the moment against which a file's
 * age is judged, so freshness and deferral cases do not depend on when the test runs.
 */
#include "common/Codepage.h"
#include "store/DateText.h"
#include "store/Scrambler.h"
#include "store/clsData.h"
#include "support/TestSupport.h"

#include <QTest>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Every planted file sits under this account's directory, KvNtO-clerk1.
const QString kUser = QStringLiteral("clerk1");

// Reads a file of clerk1's with every parameter; returns what LoadDataFromFile said.
bool LoadAll(clsData& data, const QString& sFileName, const QString& sFolder = QString(), qint32 lOrderNo = 0) {
    // A count of -1 with mustGetContent true reads every parameter, Content included: the row
    // "deferral off" below shows that such a count stays -1 and the content is decoded.
    bool decode = false;
    qint32 count = -1;
    return data.LoadDataFromFile(sFileName, kUser, sFolder, lOrderNo, decode, true, count);
}

// The character whose scrambled byte is the given one.
QChar ScramblesInto(char byte) {
    // Scrambling the wanted byte gives the plain byte; the code page then turns that byte into the
    // character, so a value built from these stores CR or LF bytes inside its value line.
    const unsigned char plain = modCommon::ScrambleByte(static_cast<unsigned char>(byte));
    return modCodepage::Decode(QByteArray(1, static_cast<char>(plain)))[0];
}

// A memo file of exactly iSize bytes.
QByteArray MemoOfSize(qsizetype iSize) {
    // The other parameters come before Content, so Content is the last record, as in a memo.
    QList<QPair<QByteArray, QByteArray>> params{{"Critical", "False"}, {"From", "clerk1"}, {"To", "6,clerk1,"}};
    // The fixed part holds a Content record with an empty value, whose length line reads "0", one
    // digit.
    const qsizetype fixed = ParameterFileBytes(params).size() + ParameterFileBytes({{"Content", ""}}).size();
    qsizetype content = iSize - fixed;
    // The length line grows with the number of digits of the length.
    content -= QByteArray::number(content).size() - 1;
    // For example, with 105 bytes left after the fixed part, content becomes 105 - (3 - 1) = 103,
    // and the length line "103" is two bytes longer than "0", which makes the file exactly iSize
    // bytes.
    params.append({"Content", QByteArray(content, 'x')});
    return ParameterFileBytes(params);
}

} // namespace

// Slots that share no state: each builds its fixture anew.
class tst_clsData : public QObject {
    Q_OBJECT
private slots:
    void dateTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected");
        const QDateTime morning(QDate(2026, 12, 5), QTime(9, 5, 3));
        QTest::newRow("written form") << "09:05:03 5/Dec/2026" << morning;
        QTest::newRow("one-digit hour, two-digit day")
            << "9:05:03 15/Dec/2026" << QDateTime(QDate(2026, 12, 15), QTime(9, 5, 3));
        // A leading zero on the day is taken too.
        QTest::newRow("month in any case, blanks around") << "  09:05:03 05/dEC/2026 " << morning;
        QTest::newRow("no such month") << "09:05:03 5/Dex/2026" << QDateTime();
        QTest::newRow("no such day") << "09:05:03 31/Feb/2026" << QDateTime();
        QTest::newRow("hour 24") << "24:00:00 5/Dec/2026" << QDateTime();
        QTest::newRow("three-digit hour") << "109:05:03 5/Dec/2026" << QDateTime();
        QTest::newRow("one-digit minute") << "09:5:03 5/Dec/2026" << QDateTime();
        QTest::newRow("two-digit year") << "09:05:03 5/Dec/26" << QDateTime();
        QTest::newRow("something after it") << "09:05:03 5/Dec/2026x" << QDateTime();
        QTest::newRow("cut short") << "09:05:03 5/De" << QDateTime();
        QTest::newRow("empty") << "" << QDateTime();
    }
    void dateTexts() {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        QCOMPARE(modDateText::ParseDateText(text), expected);
        // Each valid row is also written back: the writer uses the two-digit hour and the day
        // without a leading zero, and its text parses to the same moment.
        if (expected.isValid()) {
            const QString written = modDateText::FormatDateText(expected);
            QCOMPARE(modDateText::ParseDateText(written), expected);
            QCOMPARE(written, expected.toString(QStringLiteral("hh:mm:ss d/MMM/yyyy")));
        }
    }

    void valuesRoundTrip_data() {
        QTest::addColumn<QString>("value");
        QTest::newRow("empty") << QString();
        QTest::newRow("three lines") << QStringLiteral("one\r\ntwo\r\nthree");
        // The stored bytes of this value include CR and LF, so the reader must go by the length
        // line, not by line ends.
        QTest::newRow("scrambles into CR and LF")
            << QString(ScramblesInto('\r')) + QStringLiteral("a") + ScramblesInto('\n') + ScramblesInto('\r');
        QString all;
        // Every one of the 256 bytes, through the code page, makes one character.
        for (int b = 0; b < 256; ++b)
            all += modCodepage::Decode(QByteArray(1, char(b)));
        QTest::newRow("every code") << all;
    }
    void valuesRoundTrip() {
        QFETCH(QString, value);
        StoreFixture store;
        clsData writer;
        writer.AddParameter(QStringLiteral("First"), value);
        // A second record after the first shows that the first value's length kept the reader in
        // step.
        writer.AddParameter(QStringLiteral("Second"), QStringLiteral("after"));
        QString name = QStringLiteral("UserInfo");
        writer.SaveDataToFile(name, kUser, QString());
        clsData reader;
        QVERIFY(LoadAll(reader, name));
        QCOMPARE(reader.GetParameter(QStringLiteral("First")), value);
        QCOMPARE(reader.GetParameter(QStringLiteral("Second")), QStringLiteral("after"));
    }

    void fileLayoutIsThreeScrambledLinesPerRecord() {
        StoreFixture store;
        clsData writer;
        writer.AddParameter(QStringLiteral("Draft"), QStringLiteral("False"));
        QString name = QStringLiteral("Plain");
        // With no user and no folder the file lands at the store's root as Plain.KVN.
        writer.SaveDataToFile(name, QString(), QString());
        const QByteArray bytes = store.ReadFile(QStringLiteral("Plain.KVN"));
        // 51 = 23 for "[ParameterName=Draft]" with its CR LF, 21 for "[ParameterLength=5]" with
        // its CR LF, and 7 for "False" with its CR LF.
        QCOMPARE(bytes.size(), 51);
        QCOMPARE(bytes, ParameterFileBytes({{"Draft", "False"}}));
    }

    void malformedFilesAreTampered_data() {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = ParameterFileBytes({{"A", "1"}, {"B", "two"}});
        // A line as the file holds it: its bytes scrambled, its CR LF plain.
        auto line = [](const QByteArray& plain) { return modCommon::EnOrDeCode(plain) + "\r\n"; };
        // Anything after the last record, even one more line end, makes the file damaged.
        QTest::newRow("extra empty line") << good + "\r\n";
        QTest::newRow("last value without line end") << good.chopped(2);
        QTest::newRow("file ends inside a value") << good.chopped(4);
        QTest::newRow("wrong name line") << line("[ParamName=A]") + line("[ParameterLength=1]") + line("1");
        QTest::newRow("empty name") << line("[ParameterName=]") + line("[ParameterLength=1]") + line("1");
        QTest::newRow("name line without bracket")
            << line("[ParameterName=A") + line("[ParameterLength=1]") + line("1");
        QTest::newRow("length not a number") << line("[ParameterName=A]") + line("[ParameterLength=x]") + line("1");
        QTest::newRow("negative length") << line("[ParameterName=A]") + line("[ParameterLength=-1]") + line("1");
        QTest::newRow("empty length") << line("[ParameterName=A]") + line("[ParameterLength=]") + line("1");
        QTest::newRow("length beyond the file") << line("[ParameterName=A]") + line("[ParameterLength=99]") + line("1");
        // A length beyond any integer type is refused too.
        QTest::newRow("huge length") << line("[ParameterName=A]") + line("[ParameterLength=99999999999999999999999]") +
                                            line("1");
        // Unscrambled text has no valid name line.
        QTest::newRow("plain text") << QByteArray("just some text\r\n");
    }
    void malformedFilesAreTampered() {
        QFETCH(QByteArray, bytes);
        StoreFixture store;
        // Past the writer's moment, so a file cut short counts as damaged.
        store.PinClock(QDateTime::currentDateTime().addSecs(120));
        store.MakeUser(kUser);
        store.WriteFile(QStringLiteral("KvNtO-clerk1/UserInfo.KVN"), bytes);
        const FatalError e = CatchFatal([] {
            clsData data;
            LoadAll(data, QStringLiteral("UserInfo"));
        });
        QCOMPARE(e.Number, 1010);
        // The source names the method that raises 1010, and the description ends with the full
        // path of the file.
        QCOMPARE(e.Source, QStringLiteral("clsData:RaiseTamperedFileError Method"));
        QVERIFY(DescriptionOf(e).endsWith(store.Root() + QStringLiteral("KvNtO-clerk1/UserInfo.KVN")));
    }

    void getParameterMatchesExactlyAndTakesTheFirst() {
        StoreFixture store;
        store.MakeUser(kUser);
        store.WriteFile(QStringLiteral("KvNtO-clerk1/UserInfo.KVN"),
                        ParameterFileBytes({{"Name", "first"}, {"Name", "second"}, {"Other", "x"}}));
        clsData data;
        QVERIFY(LoadAll(data, QStringLiteral("UserInfo")));
        QCOMPARE(data.GetParameter(QStringLiteral("Name")), QStringLiteral("first"));
        // The name is matched in its letter case: asking for "name" finds no parameter, and a
        // parameter that is not there counts as a damaged file, named by its path.
        const FatalError e = CatchFatal([&] { data.GetParameter(QStringLiteral("name")); });
        QCOMPARE(e.Number, 1010);
        QVERIFY(DescriptionOf(e).endsWith(QStringLiteral("KvNtO-clerk1/UserInfo.KVN")));
    }

    void missingAndEmptyFiles() {
        StoreFixture store;
        store.MakeUser(kUser);
        // An account made long ago: its missing file is not one still on its way.
        store.PinClock(QDateTime::currentDateTime().addSecs(120));
        const FatalError missing = CatchFatal([] {
            clsData data;
            LoadAll(data, QStringLiteral("UserInfo"));
        });
        QCOMPARE(missing.Number, 1005);
        QCOMPARE(missing.Source, QStringLiteral("clsData:LoadDataFromFile Method"));
        QVERIFY(DescriptionOf(missing).endsWith(store.Root() + QStringLiteral("KvNtO-clerk1/UserInfo.KVN")));

        // A fresh empty file may still be being written: it is left for the next look.
        store.WriteFile(QStringLiteral("KvNtO-clerk1/UserInfo.KVN"), QByteArray());
        // The clock goes back from its earlier pin to the present, so the file just written is
        // fresh.
        store.PinClock(QDateTime::currentDateTime());
        clsData fresh;
        QVERIFY(!LoadAll(fresh, QStringLiteral("UserInfo")));
        QVERIFY(store.Exists(QStringLiteral("KvNtO-clerk1/UserInfo.KVN")));

        // Past that moment it is incomplete for good: deleted and reported.
        store.PinClock(QDateTime::currentDateTime().addSecs(61));
        const FatalError empty = CatchFatal([] {
            clsData data;
            LoadAll(data, QStringLiteral("UserInfo"));
        });
        // 1035 with the file gone, where the file found missing above gave 1005.
        QCOMPARE(empty.Number, 1035);
        QCOMPARE(empty.Source, QStringLiteral("clsData:LoadDataFromFile Method"));
        QVERIFY(!store.Exists(QStringLiteral("KvNtO-clerk1/UserInfo.KVN")));
    }

    void freshFileCutShortIsLeftForTheNextLook() {
        StoreFixture store;
        // The clock is pinned before the file is written, so it counts as fresh; the same cut at
        // two minutes past, in the malformed rows, is 1010.
        store.PinClock(QDateTime::currentDateTime());
        store.MakeUser(kUser);
        store.WriteFile(QStringLiteral("KvNtO-clerk1/KvNtO-[New Memos]/x-1.KVN"),
                        ParameterFileBytes({{"A", "12345"}}).chopped(4));
        clsData data;
        QVERIFY(!LoadAll(data, QStringLiteral("x-1"), QStringLiteral("[New Memos]")));
    }

    void contentDeferral_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<qint32>("orderNo");
        QTest::addColumn<QDateTime>("modified");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint32>("countBefore");
        QTest::addColumn<bool>("mustGetContent");
        QTest::addColumn<bool>("decoded");
        QTest::addColumn<qint32>("countAfter");
        // Now is 00:01 on 10 March, so ages go by calendar days: 00:02 on 3 March is 6 days 23:59
        // back yet 7 days old, while 23:59 on 2 March is just over 7 days back yet 8 days old.
        const QDateTime now(QDate(2026, 3, 10), QTime(0, 1, 0));
        const QString fresh = QStringLiteral("[New Memos]");
        QTest::newRow("new memos, 7 calendar days")
            << fresh << 0 << QDateTime(QDate(2026, 3, 3), QTime(0, 2)) << 500LL << 0 << false << true << 1;
        QTest::newRow("new memos, 8 calendar days just past midnight")
            << fresh << 0 << QDateTime(QDate(2026, 3, 2), QTime(23, 59)) << 500LL << 0 << false << false << 0;
        QTest::newRow("late yesterday is one day old")
            << QStringLiteral("[Read Memos]") << 0 << now.addSecs(-5 * 60) << 500LL << 3 << false << true << 4;
        QTest::newRow("drafts, 8 days") << QStringLiteral("[Draft Memos]") << 0 << now.addDays(-8) << 500LL << 0
                                        << false << true << 1;
        QTest::newRow("own folder, 28 days")
            << QStringLiteral("Projects") << 3 << now.addDays(-28) << 500LL << 0 << false << true << 1;
        QTest::newRow("own folder, 29 days")
            << QStringLiteral("Projects") << 3 << now.addDays(-29) << 500LL << 0 << false << false << 0;
        // In the trash even a memo of today has its content deferred.
        QTest::newRow("trash, today") << QStringLiteral("[Trash]") << 0 << now << 500LL << 0 << false << false << 0;
        // Once 50 memos have been read, a further one is deferred and the count stays.
        QTest::newRow("fifty already passed")
            << QStringLiteral("[Sent Memos]") << 0 << now << 500LL << 50 << false << false << 50;
        QTest::newRow("4000 bytes") << fresh << 0 << now << 4000LL << 0 << false << true << 1;
        // Past 4000 bytes the memo is counted but its content not read.
        QTest::newRow("4001 bytes counts, unread") << fresh << 0 << now << 4001LL << 0 << false << false << 1;
        // mustGetContent reads the content whatever the folder or size, and leaves the count
        // alone.
        QTest::newRow("must get content") << QStringLiteral("[Trash]") << 0 << now << 4001LL << 0 << true << true << 0;
        QTest::newRow("deferral off") << QStringLiteral("[Trash]") << 0 << now << 500LL << -1 << false << true << -1;
    }
    void contentDeferral() {
        QFETCH(QString, folder);
        QFETCH(qint32, orderNo);
        QFETCH(QDateTime, modified);
        QFETCH(qint64, size);
        QFETCH(qint32, countBefore);
        QFETCH(bool, mustGetContent);
        QFETCH(bool, decoded);
        QFETCH(qint32, countAfter);
        StoreFixture store;
        store.PinClock(QDateTime(QDate(2026, 3, 10), QTime(0, 1, 0)));
        // Own folders carry their order number in the directory name, as in KvNtO-3-Projects; the
        // default folders have none.
        const QString dir =
            QStringLiteral("KvNtO-clerk1/KvNtO-") + (orderNo ? QString::number(orderNo) + '-' : "") + folder + '/';
        store.MakeDir(dir);
        const QByteArray bytes = MemoOfSize(size);
        // Checked exactly, so the 4000 and 4001 rows test the size they name.
        QCOMPARE(bytes.size(), size);
        store.WriteFile(dir + QStringLiteral("clerk1-1.KVN"), bytes);
        // The modification time is what the age is taken from.
        store.SetModified(dir + QStringLiteral("clerk1-1.KVN"), modified);

        clsData data;
        // Started at the opposite of the expected answer, so the comparison shows the call set it.
        bool decode = !decoded;
        qint32 count = countBefore;
        QVERIFY(
            data.LoadDataFromFile(QStringLiteral("clerk1-1"), kUser, folder, orderNo, decode, mustGetContent, count));
        QCOMPARE(decode, decoded);
        QCOMPARE(count, countAfter);
        QCOMPARE(data.GetParameter(QStringLiteral("From")), QStringLiteral("clerk1"));
        // The header is read in every case; only Content depends on the deferral.
        QCOMPARE(!data.GetParameter(QStringLiteral("Content")).isEmpty(), decoded);
    }

    void memoNamesInOneSecond() {
        StoreFixture store;
        store.MakeUser(kUser);
        QStringList names;
        for (int i = 0; i < 3; ++i)
            names << store.WriteMemo(kUser, QStringLiteral("[Sent Memos]"), QString::number(i));
        // All three are written in the fixture's one second, 14:03:05 on 23 Sep 1999; the later
        // ones get "~1" and "~2" instead of replacing the first.
        QCOMPARE(names, (QStringList{"clerk1-990923-140305", "clerk1-990923-140305~1", "clerk1-990923-140305~2"}));
        clsData data;
        QVERIFY(LoadAll(data, names[2], QStringLiteral("[Sent Memos]")));
        QCOMPARE(data.GetParameter(QStringLiteral("Content")), QStringLiteral("2"));
        // The file date matches the moment in the name.
        QCOMPARE(data.GetFileDate(), QStringLiteral("14:03:05 23/Sep/1999"));
        // Only the published files: no half-written leftovers.
        QCOMPARE(store.List(QStringLiteral("KvNtO-clerk1/KvNtO-[Sent Memos]")).size(), 3);
    }

    void accountFileIsReplacedWhole() {
        StoreFixture store;
        for (const char* name : {"first", "second"}) {
            clsData writer;
            writer.AddParameter(QStringLiteral("FullName"), QLatin1String(name));
            QString file = QStringLiteral("UserInfo");
            // A second save of one name still returns a date.
            const QString date = writer.SaveDataToFile(file, kUser, QString());
            QVERIFY(!date.isEmpty());
        }
        // The second save replaced the first file, with no copy or leftover beside it.
        QCOMPARE(store.List(QStringLiteral("KvNtO-clerk1")), QStringList{"UserInfo.KVN"});
        clsData reader;
        QVERIFY(LoadAll(reader, QStringLiteral("UserInfo")));
        QCOMPARE(reader.GetParameter(QStringLiteral("FullName")), QStringLiteral("second"));
    }

    void textOutsideTheCodePageIsRefused() {
        StoreFixture store;
        store.MakeUser(kUser);
        const FatalError e = CatchFatal([] {
            clsData writer;
            writer.AddParameter(QStringLiteral("Content"), QStringLiteral("\u4e2d"));
            QString name;
            writer.SaveDataToFile(name, kUser, QStringLiteral("[Sent Memos]"));
        });
        // The error number is the system's EILSEQ, and the refused memo leaves no file in the
        // folder.
        QCOMPARE(e.Number, long(EILSEQ));
        QCOMPARE(e.Source, QStringLiteral("clsData:SaveDataToFile Method"));
        QVERIFY(store.List(QStringLiteral("KvNtO-clerk1/KvNtO-[Sent Memos]")).isEmpty());
    }

    void parallelWritersInOneSecondKeepEveryMemo() {
        StoreFixture store;
        store.MakeUser(kUser);
        constexpr int kWriters = 2;
        constexpr int kMemos = 150;
        std::vector<pid_t> children;
        for (int w = 0; w < kWriters; ++w) {
            const pid_t child = fork();
            if (child == 0) {
                // A throw in a child ends it with status 2, which the parent sees, instead of
                // carrying on in the child's copy of the test runner.
                try {
                    for (int m = 0; m < kMemos; ++m)
                        store.WriteMemo(kUser, QStringLiteral("[New Memos]"),
                                        QStringLiteral("writer %1 memo %2 ").arg(w).arg(m).repeated(20));
                } catch (...) {
                    _exit(2);
                }
                // _exit ends the child without running the exit handlers and destructors it shares
                // with the parent.
                _exit(0);
            }
            children.push_back(child);
        }
        for (pid_t child : children) {
            int status = 0;
            QCOMPARE(waitpid(child, &status, 0), child);
            QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        const QStringList files = store.List(QStringLiteral("KvNtO-clerk1/KvNtO-[New Memos]"));
        // Two writers in one pinned second, 300 memos, and not one file lost or overwritten.
        QCOMPARE(files.size(), kWriters * kMemos);
        QSet<QString> contents;
        for (const QString& file : files) {
            QVERIFY(file.startsWith(QStringLiteral("clerk1-990923-140305")));
            clsData data;
            // chopped(4) drops ".KVN", since LoadDataFromFile takes the name without it.
            QVERIFY(LoadAll(data, file.chopped(4), QStringLiteral("[New Memos]")));
            contents.insert(data.GetParameter(QStringLiteral("Content")));
        }
        // Every content differs, so no memo's file holds another memo's text.
        QCOMPARE(contents.size(), kWriters * kMemos);
    }
};

// A QCoreApplication, no GUI: the tests need only files and the event-free store.
QTEST_GUILESS_MAIN(tst_clsData)
#include "tst_clsData.moc"
