/*
 * Checks memo search across the current user's folders. SearchStore builds a store for clerk1,
 * adds the accounts alice and bob, and puts one memo in each kind of folder. Search drives
 * clsMemoSearch step by step until it finishes, and Subjects sorts the hit subjects so order does
 * not matter. The tests cover text folding per locale, queries over subject, text, sender and
 * recipients, matching at every position in long text, and the folder, name and date each hit
 * reports. They also check that a search writes nothing, and that damaged, foreign or old empty
 * files stop the search with the same error as opening their folder.
 */
#include "model/SearchRules.h"
#include "model/clsFolder.h"
#include "model/clsMemoSearch.h"
#include "model/clsMemos.h"
#include "support/ModelFixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTest>

namespace {

// Each Put adds its hour count to this time. The [New Memos] memo, at hour 3, therefore carries
// 13:00:00.
const QDateTime kWritten(QDate(1999, 9, 20), QTime(10, 0, 0));

// A memo file's bytes; texts in the code page of the files.
QByteArray Memo(const QByteArray& subject, const QByteArray& content, const QByteArray& from, const QByteArray& to,
                const QByteArray& draft = "False") {
    // Content is the last parameter, after the header fields. A draft passes "True" and an empty
    // recipient list.
    return ParameterFileBytes({{"Critical", "False"},
                               {"Draft", draft},
                               {"From", from},
                               {"ReadReceipt", "False"},
                               {"Subject", subject},
                               {"To", to},
                               {"Content", content}});
}

// clerk1 (Clerk One) with alice (Alice Smith) and bob (Bob Jones), and a memo in every kind of folder.
struct SearchStore {
    ModelFixture Model;
    // zed is given no account on purpose. The "ID without an account" query still finds the Trash
    // memo through the stored sender ID.
    SearchStore() {
        Model.SetUpCurrentUser();
        Model.MakeAccount(QStringLiteral("alice"), QStringLiteral("Alice Smith"));
        Model.MakeAccount(QStringLiteral("bob"), QStringLiteral("Bob Jones"));
        // The Projects directory must exist before SetUpNonDefaultFolders runs for clerk1.
        // Otherwise a search limited to "Projects" would have no folder to search.
        Model.Store.MakeDir(QStringLiteral("KvNtO-clerk1/KvNtO-1-Projects"));
        gobjUser->UsersFolders().SetUpNonDefaultFolders(QStringLiteral("clerk1"));
        Put("KvNtO-[Read Memos]", "alice-990920-100000",
            Memo("Budget review", "Figures for the caf\xE9 on Tuesday", "alice", "6,clerk1,"), 1);
        Put("KvNtO-[Sent Memos]", "clerk1-990920-100000", Memo("Lunch plans", "Meet at noon", "clerk1", "3,bob,"), 2);
        // The literal is split because a hex escape swallows every hex digit after it, and 'e' is
        // a hex digit.
        Put("KvNtO-[New Memos]", "bob-990920-100000",
            Memo("Stra\xDF"
                 "e works",
                 "the zebra crossing", "bob", "6,clerk1,"),
            3);
        Put("KvNtO-1-Projects", "alice-990920-110000",
            Memo("Warehouse STOCK", "\x8Cuvre compl\xE8te", "alice", "6,clerk1,3,bob,"), 4);
        Put("KvNtO-[Draft Memos]", "clerk1-990920-120000",
            Memo("Draft note", "A trip to \xC6r\xF8", "clerk1", "", "True"), 5);
        Put("KvNtO-[Trash]", "zed-990920-100000", Memo("Old invoice", "paid", "zed", "6,clerk1,"), 6);
    }
    void Put(const char* sFolder, const char* sName, const QByteArray& bytes, int iHour) const {
        PutMemo(Model.Store, QStringLiteral("clerk1"), QLatin1String(sFolder), QLatin1String(sName), bytes,
                kWritten.addSecs(iHour * 3600));
    }
};

// Each Step gets a one-hour budget, so the loop ends only when Step reports no more work. With
// sOnly empty, the queries reach memos in every folder, the Trash included.
std::vector<SearchHit> Search(const QString& sQuery, const QString& sOnly = QString(),
                              const QLocale& locale = QLocale(QLocale::English)) {
    clsMemoSearch search(sQuery, locale, clsMemoSearch::Accounts(*gobjUsers),
                         clsMemoSearch::Folders(gobjUser->UsersFolders(), sOnly));
    std::vector<SearchHit> hits;
    while (search.Step(std::chrono::hours(1), hits)) {
    }
    return hits;
}

QStringList Subjects(const std::vector<SearchHit>& hits) {
    QStringList subjects;
    for (const SearchHit& hit : hits)
        subjects << hit.Subject;
    subjects.sort();
    return subjects;
}

// Every file of the store with its size and modification time.
QStringList Snapshot(const QString& sRoot) {
    QStringList entries;
    QDirIterator it(sRoot, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        // Size and seconds-based modification time are recorded, so any write or touch during a
        // search changes an entry.
        entries << info.filePath() + ' ' + QString::number(info.size()) + ' ' +
                       QString::number(info.lastModified().toSecsSinceEpoch());
    }
    entries.sort();
    return entries;
}

} // namespace

