/*
 * Tests clsFolders and clsFolder. It covers the five default folders, own folders loaded from
 * numbered directories, adding, removing, renaming and reordering folders, and how refreshing
 * reads memos. ModelFixture makes clerk1 the current user; SetUpCurrentUser returns that user's
 * folder collection, and Ui records messages and pointer and status calls. Items are numbered from
 * 1 with the default folders first, and lookups by name ignore case. An own folder carries an
 * order number, taken from its directory name, and an order index, its rank among the own folders,
 * and both change on disk and in the collection together.
 */
#include "model/clsFolder.h"
#include "model/clsMemos.h"
#include "support/ModelFixture.h"

#include <QTest>

namespace {

QStringList NamesInOrder(const clsFolders& folders) {
    // Item is 1-based, so the loop runs from 1 to Count inclusive.
    QStringList names;
    for (int i = 1; i <= folders.Count(); ++i)
        names.append(folders.Item(i)->Name());
    return names;
}

// "name:order number:order index" of every own folder, in collection order.
QStringList OwnFolders(const clsFolders& folders) {
    QStringList own;
    for (int i = 1; i <= folders.Count(); ++i)
        if (const clsFolder* f = folders.Item(i); f->OrderNo() != 0)
            own.append(f->Name() + ':' + QString::number(f->OrderNo()) + ':' + QString::number(f->OrderIndex()));
    return own;
}

// The directory of the fixture's current user, relative to the store root.
const QString kUserDir = QStringLiteral("KvNtO-clerk1/");

void PutMemos(const StoreFixture& store, const QString& sFolderDirectory, int iCount) {
    // The names differ only in a four-digit suffix padded with zeros: i = 7 gives
    // clerk1-990923-14030007. Every memo carries the same date and time.
    for (int i = 0; i < iCount; ++i)
        PutMemo(store, QStringLiteral("clerk1"), sFolderDirectory,
                QStringLiteral("clerk1-990923-1403%1").arg(i, 4, 10, QChar('0')), MemoBytes("clerk1", ""),
                QDateTime(QDate(1999, 9, 23), QTime(14, 3, 5)));
}

} // namespace

class tst_model_folders : public QObject {
    Q_OBJECT
private slots:
    void defaultFolders() {
        ModelFixture model;
        clsFolders& folders = model.SetUpCurrentUser();
        QCOMPARE(NamesInOrder(folders),
                 QStringList({"[New Memos]", "[Read Memos]", "[Sent Memos]", "[Draft Memos]", "[Trash]"}));
        for (int i = 1; i <= 5; ++i) {
            QCOMPARE(folders.Item(i)->OrderNo(), 0);
            QCOMPARE(folders.Item(i)->OrderIndex(), 0);
            QVERIFY(folders.Item(i)->NeedRefresh());
        }
        // A lookup by name ignores case, and Item(6) is null because only the five default folders
        // exist.
        QCOMPARE(folders.Item(QStringLiteral("[new memos]")), folders.Item(1));
        QVERIFY(!folders.Item(6));
        QCOMPARE(folders.GetHighestOrderNo(), 0);
        QCOMPARE(folders.GetHighestOrderIndex(), 0);

        // A name that differs only in case is still a duplicate: fatal error 457, raised by Add.
        const FatalError duplicate = CatchFatal([&] { folders.Add(QStringLiteral("[TRASH]"), 0, 0); });
        QCOMPARE(duplicate.Number, 457L);
        QCOMPARE(duplicate.Source, QStringLiteral("clsFolders:Add Method"));

        // A default folder directory removed by hand is made again at the next start.
        QVERIFY(QDir(model.Store.Root() + kUserDir + "KvNtO-[Trash]").removeRecursively());
        clsFolders next;
        // A fresh collection's SetUpDefaultFolders makes the missing directory again.
        next.SetUpDefaultFolders(gsUserID);
        QVERIFY(model.Store.Exists(kUserDir + "KvNtO-[Trash]"));
    }

    void ownFoldersFollowTheirOrderNumbers() {
        ModelFixture model;
        for (const char* dir : {"KvNtO-3-Three", "KvNtO-7-Seven", "KvNtO-5-Five"})
            model.Store.MakeDir(kUserDir + dir);
        clsFolders& folders = model.SetUpCurrentUser();
        // The order index follows the order number, not the order in which the directories were
        // made: 3, 5 and 7 become indexes 1, 2 and 3.
        QCOMPARE(OwnFolders(folders), QStringList({"Three:3:1", "Five:5:2", "Seven:7:3"}));
        QCOMPARE(folders.GetHighestOrderNo(), 7);
        QCOMPARE(folders.GetHighestOrderIndex(), 3);

        // Removing Five renumbers the indexes: Seven moves from 3 to 2 but keeps order number 7.
        // Removing an unknown name returns false, and 5 defaults plus 2 own folders leaves 7.
        folders.Remove(QStringLiteral("five"));
        QCOMPARE(OwnFolders(folders), QStringList({"Three:3:1", "Seven:7:2"}));
        QVERIFY(!folders.Remove(QStringLiteral("five")));
        QCOMPARE(folders.Count(), 7);
    }

