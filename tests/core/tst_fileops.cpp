/*
 * Tests clsData's file operations on a scratch store from StoreFixture. Each user has a directory
 * KvNtO-user, and each folder under it is KvNtO-name, or KvNtO-number-name for a numbered folder.
 * The tests cover copying, deleting (moving to the trash, removing from the trash, moving into a
 * folder), saving, renaming and deleting folders, and listing memos, checking the files left on
 * disk each time. A name taken or an entry gone because another copy of the program acted first is
 * reported through Vanished or NotEmpty, and the program keeps running. Any other failure goes
 * through the throwing presenter and is checked through CatchFatal's number, source and
 * description; a number of -1 there means nothing was raised. The last tests check access lists
 * and permission bits, which depend on the store root's mode.
 */
#include "store/FilePublish.h"
#include "store/clsData.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {
const QString kUser = QStringLiteral("clerk1");
const QString kNew = QStringLiteral("[New Memos]");
const QString kRead = QStringLiteral("[Read Memos]");
const QString kTrash = QStringLiteral("[Trash]");

// Builds the store-relative path of a named folder; for example, Dir("clerk1", "[Trash]") gives
// "KvNtO-clerk1/KvNtO-[Trash]/". Numbered folders are spelled out in full at each use instead.
QString Dir(const QString& sUserID, const QString& sFolder) {
    return QStringLiteral("KvNtO-") + sUserID + QStringLiteral("/KvNtO-") + sFolder + '/';
}
} // namespace

class tst_FileOps : public QObject {
    Q_OBJECT
private slots:
    void copyKeepsNameAndDateOrTakesTheNextSuffix() {
        StoreFixture store;
        store.MakeUser(kUser);
        store.MakeUser(QStringLiteral("bob"));
        const QString name = store.WriteMemo(kUser, QStringLiteral("[Sent Memos]"), QStringLiteral("hello"));
        // Read before the clock is pinned, so the comparison further down shows that a copy keeps
        // the source's modification time rather than the pinned time.
        const QDateTime written = QFileInfo(store.Root() + Dir(kUser, "[Sent Memos]") + name + ".KVN").lastModified();
        store.PinClock(QDateTime(QDate(2001, 1, 1), QTime(9, 0)));
        QStringList copies;
        for (int i = 0; i < 2; ++i) {
            QString copy = QStringLiteral("untouched");
            // The two zeros are the folder numbers of source and target. copy receives the name
            // the file was stored under.
            QVERIFY(clsData().Copy(kUser, "[Sent Memos]", "bob", kNew, name, 0, 0, copy));
            copies << copy;
        }
        // The first copy keeps the name. The second finds that name taken and gets the suffix ~1.
        QCOMPARE(copies, (QStringList{name, name + "~1"}));
        QString twice;
        QVERIFY(clsData().Copy("bob", kNew, "bob", kNew, copies[1], 0, 0, twice));
        // Suffixes stack: copying name~1 where that name already exists gives name~1~1, not
        // name~2.
        QCOMPARE(twice, name + "~1~1");
        QCOMPARE(QFileInfo(store.Root() + Dir("bob", kNew) + copies[1] + ".KVN").lastModified(), written);
        // The copy is byte for byte the same as the source memo.
        QCOMPARE(store.ReadFile(Dir("bob", kNew) + copies[1] + ".KVN"),
                 store.ReadFile(Dir(kUser, "[Sent Memos]") + name + ".KVN"));
    }

    void copyToAMissingFolderCreatesNothing() {
        StoreFixture store;
        store.MakeUser(kUser);
        const QString name = store.WriteMemo(kUser, QStringLiteral("[Sent Memos]"), QStringLiteral("hello"));
        QString copy = QStringLiteral("untouched");
        // The target user does not exist. Copy fails, leaves the out-parameter unchanged and
        // creates no directory for that user.
        QVERIFY(!clsData().Copy(kUser, "[Sent Memos]", "gone", kNew, name, 0, 0, copy));
        QCOMPARE(copy, QStringLiteral("untouched"));
        QVERIFY(!store.Exists(QStringLiteral("KvNtO-gone")));
        // A memo that does not exist also makes Copy return false. This call is not wrapped in
        // CatchFatal, so raising an error here would not be caught.
        QVERIFY(!clsData().Copy(kUser, "[Sent Memos]", kUser, kNew, QStringLiteral("no-such-memo"), 0, 0, copy));
    }