class tst_search : public QObject {
    Q_OBJECT
private slots:
    void folding_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("folded");
        const QLocale english(QLocale::English);
        QTest::newRow("case and accents") << english << QString::fromUtf8("CAFÉ Crème") << "cafe creme";
        QTest::newRow("letters spelt out") << english << QString::fromUtf8("Straße Ærø Œuvre") << "strasse aero oeuvre";
        QTest::newRow("decomposed accent typed") << english << QString::fromUtf8("cafe\u0301") << "cafe";
        // Compatibility forms are spelt out: ½ becomes 1⁄2, ™ becomes tm, and the ﬁ ligature
        // becomes fi.
        QTest::newRow("compatibility forms")
            << english << QString::fromUtf8("½ ™ ﬁle") << QString::fromUtf8("1⁄2 tm file");
        // Letters outside the code page are only lower-cased, and the emoji passes through
        // unchanged.
        QTest::newRow("outside the code page")
            << english << QString::fromUtf8("ΑΘΗΝΑ 😀") << QString::fromUtf8("αθηνα 😀");
        // Danish keeps Æ, Ø and Å as letters of their own but still strips the accent from é.
        // Swedish keeps Ä and Ö yet folds Ø to o, and German folds Ä and Ö to plain vowels.
        QTest::newRow("Danish keeps its letters")
            << QLocale(QLocale::Danish) << QString::fromUtf8("ÆRØ Åbenrå café") << QString::fromUtf8("ærø åbenrå cafe");
        QTest::newRow("Swedish keeps its letters")
            << QLocale(QLocale::Swedish) << QString::fromUtf8("Ärö Øre") << QString::fromUtf8("ärö ore");
        QTest::newRow("German does not") << QLocale(QLocale::German) << QString::fromUtf8("Ärger Öl") << "arger ol";
    }
    void folding() {
        QFETCH(QLocale, locale);
        QFETCH(QString, text);
        QFETCH(QString, folded);
        QCOMPARE(modSearchRules::clsFolding(locale).Fold(text), folded);
    }

    void queries_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("subject, other case") << "BUDGET" << QStringList{"Budget review"};
        QTest::newRow("several words") << "review budget" << QStringList{"Budget review"};
        QTest::newRow("accent in the text, not typed") << "cafe" << QStringList{"Budget review"};
        QTest::newRow("accent typed, words from two places")
            << QString::fromUtf8("Café  TUESDAY\tfigures") << QStringList{"Budget review"};
        QTest::newRow("part of a word") << "ware" << QStringList{"Warehouse STOCK"};
        QTest::newRow("letters spelt out") << "oeuvre complete" << QStringList{"Warehouse STOCK"};
        QTest::newRow("draft text") << "aero" << QStringList{"Draft note"};
        QTest::newRow("sender's user ID") << "alice" << QStringList{"Budget review", "Warehouse STOCK"};
        QTest::newRow("sender's full name") << "smith" << QStringList{"Budget review", "Warehouse STOCK"};
        // Lunch plans and Warehouse STOCK list bob as a recipient. Straße works is a new memo sent
        // by bob.
        QTest::newRow("recipient's full name, or a new memo's sender")
            << "jones" << QStringList{"Lunch plans", "Straße works", "Warehouse STOCK"};
        QTest::newRow("ID without an account") << "zed" << QStringList{"Old invoice"};
        QTest::newRow("new memo by subject") << "strasse" << QStringList{"Straße works"};
        // "zebra" occurs only in the text of the [New Memos] memo, which the search does not look
        // into.
        QTest::newRow("new memo's text is not searched") << "zebra" << QStringList{};
        QTest::newRow("every word must occur") << "budget zebra" << QStringList{};
        QTest::newRow("no match") << "elephant" << QStringList{};
        // A query of blanks alone finds nothing rather than everything.
        QTest::newRow("empty query") << "   " << QStringList{};
    }
    void queries() {
        QFETCH(QString, query);
        QFETCH(QStringList, found);
        SearchStore store;
        QCOMPARE(Subjects(Search(query)), found);
    }

    void wordsAreFoundAnywhereInALongText() {
        // Long texts are looked through several places at a time: the word at every place, and
        // near misses that share its first and last letters, around those blocks.
        const modSearchRules::clsMemoMatcher matcher(QStringLiteral("Invoice"), QLocale(QLocale::English), {});
        const QByteArray filler(40, 'x');
        // Every length from 7 to 40 is tried with the word at every position. A length of 40 gives
        // 34 positions.
        for (qsizetype length = 7; length <= 40; ++length) {
            for (qsizetype at = 0; at + 7 <= length; ++at) {
                QByteArray found = filler.left(length);
                // The word is written in capitals so case folding is exercised along with
                // position.
                found.replace(at, 7, "INVOICE");
                QByteArray missed = filler.left(length);
                // "invoxce" shares the word's first three and last three letters and differs only
                // in the middle, so a match found on its ends alone would fail here.
                missed.replace(at, 7, "invoxce");
                auto matches = [&](const QByteArray& content) {
                    return matcher.Matches({u"", content, u"zed", nullptr}, true);
                };
                QVERIFY2(matches(found), found.constData());
                QVERIFY2(!matches(missed), missed.constData());
            }
        }
    }

    void hitsTellWhereTheyLie() {
        SearchStore store;
        const std::vector<SearchHit> hits = Search(QStringLiteral("works"));
        QCOMPARE(hits.size(), size_t(1));
        QCOMPARE(hits[0].FolderName, QStringLiteral("[New Memos]"));
        QCOMPARE(hits[0].FileName, QStringLiteral("bob-990920-100000"));
        QVERIFY(hits[0].NewMemo);
        // The memo was put at kWritten plus 3 hours, so the time shows as 13:00.
        QCOMPARE(hits[0].MemoDate, QStringLiteral("13:00:00 20/Sep/1999"));
        // Restricting the search to Projects leaves only alice's memo in that folder, and drops
        // her Read Memos one.
        const std::vector<SearchHit> own = Search(QStringLiteral("alice"), QStringLiteral("Projects"));
        QCOMPARE(Subjects(own), QStringList{"Warehouse STOCK"});
        QCOMPARE(own[0].OrderNo, 1);
        QVERIFY(!own[0].NewMemo);
    }

    void localeDecidesWhichLettersAreTheirOwn() {
        SearchStore store;
        // Under Danish folding Æ and Ø stay letters of their own, so "aero" no longer reaches
        // "Ærø" in the draft's text.
        QCOMPARE(Subjects(Search(QStringLiteral("aero"), QString(), QLocale(QLocale::Danish))), QStringList{});
        QCOMPARE(Subjects(Search(QString::fromUtf8("ÆRØ"), QString(), QLocale(QLocale::Danish))),
                 QStringList{"Draft note"});
    }

    void searchingChangesNothing() {
        SearchStore store;
        const QStringList before = Snapshot(store.Model.Store.Root());
        // "e" occurs in all six memos, so each file is opened and read.
        QCOMPARE(Search(QStringLiteral("e")).size(), size_t(6));
        QCOMPARE(Snapshot(store.Model.Store.Root()), before);
    }

    void aDamagedFileStopsAsOpeningItsFolderDoes() {
        SearchStore store;
        store.Put("KvNtO-[Read Memos]", "alice-990920-130000", "not a memo file\r\n", 1);
        // The same damaged file is met first by retrieving the folder directly and then by the
        // search. Both must raise the same error number and description.
        const FatalError opening = CatchFatal([] {
            clsMemos memos;
            qint32 none = 0;
            memos.RetrieveMemos(QStringLiteral("[Read Memos]"), 0, false, none);
        });
        const FatalError searching = CatchFatal([] { Search(QStringLiteral("budget")); });
        QCOMPARE(opening.Number, 1010);
        QCOMPARE(searching.Number, opening.Number);
        QCOMPARE(DescriptionOf(searching), DescriptionOf(opening));
    }

    void aForeignMemoStopsAsOpeningItsFolderDoes() {
        SearchStore store;
        // The memo sits in clerk1's folder but is addressed only to bob, and the search must
        // refuse it.
        store.Put("KvNtO-[Read Memos]", "alice-990920-130000", Memo("Not ours", "x", "alice", "3,bob,"), 1);
        const FatalError searching = CatchFatal([] { Search(QStringLiteral("budget")); });
        QCOMPARE(searching.Number, 1030);
        QVERIFY(DescriptionOf(searching).endsWith(QStringLiteral("alice-990920-130000.KVN")));
    }

    void anOldEmptyFileIsReportedAndKept() {
        SearchStore store;
        // A zero-byte file could still be mid-write, so the clock is pinned past that window
        // before searching.
        store.Put("KvNtO-[Sent Memos]", "clerk1-990920-130000", QByteArray(), 1);
        // Past the moment in which its writer may still be at work.
        store.Model.Store.PinClock(QDateTime::currentDateTime().addSecs(61));
        const FatalError searching = CatchFatal([] { Search(QStringLiteral("budget")); });
        QCOMPARE(searching.Number, 1010);
        QVERIFY(DescriptionOf(searching).endsWith(QStringLiteral("KvNtO-[Sent Memos]/clerk1-990920-130000.KVN")));
        // The error does not delete the empty file.
        QVERIFY(store.Model.Store.Exists(QStringLiteral("KvNtO-clerk1/KvNtO-[Sent Memos]/clerk1-990920-130000.KVN")));
    }

    void aMemoMovedAwayMeanwhileIsPassedOver() {
        SearchStore store;
        clsMemoSearch search(QStringLiteral("e"), QLocale(QLocale::English), clsMemoSearch::Accounts(*gobjUsers),
                             clsMemoSearch::Folders(gobjUser->UsersFolders()));
        std::vector<SearchHit> hits;
        // A zero budget makes each Step do as little as it can. The loop stops once the file list
        // is built, before any memo is read.
        while (!search.Listed())
            search.Step(std::chrono::nanoseconds(0), hits);
        QCOMPARE(search.FilesListed(), 6);
        QVERIFY(QFile::remove(store.Model.Store.Root() + "KvNtO-clerk1/KvNtO-[Read Memos]/alice-990920-100000.KVN"));
        while (search.Step(std::chrono::nanoseconds(0), hits)) {
        }
        // The removed file still counts as read, but it yields no hit, so only five of the six
        // memos are found.
        QCOMPARE(search.FilesRead(), 6);
        QCOMPARE(hits.size(), size_t(5));
        QVERIFY(!Subjects(hits).contains(QStringLiteral("Budget review")));
    }
};

QTEST_GUILESS_MAIN(tst_search)
#include "tst_search.moc"