    void newFolderTakesTheNextNumbers() {
        ModelFixture model;
        clsFolders& folders = model.SetUpCurrentUser();
        // As the main window creates folders: the next order number and order index.
        for (const char* name : {"One", "Two", "Three"}) {
            // With no own folders both highest values are 0, so One gets index 1 and number 1, and
            // Create makes KvNtO-1-One.
            clsFolder* folder =
                folders.Add(QLatin1String(name), folders.GetHighestOrderIndex() + 1, folders.GetHighestOrderNo() + 1);
            folder->Create(gsUserID);
        }
        QCOMPARE(OwnFolders(folders), QStringList({"One:1:1", "Two:2:2", "Three:3:3"}));
        QVERIFY(model.Store.Exists(kUserDir + "KvNtO-1-One"));

        // RemoveDirectory deletes the directory, and Remove drops the item from the collection.
        // After that the highest values are 2, so the next folder would get 3 and 3.
        folders.Item(QStringLiteral("Three"))->RemoveDirectory();
        folders.Remove(QStringLiteral("Three"));
        QVERIFY(!model.Store.Exists(kUserDir + "KvNtO-3-Three"));
        QCOMPARE(folders.GetHighestOrderNo() + 1, 3);
        QCOMPARE(folders.GetHighestOrderIndex() + 1, 3);
    }

    void renameKeepsThePosition() {
        ModelFixture model;
        for (const char* dir : {"KvNtO-1-Alpha", "KvNtO-2-Beta", "KvNtO-3-Gamma"})
            model.Store.MakeDir(kUserDir + dir);
        clsFolders& folders = model.SetUpCurrentUser();
        clsFolder* alpha = folders.Item(QStringLiteral("Alpha"));
        alpha->FoldersMemos();

        // An order number of 0 keeps the current one, so Alpha's directory becomes KvNtO-1-Omega.
        folders.RenameFolder(QStringLiteral("alpha"), QStringLiteral("Omega"), 0);
        QCOMPARE(OwnFolders(folders), QStringList({"Omega:1:1", "Beta:2:2", "Gamma:3:3"}));
        QCOMPARE(folders.Item(QStringLiteral("OMEGA")), alpha);
        QVERIFY(!folders.Item(QStringLiteral("Alpha")));
        QVERIFY(model.Store.Exists(kUserDir + "KvNtO-1-Omega"));
        QVERIFY(!model.Store.Exists(kUserDir + "KvNtO-1-Alpha"));

        // A name another folder has is refused before the disk is touched.
        const FatalError taken = CatchFatal([&] { folders.RenameFolder("Omega", "BETA", 0); });
        QCOMPARE(taken.Number, 457L);
        QCOMPARE(taken.Source, QStringLiteral("clsFolder:RenameFolder Method"));
        QVERIFY(model.Store.Exists(kUserDir + "KvNtO-1-Omega"));

        QVERIFY(QDir(model.Store.Root() + kUserDir + "KvNtO-3-Gamma").removeRecursively());
        // Renamed or removed by another copy of the program: said, and nothing changes here.
        bool renamed = true;
        // Code -1 marks a message to the user rather than a failure. RenameFolder returns false,
        // the Gamma item stays, and the message is recorded by Ui.
        QCOMPARE(CatchFatal([&] { renamed = folders.RenameFolder("Gamma", "Delta", 0); }).Number, -1L);
        QVERIFY(!renamed);
        QVERIFY(folders.Item(QStringLiteral("Gamma")));
        QVERIFY(model.Ui->InfoMessages.last().contains(QStringLiteral("another copy of Kelvanote")));
    }

    void movingUpSwapsOrderNumbersOnDisk() {
        ModelFixture model;
        for (const char* dir : {"KvNtO-2-Alpha", "KvNtO-5-Beta"})
            model.Store.MakeDir(kUserDir + dir);
        clsFolders& folders = model.SetUpCurrentUser();
        clsFolder* alpha = folders.Item(QStringLiteral("Alpha"));
        clsFolder* beta = folders.Item(QStringLiteral("Beta"));
        // Moving Beta up, as the folder list does it.
        alpha->SetOrderIndex(2);
        beta->SetOrderIndex(1);
        const qint32 alphaNo = alpha->OrderNo();
        folders.RenameFolder(QStringLiteral("Alpha"), QStringLiteral("Alpha"), beta->OrderNo());
        folders.RenameFolder(QStringLiteral("Beta"), QStringLiteral("Beta"), alphaNo);

        QCOMPARE(OwnFolders(folders), QStringList({"Alpha:5:2", "Beta:2:1"}));
        QVERIFY(model.Store.Exists(kUserDir + "KvNtO-2-Beta"));
        QVERIFY(model.Store.Exists(kUserDir + "KvNtO-5-Alpha"));
        QVERIFY(!model.Store.Exists(kUserDir + "KvNtO-2-Alpha"));
        clsFolders reloaded;
        // Reloading from disk orders the folders by number, so Beta (2) now gets index 1, ahead of
        // Alpha (5).
        reloaded.SetUpNonDefaultFolders(gsUserID);
        QCOMPARE(OwnFolders(reloaded), QStringList({"Beta:2:1", "Alpha:5:2"}));
    }