    void deleteMovesToTrashThenRemoves() {
        StoreFixture store;
        store.MakeUser(kUser);
        const QString name = store.WriteMemo(kUser, kNew, QStringLiteral("x"));
        // With no target folder, DeleteFile moves the memo into the trash and returns the name it
        // has there.
        QCOMPARE(clsData().DeleteFile(kUser, kNew, name, 0, QString(), 0), name);
        QVERIFY(!store.Exists(Dir(kUser, kNew) + name + ".KVN"));
        QVERIFY(store.Exists(Dir(kUser, kTrash) + name + ".KVN"));
        // Deleting from the trash removes the file and returns an empty name.
        QCOMPARE(clsData().DeleteFile(kUser, kTrash, name, 0, QString(), 0), QString());
        QVERIFY(store.List(Dir(kUser, kTrash)).isEmpty());
        // A folder spelled like the trash in other letter case counts as the trash.
        store.MakeDir(Dir(kUser, "[TRASH]"));
        store.WriteFile(Dir(kUser, "[TRASH]") + "m.KVN", "x");
        // The memo in [TRASH] is removed outright instead of being moved into [Trash].
        QCOMPARE(clsData().DeleteFile(kUser, QStringLiteral("[TRASH]"), "m", 0, QString(), 0), QString());
        QVERIFY(store.List(Dir(kUser, "[TRASH]")).isEmpty());
        QVERIFY(store.List(Dir(kUser, kTrash)).isEmpty());
    }

    void moveIntoAFolderHoldingTheName() {
        StoreFixture store;
        store.MakeUser(kUser);
        store.MakeDir(QStringLiteral("KvNtO-clerk1/KvNtO-4-Projects"));
        const QString first = store.WriteMemo(kUser, kRead, QStringLiteral("one"));
        QString copy;
        // The copy puts the memo's name into Projects (number 4), so the move that follows finds
        // that name already in use.
        QVERIFY(clsData().Copy(kUser, kRead, kUser, QStringLiteral("Projects"), first, 0, 4, copy));
        const QString moved = clsData().DeleteFile(kUser, kRead, first, 0, QStringLiteral("Projects"), 4);
        // The move takes the next suffix, as a copy would, and returns it. The source folder is
        // left empty.
        QCOMPARE(moved, first + "~1");
        QCOMPARE(store.List(QStringLiteral("KvNtO-clerk1/KvNtO-4-Projects")),
                 (QStringList{first + ".KVN", first + "~1.KVN"}));
        QVERIFY(store.List(Dir(kUser, kRead)).isEmpty());
    }

