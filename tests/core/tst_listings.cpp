/*
 * Tests how clsData lists a store: user IDs from the user directories, a user's own folders with
 * their order numbers and indexes, and the memos in one folder directory. Each helper drains a
 * First/Next pair on a fresh clsData until it returns an empty string, so a test can compare the
 * whole listing at once. StoreFixture gives each test its own store root, and PinClock sets the
 * time the store sees. A directory that does not fit the naming stops the listing with fatal error
 * 1000, and the error names its full path.
 */
#include "store/clsData.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTest>
#include <unistd.h>

namespace {

// The loop stops at the first empty ID. The IDs are sorted because these tests never assert the
// order in which directories are read.
QStringList AllUserIDs() {
    clsData data;
    QStringList ids;
    for (QString id = data.GetFirstUserID(); !id.isEmpty(); id = data.GetNextUserID())
        ids << id;
    ids.sort();
    return ids;
}

// One own folder as the folder listing reports it. The defaulted equality lets QCOMPARE check a
// whole list of folders.
struct Folder {
    QString Name;
    qint32 OrderIndex;
    qint32 OrderNo;
    bool operator==(const Folder&) const = default;
};

// Index and number are out-parameters that each call fills. The list is left unsorted because
// folder order is what the tests check.
QList<Folder> AllFolders(const QString& sUserID) {
    clsData data;
    QList<Folder> folders;
    qint32 index = 0;
    qint32 number = 0;
    for (QString name = data.GetFirstNonDefFolder(sUserID, index, number); !name.isEmpty();
         name = data.GetNextNonDefFolder(index, number))
        folders.append({name, index, number});
    return folders;
}

// lOrderNo stays 0 for a default folder such as "[New Memos]". An own folder passes its number, so
// ("Projects", 7) reads directory KvNtO-7-Projects.
QStringList AllMemos(const QString& sFolder, qint32 lOrderNo = 0) {
    clsData data;
    QStringList memos;
    for (QString memo = data.GetFirstMemo(sFolder, lOrderNo); !memo.isEmpty(); memo = data.GetNextMemo())
        memos << memo;
    memos.sort();
    return memos;
}

} // namespace

class tst_Listings : public QObject {
    Q_OBJECT
private slots:
    void accounts() {
        StoreFixture store;
        // An old store: past the moment in which a new account's directory waits for its file.
        store.PinClock(QDateTime::currentDateTime().addSecs(120));
        // An empty store yields an empty list, not an error.
        QCOMPARE(AllUserIDs(), QStringList());
        store.MakeUser(QStringLiteral("alice"));
        QCOMPARE(AllUserIDs(), QStringList{"alice"});
        store.MakeUser(QStringLiteral("bob"));
        // The stray file, the KvNtX- directory, .snapshot, lost+found and the link to bob's
        // directory are all passed over. Bob is therefore listed only once.
        store.WriteFile(QStringLiteral("KvNtO-stray.txt"), "x");
        store.MakeDir(QStringLiteral("KvNtX-parked"));
        store.MakeDir(QStringLiteral(".snapshot"));
        store.MakeDir(QStringLiteral("lost+found"));
        QVERIFY(QFile::link(store.Root() + "KvNtO-bob", store.Root() + "KvNtO-link"));
        QCOMPARE(AllUserIDs(), (QStringList{"alice", "bob"}));
    }

    void accountListingIsASnapshot() {
        StoreFixture store;
        store.PinClock(QDateTime::currentDateTime().addSecs(120));
        store.MakeUser(QStringLiteral("alice"));
        clsData data;
        // The listing is taken at GetFirstUserID, so bob, made afterwards, is never returned by
        // GetNextUserID.
        QCOMPARE(data.GetFirstUserID(), QStringLiteral("alice"));
        store.MakeUser(QStringLiteral("bob"));
        QCOMPARE(data.GetNextUserID(), QString());
    }

    void accountBeingCreatedGetsItsMoment() {
        StoreFixture store;
        // With the clock at the present, the directory just made counts as an account still being
        // created.
        store.PinClock(QDateTime::currentDateTime());
        store.MakeDir(QStringLiteral("KvNtO-newbie"));
        // The account is listed even though it has no account file yet.
        QCOMPARE(AllUserIDs(), QStringList{"newbie"});
        auto loadAccount = [] {
            clsData data;
            bool decode = false;
            qint32 count = -1;
            return data.LoadDataFromFile(QStringLiteral("UserInfo"), QStringLiteral("newbie"), QString(), 0, decode,
                                         true, count);
        };
        // A directory made a moment ago may still be waiting for its account file.
        QVERIFY(!loadAccount());
        // Sixty-one seconds on, the wait is over: the missing UserInfo.KVN is fatal error 1005,
        // and the error names that file.
        store.PinClock(QDateTime::currentDateTime().addSecs(61));
        const FatalError e = CatchFatal([&] { loadAccount(); });
        QCOMPARE(e.Number, 1005);
        QVERIFY(DescriptionOf(e).endsWith(QStringLiteral("KvNtO-newbie/UserInfo.KVN")));
    }