    void warningAboveOneHundredMemos_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("directory");
        QTest::addColumn<int>("memos");
        QTest::addColumn<bool>("warned");
        // The warning comes only above 100 memos, and only for [New Memos] and [Sent Memos] among
        // these rows. [Trash] and an own folder stay silent even at 101.
        QTest::newRow("[New Memos] 100") << "[New Memos]"
                                         << "KvNtO-[New Memos]" << 100 << false;
        QTest::newRow("[New Memos] 101") << "[New Memos]"
                                         << "KvNtO-[New Memos]" << 101 << true;
        QTest::newRow("[Sent Memos] 101") << "[Sent Memos]"
                                          << "KvNtO-[Sent Memos]" << 101 << true;
        QTest::newRow("[Trash] 101") << "[Trash]"
                                     << "KvNtO-[Trash]" << 101 << false;
        QTest::newRow("own folder 101") << "Projects"
                                        << "KvNtO-1-Projects" << 101 << false;
    }
    void warningAboveOneHundredMemos() {
        QFETCH(QString, folder);
        QFETCH(QString, directory);
        QFETCH(int, memos);
        QFETCH(bool, warned);
        ModelFixture model;
        model.Store.MakeDir(kUserDir + directory);
        PutMemos(model.Store, directory, memos);
        clsFolder* f = model.SetUpCurrentUser().Item(folder);
        // Refreshing reads every memo file and clears NeedRefresh.
        QCOMPARE(f->RefreshMemos().Count(), memos);
        QVERIFY(!f->NeedRefresh());
        const QStringList expected{
            QStringLiteral("Kelvanote does not run efficiently when there are too many memos in either [New Memos], "
                           "[Read Memos] or [Sent Memos] - There are currently 101 memos in the ") +
            folder +
            QStringLiteral(" folder - Please either delete memos from this folder or move memos into another folder "
                           "(you can create a new folder by clicking Create New Folder)")};
        QCOMPARE(model.Ui->InfoMessages, warned ? expected : QStringList());

        // Shown again without reading: nothing read, no second warning.
        PutMemos(model.Store, directory, 1);
        // The count stays at memos, not memos + 1, because a folder that needs no refresh is not
        // read again.
        QCOMPARE(f->RefreshMemos().Count(), memos);
        QCOMPARE(model.Ui->InfoMessages.size(), warned ? 1 : 0);
    }

    void refreshShowsBusyPointerAndStatusWindow() {
        ModelFixture model;
        clsFolders& folders = model.SetUpCurrentUser();
        // Before the main form is set up, a refresh shows only the busy pointer. gbBusy is cleared
        // afterwards.
        folders.Item(1)->RefreshMemos();
        QCOMPARE(model.Ui->Log, QStringList({"hourglass", "default"}));
        QVERIFY(!gbBusy);

        model.Ui->Log.clear();
        gbMainFormSetUp = true;
        // Once gbMainFormSetUp is true, the status window is also opened and then closed around
        // the restore of the pointer.
        folders.Item(2)->RefreshMemos();
        QCOMPARE(model.Ui->Log,
                 QStringList({"hourglass", "status: Retrieving Memos - Please Wait...", "default", "close status"}));
    }

    void checkForNewMessagesAppendsOnlyNewFiles() {
        ModelFixture model;
        clsFolder* newMemos = model.SetUpCurrentUser().Item(QStringLiteral("[New Memos]"));
        const QString first = model.Store.WriteMemo("clerk1", "[New Memos]", "one");
        newMemos->RefreshMemos();
        QCOMPARE(newMemos->FoldersMemos().Count(), 1);

        const QString second = model.Store.WriteMemo("clerk1", "[New Memos]", "two");
        const QString third = model.Store.WriteMemo("clerk1", "[New Memos]", "three");
        // Only the two files not yet known are appended, and the count of them is returned.
        QCOMPARE(newMemos->CheckForNewMessages(), 2);
        const clsMemos& memos = newMemos->FoldersMemos();
        QCOMPARE(memos.Count(), 3);
        QCOMPARE(memos.Item(1)->FileName(), first);
        // The two new memos are compared as a set because their order relative to each other is
        // not fixed.
        QCOMPARE(QSet<QString>({memos.Item(2)->FileName(), memos.Item(3)->FileName()}), QSet<QString>({second, third}));
        // A second check finds nothing new and leaves the collection as it was.
        QCOMPARE(newMemos->CheckForNewMessages(), 0);
        QCOMPARE(memos.Count(), 3);
        QVERIFY(!newMemos->NeedRefresh());
    }
};

QTEST_GUILESS_MAIN(tst_model_folders)
#include "tst_model_folders.moc"