    // A copy delivered into another member's "[New Memos]" is readable by her alone where the file
    // system keeps access lists; the group gets nothing.
    void aDeliveredCopyIsForItsRecipientOnly() {
        // Giving the folder to another owner needs root.
        if (::geteuid() != 0)
            QSKIP("needs root to give the recipient's folder another owner");
        StoreFixture store;
        store.MakeUser(kUser);
        store.MakeUser(QStringLiteral("bob"));
        const QString bobNew = store.Root() + Dir("bob", kNew);
        // The uid 4242 set here appears again as the named user in the expected access list below.
        QCOMPARE(::chown(QFile::encodeName(bobNew).constData(), 4242, 4242), 0);
        const QString name = store.WriteMemo(kUser, QStringLiteral("[Sent Memos]"), QStringLiteral("hello"));
        QString copy;
        QVERIFY(clsData().Copy(kUser, "[Sent Memos]", "bob", kNew, name, 0, 0, copy));
        const QByteArray path = QFile::encodeName(bobNew + copy + ".KVN");
        char acl[128];
        // Reads the raw extended attribute that holds the file's access list in the kernel's
        // binary form. 128 bytes is enough for the six entries expected.
        const ssize_t size = ::getxattr(path.constData(), "system.posix_acl_access", acl, sizeof acl);
        if (size < 0 && (errno == EOPNOTSUPP || errno == ENOTSUP))
            QSKIP("the test's file system keeps no access lists");
        // version 2; user::rw-, user:4242:r--, group::---, mask::r--, other::---
        const QByteArray expected = QByteArray::fromHex("02000000"
                                                        "01000600ffffffff"
                                                        "0200040092100000"
                                                        "04000000ffffffff"
                                                        "10000400ffffffff"
                                                        "20000000ffffffff");
        // The whole attribute is compared, so an extra entry or a changed permission fails the
        // test.
        QCOMPARE(QByteArray(acl, int(size)), expected);
    }

    void failedMoveKeepsTheSource() {
        StoreFixture store;
        store.MakeUser(kUser);
        const QString name = store.WriteMemo(kUser, kRead, QStringLiteral("x"));
        // A folder gone is another copy's folder command: the memo stays, and the user is told.
        clsData mover;
        // No directory exists for folder number 9, so DeleteFile returns an empty name and sets
        // Vanished.
        QCOMPARE(mover.DeleteFile(kUser, kRead, name, 0, QStringLiteral("Missing"), 9), QString());
        QVERIFY(mover.Vanished());
        QVERIFY(store.Exists(Dir(kUser, kRead) + name + ".KVN"));
        // Any other failure of the move stops the program, the memo still in its place (a share out
        // of reach is no failed removal: see tst_unreachable).
        modPublish::Calls().RenameNoReplace = [](int, const char*, int, const char*) { return ENOSPC; };
        const FatalError e = CatchFatal([&] { clsData().DeleteFile(kUser, kRead, name, 0, QString(), 0); });
        // Reset straight away so the replaced call does not reach the checks below or later tests.
        modPublish::ResetCalls();
        QCOMPARE(e.Number, 1015);
        QCOMPARE(e.Source, QStringLiteral("clsData.Delete method"));
        QCOMPARE(DescriptionOf(e), QStringLiteral("There was an error in deleting the following file: ") + name);
        QVERIFY(store.Exists(Dir(kUser, kRead) + name + ".KVN"));
    }

    void folderDirectories() {
        StoreFixture store;
        store.MakeUser(kUser);
        clsData().SaveFolder(QStringLiteral("Projects"), kUser, 12);
        // Saving a folder that already exists must not stop the program.
        clsData().SaveFolder(QStringLiteral("Projects"), kUser, 12);
        QVERIFY(store.Exists(QStringLiteral("KvNtO-clerk1/KvNtO-12-Projects")));
        // A new number of 0 keeps the old number 12. The next rename, with a new number of 3,
        // moves the folder to KvNtO-3-Plans.
        clsData().RenameFolder(QStringLiteral("Projects"), QStringLiteral("Plans"), kUser, 12, 0);
        QVERIFY(store.Exists(QStringLiteral("KvNtO-clerk1/KvNtO-12-Plans")));
        clsData().RenameFolder(QStringLiteral("Plans"), QStringLiteral("Plans"), kUser, 12, 3);
        QVERIFY(store.Exists(QStringLiteral("KvNtO-clerk1/KvNtO-3-Plans")));
        QVERIFY(!store.Exists(QStringLiteral("KvNtO-clerk1/KvNtO-12-Plans")));
        // A leftover temporary file inside the folder does not stop DeleteFolder from removing the
        // directory.
        store.WriteFile(QStringLiteral("KvNtO-clerk1/KvNtO-3-Plans/.kvtmp-left"), "x");
        clsData().DeleteFolder(QStringLiteral("Plans"), kUser, 3);
        QVERIFY(!store.Exists(QStringLiteral("KvNtO-clerk1/KvNtO-3-Plans")));

        // Gone: another copy of the program renamed or removed it first.
        clsData renamer;
        QVERIFY(!renamer.RenameFolder(QStringLiteral("Plans"), QStringLiteral("X"), kUser, 3, 0));
        QVERIFY(renamer.Vanished());
        const FatalError gone =
            CatchFatal([] { clsData().RenameFolder(QStringLiteral("Plans"), QStringLiteral("X"), "nobody", 3, 0); });
        QCOMPARE(gone.Number, 1020);
        QCOMPARE(gone.Source, QStringLiteral("clsData.RenameFolder method"));
        QCOMPARE(DescriptionOf(gone), QStringLiteral("There was an error renaming a directory"));
    }

