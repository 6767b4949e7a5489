/*
 * Exercises the store checks on real directories built by StoreFixture. One check decides whether
 * a directory offered as the memo store holds only the program's KvNtO- user directories. Others
 * normalise and test directory paths and rename directories. The tests also cover the advice given
 * when a group-writable store lacks the set-group-ID bit, and which names count as plain. Each
 * test builds its own fixture, and the permission test changes the fixture root's mode with chmod
 * before asking for advice.
 */
#include "store/StoreChecks.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTest>
#include <sys/stat.h>

namespace {
// This is the exact message for a path inside a user directory rather than at the store itself;
// foreign directories get a different message, checked only by its opening words.
const QString kSubDirectory = QStringLiteral("You have entered a sub-directory/folder within the common "
                                             "directory/folder and not the common directory/folder itself - Please "
                                             "try again");
}

class tst_StoreChecks : public QObject {
    Q_OBJECT
private slots:
    void directoryOfferedAsStore_data() {
        QTest::addColumn<QStringList>("dirs");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected"); // "", "sub" or "foreign"
        // Each row lists directories to create under the fixture root and a path to append to it.
        // The fixture always holds readme.txt, so plain files never count as foreign, and both the
        // empty and files-only rows expect no message.
        QTest::newRow("empty") << QStringList{} << ""
                               << "";
        QTest::newRow("only files") << QStringList{} << ""
                                    << "";
        QTest::newRow("store of users") << QStringList{"KvNtO-alice", "KvNtO-bob/KvNtO-[Trash]"} << ""
                                        << "";
        // Dot-directories and lost+found are passed over rather than reported.
        QTest::newRow("dot and lost+found") << QStringList{".snapshot", "lost+found"} << ""
                                            << "";
        QTest::newRow("foreign directory") << QStringList{"KvNtO-alice", "Projects"} << ""
                                           << "foreign";
        // The prefix is case-sensitive and must be followed by a name, so KvNtO- alone, kvnto-bob
        // and KvNtX-old are all foreign.
        QTest::newRow("prefix alone") << QStringList{"KvNtO-"} << ""
                                      << "foreign";
        QTest::newRow("prefix in other case") << QStringList{"kvnto-bob"} << ""
                                              << "foreign";
        QTest::newRow("parked directory") << QStringList{"KvNtX-old"} << ""
                                          << "foreign";
        // A path inside a user directory gives the sub-directory message, and the user directory's
        // name is matched without regard to case.
        QTest::newRow("a user directory") << QStringList{"KvNtO-alice"} << "KvNtO-alice/"
                                          << "sub";
        QTest::newRow("below a user directory, other case")
            << QStringList{"KvNtO-alice/KvNtO-[Trash]"} << "kvnto-alice/KvNtO-[Trash]/"
            << "sub";
    }
    void directoryOfferedAsStore() {
        QFETCH(QStringList, dirs);
        QFETCH(QString, path);
        QFETCH(QString, expected);
        StoreFixture store;
        store.WriteFile(QStringLiteral("readme.txt"), "x");
        for (const QString& dir : dirs)
            store.MakeDir(dir);
        // Root() ends with a slash, so the row's path is appended directly.
        const QString message = modCommon::ValidateKvNtoSubDirectories(store.Root() + path);
        if (expected.isEmpty())
            QCOMPARE(message, QString());
        else if (expected == QLatin1String("sub"))
            QCOMPARE(message, kSubDirectory);
        else
            QVERIFY(message.startsWith(QStringLiteral("The directory/folder entered cannot be used for Kelvanote as "
                                                      "there are sub-directories/folders in this directory/folder "
                                                      "which were not created by Kelvanote - ")));
    }

    void directoryHelpers() {
        StoreFixture store;
        QString empty;
        // CheckDirectory fails on an empty path and otherwise appends one trailing slash in place;
        // a second call leaves a path that already ends in a slash unchanged.
        QVERIFY(!modCommon::CheckDirectory(empty));
        QString path = QStringLiteral("/srv/memos");
        QVERIFY(modCommon::CheckDirectory(path));
        QCOMPARE(path, QStringLiteral("/srv/memos/"));
        QVERIFY(modCommon::CheckDirectory(path));
        QCOMPARE(path, QStringLiteral("/srv/memos/"));

        QVERIFY(modCommon::DoesDirectoryExist(store.Root()));
        QVERIFY(!modCommon::DoesDirectoryExist(store.Root() + "absent/"));
        store.WriteFile(QStringLiteral("file"), "x");
        // A plain file at the path is not a directory, and an empty path never is one.
        QVERIFY(!modCommon::DoesDirectoryExist(store.Root() + "file/"));
        QVERIFY(!modCommon::DoesDirectoryExist(QString()));

        store.MakeDir(QStringLiteral("a"));
        // Paths ending in slashes are accepted; renaming a source that no longer exists returns
        // false.
        QVERIFY(modCommon::RenameDirectory(store.Root() + "a/", store.Root() + "b/"));
        QVERIFY(store.Exists(QStringLiteral("b")) && !store.Exists(QStringLiteral("a")));
        QVERIFY(!modCommon::RenameDirectory(store.Root() + "a", store.Root() + "c"));
    }

    // A refusal of the file system in a group-writable store without the set-group-ID bit is
    // followed by what is wrong and the commands that mend it, the store's path quoted for a shell.
    void missingSetGroupIdIsNamedWithItsFix() {
        StoreFixture store;
        const QByteArray root = QFile::encodeName(store.Root());
        // 02770 is group-writable with set-group-ID and 0750 is not group-writable; only 0770,
        // group-writable without the bit, yields advice.
        QCOMPARE(::chmod(root.constData(), 02770), 0);
        QVERIFY(modCommon::MissingSetGroupIdAdvice().isEmpty());
        QCOMPARE(::chmod(root.constData(), 0750), 0);
        QVERIFY(modCommon::MissingSetGroupIdAdvice().isEmpty());
        QCOMPARE(::chmod(root.constData(), 0770), 0);
        // Root() ends with a slash, which is dropped before the path is wrapped in single quotes,
        // as the advice quotes it.
        QString quoted = store.Root();
        quoted.chop(1);
        quoted = '\'' + quoted + '\'';
        const QString advice = modCommon::MissingSetGroupIdAdvice();
        QVERIFY2(advice.contains(QStringLiteral("lacks the set-group-ID bit")), qPrintable(advice));
        QVERIFY2(advice.contains(QStringLiteral("chmod g+s ") + quoted + QStringLiteral(" - ")), qPrintable(advice));
        QVERIFY2(advice.contains(QStringLiteral("find ") + quoted + QStringLiteral(" -type d -exec chmod g+s {} +")),
                 qPrintable(advice));
    }

    void plainNames() {
        // Ordinary text, digits, inner dots, blanks and a lone dash are plain; empty, . and ..,
        // either slash and an embedded NUL are not.
        for (const char* name : {"alice", "007", "a.b", "x y", "-"})
            QVERIFY2(modCommon::IsPlainName(QString::fromLatin1(name)), name);
        for (const QString& name : {QString(), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("a/b"),
                                    QStringLiteral("a\\b"), QStringLiteral("a") + QChar(0)})
            QVERIFY2(!modCommon::IsPlainName(name), qPrintable(name));
    }
};

QTEST_GUILESS_MAIN(tst_StoreChecks)
#include "tst_storechecks.moc"