    void foreignUserDirectoriesStop_data() {
        QTest::addColumn<QString>("directory");
        // The rows are a name without the prefix, the prefix with an empty ID, the prefix in
        // another case, and a second directory for bob that differs only in case.
        QTest::newRow("other name") << QStringLiteral("Projects");
        QTest::newRow("prefix alone") << QStringLiteral("KvNtO-");
        QTest::newRow("prefix in other case") << QStringLiteral("kvnto-alice");
        QTest::newRow("second spelling of an ID") << QStringLiteral("KvNtO-BOB");
    }
    void foreignUserDirectoriesStop() {
        QFETCH(QString, directory);
        StoreFixture store;
        store.PinClock(QDateTime::currentDateTime().addSecs(120));
        store.MakeUser(QStringLiteral("bob"));
        store.MakeDir(directory);
        const FatalError e = CatchFatal([] { AllUserIDs(); });
        QCOMPARE(e.Number, 1000);
        QCOMPARE(e.Source, QStringLiteral("clsData:RemoveValidationText Method"));
        // Of two spellings, the one listed later is reported.
        if (directory != QLatin1String("KvNtO-BOB"))
            QVERIFY(DescriptionOf(e).endsWith(store.Root() + directory));
        else
            QVERIFY(DescriptionOf(e).endsWith(QStringLiteral("KvNtO-BOB")) ||
                    DescriptionOf(e).endsWith(QStringLiteral("KvNtO-bob")));
    }

    void ownFoldersInOrderNumberOrder() {
        StoreFixture store;
        store.MakeUser(QStringLiteral("clerk1"));
        QCOMPARE(AllFolders(QStringLiteral("clerk1")), QList<Folder>());
        // KvNtX-old, .hidden and lost+found are skipped, and so is the UserInfo.KVN file written
        // below.
        for (const char* dir :
             {"KvNtO-5-Five", "KvNtO-2-Two", "KvNtO-9-Nine", "KvNtO-3-My-Folder", "KvNtX-old", ".hidden", "lost+found"})
            store.MakeDir(QStringLiteral("KvNtO-clerk1/") + QLatin1String(dir));
        store.WriteFile(QStringLiteral("KvNtO-clerk1/UserInfo.KVN"), "x");
        // The order index is each folder's rank by order number, starting at 1: 2, 3, 5 and 9 give
        // 1 to 4. "My-Folder" keeps the hyphen that follows its number.
        const QList<Folder> expected{{"Two", 1, 2}, {"My-Folder", 2, 3}, {"Five", 3, 5}, {"Nine", 4, 9}};
        QCOMPARE(AllFolders(QStringLiteral("clerk1")), expected);
    }

    void equalOrderNumbersAreBothReturned() {
        StoreFixture store;
        store.MakeUser(QStringLiteral("clerk1"));
        store.MakeDir(QStringLiteral("KvNtO-clerk1/KvNtO-4-A"));
        store.MakeDir(QStringLiteral("KvNtO-clerk1/KvNtO-4-B"));
        const QList<Folder> folders = AllFolders(QStringLiteral("clerk1"));
        QCOMPARE(folders.size(), 2);
        QCOMPARE(folders[0].OrderIndex, 1);
        QCOMPARE(folders[1].OrderIndex, 2);
        // Both folders carry order number 4, and a sum of 8 confirms that without fixing which of
        // the two is listed first.
        QCOMPARE(folders[0].OrderNo + folders[1].OrderNo, 8);
    }

    void foreignFolderDirectoriesStop_data() {
        QTest::addColumn<QString>("directory");
        // The rows cover a missing name, a missing number, a number with letters, an empty rest,
        // zero, a leading zero, a number too large, the prefix in the wrong case, a default name
        // in the wrong case, and no prefix at all.
        for (const char* name :
             {"KvNtO-3-", "KvNtO-Projects", "KvNtO-3x-Projects", "KvNtO-", "KvNtO--x", "KvNtO-0-Zero", "KvNtO-03-Lead",
              "KvNtO-99999999999-Big", "kvnto-3-Case", "KvNtO-[new memos]", "Other"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void foreignFolderDirectoriesStop() {
        QFETCH(QString, directory);
        StoreFixture store;
        store.MakeUser(QStringLiteral("clerk1"));
        store.MakeDir(QStringLiteral("KvNtO-clerk1/") + directory);
        const FatalError e = CatchFatal([] { AllFolders(QStringLiteral("clerk1")); });
        QCOMPARE(e.Number, 1000);
        QCOMPARE(e.Source, QStringLiteral("clsData:RemoveValidationTextAndOrderNo Method"));
        QVERIFY(DescriptionOf(e).endsWith(store.Root() + QStringLiteral("KvNtO-clerk1/") + directory));
    }

    void memosAreTheVisibleRegularFiles() {
        StoreFixture store;
        store.MakeUser(QStringLiteral("clerk1"));
        QCOMPARE(AllMemos(QStringLiteral("[New Memos]")), QStringList());
        const QString dir = QStringLiteral("KvNtO-clerk1/KvNtO-[New Memos]/");
        store.WriteFile(dir + "bob-990101-101010.KVN", "x");
        store.WriteFile(dir + "notes.txt", "x");
        store.WriteFile(dir + "notes.KVN", "x");
        store.WriteFile(dir + ".kvtmp-1234", "x");
        store.WriteFile(dir + ".hidden.KVN", "x");
        store.MakeDir(dir + "sub.KVN");
        QVERIFY(QFile::link(store.Root() + dir + "bob-990101-101010.KVN", store.Root() + dir + "link.KVN"));
        QVERIFY(QFile::remove(store.Root() + dir + "notes.txt"));
        // Only visible regular .KVN files count, and the extension is cut off. The temporary and
        // hidden files, the directory sub.KVN and the link link.KVN are all left out.
        QCOMPARE(AllMemos(QStringLiteral("[New Memos]")), (QStringList{"bob-990101-101010", "notes"}));
        store.MakeDir(QStringLiteral("KvNtO-clerk1/KvNtO-7-Projects"));
        store.WriteFile(QStringLiteral("KvNtO-clerk1/KvNtO-7-Projects/a-1.KVN"), "x");
        QCOMPARE(AllMemos(QStringLiteral("Projects"), 7), QStringList{"a-1"});
    }
};

QTEST_GUILESS_MAIN(tst_Listings)
#include "tst_listings.moc"