    void renameNeverReplacesAFolder() {
        StoreFixture store;
        store.MakeUser(kUser);
        clsData().SaveFolder(QStringLiteral("A"), kUser, 1);
        clsData().SaveFolder(QStringLiteral("B"), kUser, 2);
        // Another copy of the program took the name first, with the same number or another: a conflict
        // the user is told of, never a stop, and never two folders of one name.
        for (const qint32 number : {2, 5}) {
            clsData renamer;
            QVERIFY(!renamer.RenameFolder(QStringLiteral("A"), QStringLiteral("B"), kUser, 1, number));
            QVERIFY(renamer.Vanished());
            QVERIFY(store.Exists(QStringLiteral("KvNtO-clerk1/KvNtO-1-A")));
            QVERIFY(!store.Exists(QStringLiteral("KvNtO-clerk1/KvNtO-5-B")));
        }
        clsData maker;
        // "b" differs from the existing "B" only in letter case and is still refused.
        QVERIFY(!maker.SaveFolder(QStringLiteral("b"), kUser, 7));
        QVERIFY(!store.Exists(QStringLiteral("KvNtO-clerk1/KvNtO-7-b")));
        // Saving the existing B again under its own number still succeeds.
        QVERIFY(clsData().SaveFolder(QStringLiteral("B"), kUser, 2));
    }

    void failingCallsNameTheirProcedure() {
        StoreFixture store;
        store.MakeUser(kUser);
        // A regular file where a store directory belongs is no directory of ours.
        store.WriteFile(QStringLiteral("KvNtO-filed"), "not a directory");
        store.WriteMemo(kUser, kNew, QStringLiteral("x"));
        // Each entry holds the expected source, the expected number and a call that needs user
        // "filed"'s directory. All three expect 1000, with a description ending in the file's full
        // path.
        const QList<std::tuple<QString, long, std::function<void()>>> cases{
            {"clsData:SaveDataToFile Method", 1000, [] { store_write("filed"); }},
            {"clsData:SaveFolder Method", 1000, [] { clsData().SaveFolder(QStringLiteral("P"), "filed", 1); }},
            {"clsData:GetFirstNonDefFolder Method", 1000,
             [] {
                 qint32 i = 0;
                 clsData().GetFirstNonDefFolder("filed", i, i);
             }},
        };
        for (const auto& [source, number, call] : cases) {
            const FatalError e = CatchFatal(call);
            QCOMPARE(e.Number, number);
            QCOMPARE(e.Source, source);
            if (number == 1000)
                QVERIFY(DescriptionOf(e).endsWith(store.Root() + "KvNtO-filed"));
        }
        // A folder that another copy of the program moved a memo into meanwhile stays, with a notice.
        clsData remover;
        // [New Memos] holds a memo, so DeleteFolder keeps the folder and sets NotEmpty rather than
        // Vanished.
        remover.DeleteFolder(kNew, kUser, 0);
        QVERIFY(remover.NotEmpty());
        QVERIFY(!remover.Vanished());
        QVERIFY(store.Exists(Dir(kUser, kNew)));
    }

