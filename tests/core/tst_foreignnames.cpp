// Names whose bytes are no text in the file system's encoding (a Latin-1 name from a peer or a mount
// with another name encoding): the program and the store audit stop at them alike, naming them, and
// never pass over them in silence.
#include "cli/StoreAudit.h"
#include "common/TextRules.h"
#include "store/clsData.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTest>
#include <algorithm>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

class tst_ForeignNames : public QObject {
    Q_OBJECT
private slots:
    void namesThatAreNoTextAreReported_data() {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<bool>("directory");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("listing");
        QTest::newRow("memo") << QByteArray("KvNtO-clerk1/KvNtO-[New Memos]/bob-\xe9.KVN") << false << 1005
                              << "KvNtO-clerk1/KvNtO-[New Memos]/bob-\\xe9.KVN" << 0;
        QTest::newRow("own folder") << QByteArray("KvNtO-clerk1/KvNtO-3-Caf\xe9") << true << 1000
                                    << "KvNtO-clerk1/KvNtO-3-Caf\\xe9" << 1;
        QTest::newRow("user directory") << QByteArray("KvNtO-\xe9ve") << true << 1000 << "KvNtO-\\xe9ve" << 2;
    }
    void namesThatAreNoTextAreReported() {
        QFETCH(QByteArray, entry);
        QFETCH(bool, directory);
        QFETCH(int, number);
        QFETCH(QString, shown);
        QFETCH(int, listing);
        StoreFixture store;
        store.MakeUser(QStringLiteral("clerk1"));
        const QByteArray path = QFile::encodeName(store.Root()) + entry;
        if (directory) {
            QCOMPARE(::mkdir(path.constData(), 0700), 0);
        } else {
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
            QVERIFY(fd >= 0);
            QCOMPARE(::write(fd, "x", 1), ssize_t(1));
            ::close(fd);
        }
        const std::function<void()> lists[] = {
            [] { clsData().GetFirstMemo(QStringLiteral("[New Memos]"), 0); },
            [] {
                qint32 index = 0;
                qint32 orderNo = 0;
                clsData().GetFirstNonDefFolder(QStringLiteral("clerk1"), index, orderNo);
            },
            [] {
                clsData users;
                for (QString id = users.GetFirstUserID(); !id.isEmpty(); id = users.GetNextUserID()) {
                }
            },
        };
        const FatalError stop = CatchFatal(lists[listing]);
        QCOMPARE(stop.Number, long(number));
        // Messages show a backslash doubled, so the name's "\xe9" reads "\\xe9" there.
        QVERIFY2(stop.Message.contains(modText::ForTerminal(store.Root() + shown)), qPrintable(stop.Message));

        const std::vector<StoreFinding> findings = modStoreAudit::AuditStore(store.Root(), nullptr);
        // (The fixture's user directory has no account file, which the audit reports as well.)
        const bool reported = std::any_of(findings.begin(), findings.end(), [&](const StoreFinding& f) {
            return f.Number == number && f.Path == store.Root() + shown;
        });
        QVERIFY(reported);
    }

    // On a terminal a byte that is no text and a name spelled with a backslash look apart, and an
    // invisible format character cannot turn a line around.
    void namesForTheTerminal() {
        QCOMPARE(modText::BytesForTerminal("a-\xe9.KVN"), QStringLiteral("a-\\xe9.KVN"));
        QCOMPARE(modText::BytesForTerminal("a-\\xe9.KVN"), QStringLiteral("a-\\\\xe9.KVN"));
        QCOMPARE(modText::BytesForTerminal("caf\xc3\xa9\x1b"), QStringLiteral("caf\u00e9\\x1b"));
        QCOMPARE(modText::ForTerminal(QStringLiteral("evil\u202Etxt.exe")), QStringLiteral("evil\\u202etxt.exe"));
        // A shown full name has its escapes already: the terminal gets them once.
        const QString shown = modText::ShownName(QStringLiteral("Ann\x1b[8m \\ Boss"));
        QCOMPARE(shown, QStringLiteral("Ann\\x1b[8m \\\\ Boss"));
        QCOMPARE(modText::ShownForTerminal(shown), shown);
        QCOMPARE(modText::ShownForTerminal(QStringLiteral("a\x1b\\x1b")), QStringLiteral("a\\x1b\\x1b"));
    }
};

QTEST_GUILESS_MAIN(tst_ForeignNames)
#include "tst_foreignnames.moc"
