/*
 * Checks how store directory names are parsed: folder directories named KvNtO-<order>-<folder>,
 * user directories named KvNtO-<user>, and the default folder names. It also checks how the
 * extension is taken off a memo file name. Each folder row gives a name and whether it is
 * accepted, and for accepted names the expected folder and order number.
 */
#include "store/StorePaths.h"

#include <QTest>

class tst_StorePaths : public QObject {
    Q_OBJECT
private slots:
    // Only the names the program makes are read as folder directories: anything else in a user
    // directory is foreign and must not be taken for a folder.
    void folderDirectoryNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("ours");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("orderNo");
        // A folder directory is accepted only with ASCII digits from 1 to 2147483647 (the largest
        // qint32) and no leading zero, then a dash and a non-empty name other than "..". The first
        // dash after the number splits the name, so "a-b" keeps its dash.
        QTest::newRow("plain") << "KvNtO-1-Work" << true << "Work" << 1;
        QTest::newRow("large number") << "KvNtO-2147483647-A" << true << "A" << 2147483647;
        QTest::newRow("dash in the name") << "KvNtO-12-a-b" << true << "a-b" << 12;
        QTest::newRow("default folder has no number") << "KvNtO-[Trash]" << false << "" << 0;
        QTest::newRow("leading zero") << "KvNtO-01-Work" << false << "" << 0;
        QTest::newRow("zero") << "KvNtO-0-Work" << false << "" << 0;
        // 2147483648 is one past the qint32 maximum, so the name is rejected.
        QTest::newRow("too large") << "KvNtO-2147483648-Work" << false << "" << 0;
        QTest::newRow("no name") << "KvNtO-3-" << false << "" << 0;
        QTest::newRow("no dash") << "KvNtO-3Work" << false << "" << 0;
        QTest::newRow("non-ASCII digit") << QStringLiteral("KvNtO-\u0663-Work") << false << "" << 0;
        QTest::newRow("passed-over prefix") << "KvNtX-1-Work" << false << "" << 0;
        QTest::newRow("prefix case") << "kvnto-1-Work" << false << "" << 0;
        QTest::newRow("prefix alone") << "KvNtO-" << false << "" << 0;
        QTest::newRow("dot-dot name") << "KvNtO-1-.." << false << "" << 0;
    }
    void folderDirectoryNames() {
        QFETCH(QString, name);
        QFETCH(bool, ours);
        QFETCH(QString, folder);
        QFETCH(int, orderNo);
        QString gotFolder;
        qint32 gotOrderNo = 0;
        // Folder and order number are compared only for accepted names; the outputs for a rejected
        // name are not checked.
        QCOMPARE(modStorePaths::ParseFolderDirectoryName(name, gotFolder, gotOrderNo), ours);
        if (ours) {
            QCOMPARE(gotFolder, folder);
            QCOMPARE(gotOrderNo, orderNo);
        }
    }

    void userAndDefaultDirectoryNames() {
        QString user;
        // The user name is whatever follows the prefix; an empty name, a slash, ".." or a wrong
        // prefix is rejected.
        QVERIFY(modStorePaths::ParseUserDirectoryName(QStringLiteral("KvNtO-alice"), user));
        QCOMPARE(user, QStringLiteral("alice"));
        for (const char* name : {"KvNtO-", "KvNtX-alice", "alice", "KvNtO-a/b", "KvNtO-.."})
            QVERIFY2(!modStorePaths::ParseUserDirectoryName(QString::fromLatin1(name), user), name);

        // Only [New Memos] and [Trash] with the prefix are default folders here; [Junk] and a bare
        // [Trash] are not.
        QVERIFY(modStorePaths::IsDefaultFolderDirectoryName(QStringLiteral("KvNtO-[New Memos]")));
        QVERIFY(modStorePaths::IsDefaultFolderDirectoryName(QStringLiteral("KvNtO-[Trash]")));
        QVERIFY(!modStorePaths::IsDefaultFolderDirectoryName(QStringLiteral("KvNtO-[Junk]")));
        QVERIFY(!modStorePaths::IsDefaultFolderDirectoryName(QStringLiteral("[Trash]")));
    }

    void fileExtension() {
        // The .KVN extension is taken off, leaving memo1.
        QCOMPARE(modStorePaths::TakeOffFileExt(QStringLiteral("memo1.KVN")), QStringLiteral("memo1"));
        // Too short to carry the extension: kept whole so that it is reported, not lost.
        QCOMPARE(modStorePaths::TakeOffFileExt(QStringLiteral(".KVN")), QStringLiteral(".KVN"));
    }
};

QTEST_GUILESS_MAIN(tst_StorePaths)
#include "tst_storepaths.moc"