    // What another copy of the program moved away is passed over, never reported.
    void goneEntriesAreSkipped() {
        StoreFixture store;
        store.MakeUser(kUser);
        // Each call names a folder or memo that does not exist. None may raise an error, and each
        // must set Vanished.
        const QList<std::function<void(clsData&)>> calls{
            [](clsData& d) { QVERIFY(d.GetFirstMemo(QStringLiteral("Absent"), 2).isEmpty()); },
            [](clsData& d) { d.DeleteFileWithoutTrash(kUser, kNew, QStringLiteral("absent"), 0); },
            [](clsData& d) { QVERIFY(d.DeleteFile(kUser, kTrash, QStringLiteral("absent"), 0, {}, 0).isEmpty()); },
            [](clsData& d) { QVERIFY(d.DeleteFile(kUser, kNew, QStringLiteral("absent"), 0, {}, 0).isEmpty()); },
            [](clsData& d) { d.DeleteFolder(QStringLiteral("Absent"), kUser, 2); },
            [](clsData& d) {
                bool decode = false;
                qint32 count = 0;
                QVERIFY(!d.LoadDataFromFile(QStringLiteral("absent"), kUser, kNew, 0, decode, false, count));
            },
        };
        for (const auto& call : calls) {
            clsData data;
            // A new clsData for each call, so one call's Vanished cannot carry over to the next.
            QCOMPARE(CatchFatal([&] { call(data); }).Number, -1L);
            QVERIFY(data.Vanished());
        }
        // None of the deletes of absent memos put anything into the trash.
        QCOMPARE(store.List(Dir(kUser, kTrash)), QStringList());
    }

    void strayFileIsNotFoundWhenListed() {
        StoreFixture store;
        store.MakeUser(kUser);
        store.WriteFile(Dir(kUser, kNew) + "notes.txt", "text");
        const FatalError e = CatchFatal([&] { clsData().GetFirstMemo(kNew, 0); });
        QCOMPARE(e.Number, 1005);
        // The description names the stray file with .KVN in place of its own extension, so
        // notes.txt is reported as notes.KVN.
        QVERIFY(DescriptionOf(e).endsWith(Dir(kUser, kNew) + "notes.KVN"));
    }

    // Two names that stand for one memo name stop the listing at whichever of them comes second;
    // names that differ after folding are all listed.
    void namesForOneMemoStopTheListing_data() {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("pair"); // empty: no stop
        // Starts with U+212A KELVIN SIGN, which Unicode case folding maps to "k", so this name and
        // key.KVN stand for one memo.
        const QString kelvinKey = QStringLiteral("\u212Aey.KVN");
        QTest::newRow("plain names") << QStringList{"a-1.KVN", "b-2.KVN", "c-3.KVN"} << QStringList();
        QTest::newRow("capitals, distinct") << QStringList{"a-1.KVN", "B-2.KVN"} << QStringList();
        QTest::newRow("capitals") << QStringList{"a-1.KVN", "memo.KVN", "MEMO.KVN"}
                                  << QStringList{"memo.KVN", "MEMO.KVN"};
        QTest::newRow("extension in small letters")
            << QStringList{"memo.KVN", "b-2.KVN", "memo.kvn"} << QStringList{"memo.KVN", "memo.kvn"};
        QTest::newRow("folded beyond ASCII")
            << QStringList{"key.KVN", "b-2.KVN", kelvinKey} << QStringList{"key.KVN", kelvinKey};
    }
    void namesForOneMemoStopTheListing() {
        QFETCH(QStringList, files);
        QFETCH(QStringList, pair);
        StoreFixture store;
        store.MakeUser(kUser);
        for (const QString& file : files)
            store.WriteFile(Dir(kUser, kNew) + file, "text");
        QStringList listed;
        // The listing runs inside CatchFatal so that a stop ends the loop. In the case with no
        // stop, the names collected are then compared with the files written.
        const FatalError e = CatchFatal([&] {
            clsData data;
            for (QString name = data.GetFirstMemo(kNew, 0); !name.isEmpty(); name = data.GetNextMemo())
                listed << name + ".KVN";
        });
        if (pair.isEmpty()) {
            QCOMPARE(e.Number, -1L);
            listed.sort();
            files.sort();
            QCOMPARE(listed, files);
            return;
        }
        QCOMPARE(e.Number, 1005L);
        const QString description = DescriptionOf(e);
        // Which name of the pair comes second depends on directory order, so either path may be
        // the one named.
        QVERIFY2(description.endsWith(Dir(kUser, kNew) + pair[0]) || description.endsWith(Dir(kUser, kNew) + pair[1]),
                 qPrintable(description));
    }

