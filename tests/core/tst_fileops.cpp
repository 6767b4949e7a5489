#include "store/clsData.h"
#include "support/TestSupport.h"

#include <QFileInfo>
#include <QTest>
#include <sys/stat.h>

namespace {
const QString kUser = QStringLiteral("clerk1");
const QString kNew = QStringLiteral("[New Memos]");
const QString kRead = QStringLiteral("[Read Memos]");
const QString kTrash = QStringLiteral("[Trash]");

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
        const QDateTime written = QFileInfo(store.Root() + Dir(kUser, "[Sent Memos]") + name + ".KVN").lastModified();
        store.PinClock(QDateTime(QDate(2001, 1, 1), QTime(9, 0)));
        QStringList copies;
        for (int i = 0; i < 2; ++i) {
            QString copy = QStringLiteral("untouched");
            QVERIFY(clsData().Copy(kUser, "[Sent Memos]", "bob", kNew, name, 0, 0, copy));
            copies << copy;
        }
        QCOMPARE(copies, (QStringList{name, name + "~1"}));
        QString twice;
        QVERIFY(clsData().Copy("bob", kNew, "bob", kNew, copies[1], 0, 0, twice));
        QCOMPARE(twice, name + "~1~1");
        QCOMPARE(QFileInfo(store.Root() + Dir("bob", kNew) + copies[1] + ".KVN").lastModified(), written);
        QCOMPARE(store.ReadFile(Dir("bob", kNew) + copies[1] + ".KVN"),
                 store.ReadFile(Dir(kUser, "[Sent Memos]") + name + ".KVN"));
    }

    void copyToAMissingFolderCreatesNothing() {
        StoreFixture store;
        store.MakeUser(kUser);
        const QString name = store.WriteMemo(kUser, QStringLiteral("[Sent Memos]"), QStringLiteral("hello"));
        QString copy = QStringLiteral("untouched");
        QVERIFY(!clsData().Copy(kUser, "[Sent Memos]", "gone", kNew, name, 0, 0, copy));
        QCOMPARE(copy, QStringLiteral("untouched"));
        QVERIFY(!store.Exists(QStringLiteral("KvNtO-gone")));
        QVERIFY(!clsData().Copy(kUser, "[Sent Memos]", kUser, kNew, QStringLiteral("no-such-memo"), 0, 0, copy));
    }

    void deleteMovesToTrashThenRemoves() {
        StoreFixture store;
        store.MakeUser(kUser);
        const QString name = store.WriteMemo(kUser, kNew, QStringLiteral("x"));
        QCOMPARE(clsData().DeleteFile(kUser, kNew, name, 0, QString(), 0), name);
        QVERIFY(!store.Exists(Dir(kUser, kNew) + name + ".KVN"));
        QVERIFY(store.Exists(Dir(kUser, kTrash) + name + ".KVN"));
        QCOMPARE(clsData().DeleteFile(kUser, kTrash, name, 0, QString(), 0), QString());
        QVERIFY(store.List(Dir(kUser, kTrash)).isEmpty());
        // A folder spelled like the trash in other letter case counts as the trash.
        store.MakeDir(Dir(kUser, "[TRASH]"));
        store.WriteFile(Dir(kUser, "[TRASH]") + "m.KVN", "x");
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
        QVERIFY(clsData().Copy(kUser, kRead, kUser, QStringLiteral("Projects"), first, 0, 4, copy));
        const QString moved = clsData().DeleteFile(kUser, kRead, first, 0, QStringLiteral("Projects"), 4);
        QCOMPARE(moved, first + "~1");
        QCOMPARE(store.List(QStringLiteral("KvNtO-clerk1/KvNtO-4-Projects")),
                 (QStringList{first + ".KVN", first + "~1.KVN"}));
        QVERIFY(store.List(Dir(kUser, kRead)).isEmpty());
    }

    void failedMoveKeepsTheSource() {
        StoreFixture store;
        store.MakeUser(kUser);
        const QString name = store.WriteMemo(kUser, kRead, QStringLiteral("x"));
        const FatalError e =
            CatchFatal([&] { clsData().DeleteFile(kUser, kRead, name, 0, QStringLiteral("Missing"), 9); });
        QCOMPARE(e.Number, 1015);
        QCOMPARE(e.Source, QStringLiteral("clsData.Delete method"));
        QCOMPARE(DescriptionOf(e), QStringLiteral("There was an error in deleting the following file: ") + name);
        QVERIFY(store.Exists(Dir(kUser, kRead) + name + ".KVN"));
    }

    void folderDirectories() {
        StoreFixture store;
        store.MakeUser(kUser);
        clsData().SaveFolder(QStringLiteral("Projects"), kUser, 12);
        clsData().SaveFolder(QStringLiteral("Projects"), kUser, 12);
        QVERIFY(store.Exists(QStringLiteral("KvNtO-clerk1/KvNtO-12-Projects")));
        clsData().RenameFolder(QStringLiteral("Projects"), QStringLiteral("Plans"), kUser, 12, 0);
        QVERIFY(store.Exists(QStringLiteral("KvNtO-clerk1/KvNtO-12-Plans")));
        clsData().RenameFolder(QStringLiteral("Plans"), QStringLiteral("Plans"), kUser, 12, 3);
        QVERIFY(store.Exists(QStringLiteral("KvNtO-clerk1/KvNtO-3-Plans")));
        QVERIFY(!store.Exists(QStringLiteral("KvNtO-clerk1/KvNtO-12-Plans")));
        store.WriteFile(QStringLiteral("KvNtO-clerk1/KvNtO-3-Plans/.kvtmp-left"), "x");
        clsData().DeleteFolder(QStringLiteral("Plans"), kUser, 3);
        QVERIFY(!store.Exists(QStringLiteral("KvNtO-clerk1/KvNtO-3-Plans")));

        const FatalError gone =
            CatchFatal([] { clsData().RenameFolder(QStringLiteral("Plans"), QStringLiteral("X"), kUser, 3, 0); });
        QCOMPARE(gone.Number, 1020);
        QCOMPARE(gone.Source, QStringLiteral("clsData.RenameFolder method"));
        QCOMPARE(DescriptionOf(gone), QStringLiteral("There was an error renaming a directory"));
    }

    void renameNeverReplacesAFolder() {
        StoreFixture store;
        store.MakeUser(kUser);
        clsData().SaveFolder(QStringLiteral("A"), kUser, 1);
        clsData().SaveFolder(QStringLiteral("B"), kUser, 2);
        const FatalError e =
            CatchFatal([] { clsData().RenameFolder(QStringLiteral("A"), QStringLiteral("B"), kUser, 1, 2); });
        QCOMPARE(e.Number, long(EEXIST));
        QCOMPARE(e.Source, QStringLiteral("modCommon:RenameDirectory Method"));
        QVERIFY(store.Exists(QStringLiteral("KvNtO-clerk1/KvNtO-1-A")));
    }

    void failingCallsNameTheirProcedure() {
        StoreFixture store;
        store.MakeUser(kUser);
        // Paths through a regular file fail even for root.
        store.WriteFile(QStringLiteral("KvNtO-filed"), "not a directory");
        store.WriteMemo(kUser, kNew, QStringLiteral("x"));
        const QList<QPair<QString, std::function<void()>>> cases{
            {"clsData:SaveDataToFile Method", [] { store_write("filed"); }},
            {"clsData:SaveFolder Method", [] { clsData().SaveFolder(QStringLiteral("P"), "filed", 1); }},
            {"clsData:GetFirstMemo Method", [] { clsData().GetFirstMemo(QStringLiteral("Absent"), 2); }},
            {"clsData:GetFirstNonDefFolder Method",
             [] {
                 qint32 i = 0;
                 clsData().GetFirstNonDefFolder("filed", i, i);
             }},
            {"clsData:DeleteFileWithoutTrash Method",
             [] { clsData().DeleteFileWithoutTrash(kUser, kNew, QStringLiteral("absent"), 0); }},
            {"clsData:DeleteFolder Method", [] { clsData().DeleteFolder(kNew, kUser, 0); }},
            {"clsData:DeleteFile Method",
             [] { clsData().DeleteFile(kUser, kTrash, QStringLiteral("absent"), 0, {}, 0); }},
        };
        for (const auto& [source, call] : cases) {
            const FatalError e = CatchFatal(call);
            QVERIFY2(e.Number > 0 && e.Number < 1000, qPrintable(source));
            QCOMPARE(e.Source, source);
        }
    }

    void strayFileIsNotFoundWhenRead() {
        StoreFixture store;
        store.MakeUser(kUser);
        store.WriteFile(Dir(kUser, kNew) + "notes.txt", "text");
        clsData listing;
        const QString memo = listing.GetFirstMemo(kNew, 0);
        const FatalError e = CatchFatal([&] {
            bool decode = false;
            qint32 count = 0;
            clsData().LoadDataFromFile(memo, kUser, kNew, 0, decode, false, count);
        });
        QCOMPARE(e.Number, 1005);
        QVERIFY(DescriptionOf(e).endsWith(Dir(kUser, kNew) + "notes.KVN"));
    }

    void permissionsFollowTheStore() {
        StoreFixture store;
        QVERIFY(::chmod(qPrintable(store.Root()), 02770) == 0);
        const mode_t oldMask = ::umask(077);
        clsData account;
        account.AddParameter(QStringLiteral("UserID"), kUser);
        QString accountFile = QStringLiteral("UserInfo");
        account.SaveDataToFile(accountFile, kUser, QString());
        store.WriteMemo(kUser, kNew, QStringLiteral("x"));
        clsData().SaveFolder(QStringLiteral("Own"), kUser, 1);
        ::umask(oldMask);
        struct stat st {};
        QVERIFY(::stat(qPrintable(store.Root() + "KvNtO-clerk1/KvNtO-1-Own"), &st) == 0);
        QCOMPARE(st.st_mode & 07777, mode_t(02770));
        for (const char* dir : {"KvNtO-clerk1", "KvNtO-clerk1/KvNtO-[New Memos]"}) {
            QVERIFY(::stat(qPrintable(store.Root() + dir), &st) == 0);
            QCOMPARE(st.st_mode & 07777, mode_t(02770));
        }
        QVERIFY(::stat(qPrintable(store.Root() + "KvNtO-clerk1/UserInfo.KVN"), &st) == 0);
        QCOMPARE(st.st_mode & 07777, mode_t(0660));
        const QString memo = store.List(Dir(kUser, kNew)).first();
        QVERIFY(::stat(qPrintable(store.Root() + Dir(kUser, kNew) + memo), &st) == 0);
        QCOMPARE(st.st_mode & 07777, mode_t(0660));
    }

private:
    static void store_write(const QString& sUserID) {
        clsData data;
        data.AddParameter(QStringLiteral("A"), QStringLiteral("1"));
        QString name;
        data.SaveDataToFile(name, sUserID, kNew);
    }
};

QTEST_GUILESS_MAIN(tst_FileOps)
#include "tst_fileops.moc"