    // Only "[New Memos]" takes files from other members; what the group may do is at most what the
    // store's own bits allow.
    void permissionsFollowTheStore_data() {
        QTest::addColumn<int>("rootMode");
        QTest::addColumn<QList<int>>(
            "modes"); // user dir, account, [New Memos], a memo its owner put there, own folder, [Read Memos] memo
        // A memo that the folder's owner writes into her own "[New Memos]" needs no reader but her.
        QTest::newRow("shared by a group") << 02770 << QList<int>{02750, 0640, 03730, 0600, 02700, 0600};
        QTest::newRow("group may only read") << 02750 << QList<int>{02750, 0640, 03710, 0600, 02700, 0600};
        QTest::newRow("one owner") << 0700 << QList<int>{0700, 0600, 01700, 0600, 0700, 0600};
    }
    void permissionsFollowTheStore() {
        QFETCH(int, rootMode);
        QFETCH(QList<int>, modes);
        StoreFixture store;
        // The root's mode decides what the store grants the group.
        QVERIFY(::chmod(qPrintable(store.Root()), mode_t(rootMode)) == 0);
        // Zero umask, so the modes seen are the ones the code chose rather than ones cut down by
        // the process mask. The mask is restored after the last file is made.
        const mode_t oldMask = ::umask(0);
        clsData account;
        account.AddParameter(QStringLiteral("UserID"), kUser);
        QString accountFile = QStringLiteral("UserInfo");
        // Creates the user's directory and its UserInfo.KVN file, the second path checked below.
        account.SaveDataToFile(accountFile, kUser, QString());
        for (const QString& folder : {kNew, kRead})
            clsData().SaveFolder(folder, kUser, 0);
        const QString delivered = store.WriteMemo(kUser, kNew, QStringLiteral("x"));
        const QString kept = store.WriteMemo(kUser, kRead, QStringLiteral("x"));
        clsData().SaveFolder(QStringLiteral("Own"), kUser, 1);
        ::umask(oldMask);
        const QStringList paths{"KvNtO-clerk1",
                                "KvNtO-clerk1/UserInfo.KVN",
                                Dir(kUser, kNew),
                                Dir(kUser, kNew) + delivered + ".KVN",
                                "KvNtO-clerk1/KvNtO-1-Own",
                                Dir(kUser, kRead) + kept + ".KVN"};
        for (int i = 0; i < paths.size(); ++i) {
            // Compares the permission, set-id and sticky bits. On a mismatch the message shows the
            // actual mode in octal.
            struct stat st {};
            QVERIFY(::stat(qPrintable(store.Root() + paths[i]), &st) == 0);
            QVERIFY2((st.st_mode & 07777) == mode_t(modes[i]),
                     qPrintable(paths[i] + QStringLiteral(": %1").arg(st.st_mode & 07777, 0, 8)));
        }
    }

private:
    // Saves a one-parameter memo into the given user's [New Memos] with an empty name.
    static void store_write(const QString& sUserID) {
        clsData data;
        data.AddParameter(QStringLiteral("A"), QStringLiteral("1"));
        QString name;
        data.SaveDataToFile(name, sUserID, kNew);
    }
};

QTEST_GUILESS_MAIN(tst_FileOps)
#include "tst_fileops.moc"
