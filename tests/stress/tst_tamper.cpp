// Every way the store can be changed by hand that the program refuses: the program stops with the
// right error naming the right entry, and the store audit reports the same number and path.
#include "QuarantineCheck.h"
#include "StressSupport.h"
#include "cli/StoreAudit.h"
#include "common/modErrorHandling.h"
#include "model/clsFolder.h"
#include "support/ModelFixture.h"

#include <QTest>
#include <functional>

namespace {

enum class Action { LoadAccounts, LoadFolders, ReadFolder };

struct TamperCase {
    const char* Name;
    std::function<QString(StoreFixture&)> Tamper; // returns the path the error must name
    Action Do;
    QString Folder; // for ReadFolder
    long Number;
    bool PathInMessage = true;
};

QString Memo(const QByteArray& from, const QByteArray& to, const QByteArray& flag = "False", bool withSubject = true) {
    QList<QPair<QByteArray, QByteArray>> parameters{
        {"Critical", flag}, {"Draft", "False"}, {"From", from}, {"ReadReceipt", "False"}};
    if (withSubject)
        parameters.append(qMakePair(QByteArray("Subject"), QByteArray("s")));
    parameters.append(qMakePair(QByteArray("To"), to));
    parameters.append(qMakePair(QByteArray("Content"), QByteArray("c")));
    return QString::fromLatin1(ParameterFileBytes(parameters).toBase64());
}

QString PutFile(StoreFixture& store, const QString& sRelative, const QByteArray& bytes) {
    store.WriteFile(sRelative, bytes);
    return store.Root() + sRelative;
}

QString PutMemoFile(StoreFixture& store, const QString& sFolderDir, const QString& sBase64) {
    return PutFile(store, QStringLiteral("KvNtO-clerk1/") + sFolderDir + QStringLiteral("/bob-990101-101010.KVN"),
                   QByteArray::fromBase64(sBase64.toLatin1()));
}

QString MakeDir(StoreFixture& store, const QString& sRelative) {
    store.MakeDir(sRelative);
    return store.Root() + sRelative;
}

const QByteArray kAccountVerifier = "pbkdf2-sha256$1000$00112233445566778899aabbccddeeff$"
                                    "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";

QByteArray Account(const QByteArray& userID, const QByteArray& verifier = kAccountVerifier, bool withPhone = true) {
    QList<QPair<QByteArray, QByteArray>> parameters{{"UserID", userID}, {"FullName", "Bob"}, {"Password", verifier}};
    if (withPhone)
        parameters.append(qMakePair(QByteArray("TelephoneNo"), QByteArray()));
    parameters.append(qMakePair(QByteArray("DateCreated"), QByteArray("09:05:03 7/Dec/1999")));
    return ParameterFileBytes(parameters);
}

QList<TamperCase> Cases() {
    const QString bobAccount = QStringLiteral("KvNtO-bob/UserInfo.KVN");
    return {
        {"foreign directory in the store",
         [](auto& s) { return MakeDir(s, "Projects"); },
         Action::LoadAccounts,
         {},
         1000},
        {"prefix alone", [](auto& s) { return MakeDir(s, "KvNtO-"); }, Action::LoadAccounts, {}, 1000},
        {"prefix in other case", [](auto& s) { return MakeDir(s, "kvnto-dave"); }, Action::LoadAccounts, {}, 1000},
        {"foreign directory in a user directory",
         [](auto& s) { return MakeDir(s, "KvNtO-clerk1/Old"); },
         Action::LoadFolders,
         {},
         1000},
        {"folder without a name",
         [](auto& s) { return MakeDir(s, "KvNtO-clerk1/KvNtO-3-"); },
         Action::LoadFolders,
         {},
         1000},
        {"folder without an order number",
         [](auto& s) { return MakeDir(s, "KvNtO-clerk1/KvNtO-Projects"); },
         Action::LoadFolders,
         {},
         1000},
        {"letter in the order number",
         [](auto& s) { return MakeDir(s, "KvNtO-clerk1/KvNtO-3x-Projects"); },
         Action::LoadFolders,
         {},
         1000},
        {"account file missing",
         [=](auto& s) {
             QFile::remove(s.Root() + bobAccount);
             return s.Root() + bobAccount;
         },
         Action::LoadAccounts,
         {},
         1005},
        {"account file empty",
         [=](auto& s) { return PutFile(s, bobAccount, QByteArray()); },
         Action::LoadAccounts,
         {},
         1035,
         false},
        {"account file damaged",
         [=](auto& s) { return PutFile(s, bobAccount, Account("bob").chopped(5)); },
         Action::LoadAccounts,
         {},
         1010},
        {"account parameter missing",
         [=](auto& s) { return PutFile(s, bobAccount, Account("bob", kAccountVerifier, false)); },
         Action::LoadAccounts,
         {},
         1010},
        {"account of another user",
         [=](auto& s) { return PutFile(s, bobAccount, Account("carol")); },
         Action::LoadAccounts,
         {},
         1010},
        {"password verifier out of bounds",
         [=](auto& s) { return PutFile(s, bobAccount, Account("bob", "pbkdf2-sha256$0$zz$zz")); },
         Action::LoadAccounts,
         {},
         1010},
        {"memo neither to nor from the user",
         [](auto& s) { return PutMemoFile(s, "KvNtO-[New Memos]", Memo("bob", "5,carol,")); }, Action::ReadFolder,
         "[New Memos]", 1030},
        {"memo parameter missing",
         [](auto& s) { return PutMemoFile(s, "KvNtO-[Read Memos]", Memo("bob", "6,clerk1,", "False", false)); },
         Action::ReadFolder, "[Read Memos]", 1010},
        {"memo flag not a truth value",
         [](auto& s) { return PutMemoFile(s, "KvNtO-[Read Memos]", Memo("bob", "6,clerk1,", "Yes")); },
         Action::ReadFolder, "[Read Memos]", 1010},
        {"sender that leads out of the store",
         [](auto& s) { return PutMemoFile(s, "KvNtO-[New Memos]", Memo("../bob", "6,clerk1,")); }, Action::ReadFolder,
         "[New Memos]", 1010},
        {"recipient that leads out of the store",
         [](auto& s) { return PutMemoFile(s, "KvNtO-[Sent Memos]", Memo("clerk1", "6,../bob,")); }, Action::ReadFolder,
         "[Sent Memos]", 1010},
        {"memo damaged", [](auto& s) { return PutFile(s, "KvNtO-clerk1/KvNtO-[Trash]/x-1.KVN", "\xd3\xa8\r\n"); },
         Action::ReadFolder, "[Trash]", 1010},
        {"memo empty", [](auto& s) { return PutFile(s, "KvNtO-clerk1/KvNtO-[Trash]/x-1.KVN", QByteArray()); },
         Action::ReadFolder, "[Trash]", 1035, false},
        {"file that is not a memo file",
         [](auto& s) {
             s.WriteFile("KvNtO-clerk1/KvNtO-[Draft Memos]/notes.txt", "x");
             return s.Root() + "KvNtO-clerk1/KvNtO-[Draft Memos]/notes.KVN";
         },
         Action::ReadFolder, "[Draft Memos]", 1005},
    };
}

} // namespace

class tst_Tamper : public QObject {
    Q_OBJECT
private slots:
    void eachRefusalNamesItsEntry() {
        int stopped = 0;
        int audited = 0;
        for (const TamperCase& c : Cases()) {
            ModelFixture model;
            // Long after every file was written: nothing counts as still being written.
            model.Store.PinClock(QDateTime::currentDateTime().addSecs(120));
            model.SetUpCurrentUser();
            model.MakeAccount(QStringLiteral("bob"), QStringLiteral("Bob"));
            const QString path = c.Tamper(model.Store);

            const FatalError stop = CatchFatal([&] {
                gobjUser = nullptr;
                gobjUsers = std::make_unique<clsUsers>();
                if (c.Do == Action::LoadAccounts)
                    return gobjUsers->GetUsers();
                clsFolders folders;
                folders.SetUpDefaultFolders(gsUserID);
                folders.SetUpNonDefaultFolders(gsUserID);
                if (c.Do == Action::ReadFolder)
                    folders.Item(c.Folder)->RefreshMemos();
            });
            QVERIFY2(stop.Number == c.Number, c.Name);
            if (c.PathInMessage)
                QVERIFY2(DescriptionOf(stop).endsWith(path), c.Name);
            // An empty account file is named as one, not as a memo.
            if (c.Number == 1035)
                QVERIFY2(DescriptionOf(stop) == (c.Do == Action::LoadAccounts
                                                     ? modErrorHandling::IncompleteAccountFileText(path)
                                                     : modErrorHandling::GetErrorText(1035)),
                         c.Name);
            ++stopped;

            if (c.Number == 1035)
                continue; // the program has deleted the empty file: nothing is left to audit
            const std::vector<StoreFinding> findings = modStoreAudit::AuditStore(model.Store.Root());
            QVERIFY2(findings.size() == 1, c.Name);
            QVERIFY2(findings[0].Number == c.Number && findings[0].Path == path, c.Name);
            ++audited;
        }
        Figure("tamper matrix: %d changes by hand, %d stopped the program with the right error and path, %d "
               "reported alike by check-store (the program deletes the other's empty files)",
               int(Cases().size()), stopped, audited);
    }

    // Each change moved aside, the store clean and usable then, and put back as it was.
    void quarantineClearsEachChangeAndRestoreUndoesIt() {
        for (const TamperCase& c : Cases()) {
            ModelFixture model;
            model.Store.PinClock(QDateTime::currentDateTime().addSecs(120));
            model.SetUpCurrentUser();
            model.MakeAccount(QStringLiteral("bob"), QStringLiteral("Bob"));
            c.Tamper(model.Store);
            const QString failure = quarantine_check::RoundTrip(model.Store.Root());
            QVERIFY2(failure.isEmpty(), qPrintable(QStringLiteral("%1: %2").arg(c.Name, failure)));
        }
    }

    void secondSpellingOfAUserID() {
        ModelFixture model;
        model.Store.PinClock(QDateTime::currentDateTime().addSecs(120));
        model.MakeAccount(QStringLiteral("bob"), QStringLiteral("Bob"));
        model.Store.MakeDir(QStringLiteral("KvNtO-BOB"));
        const FatalError stop = CatchFatal([] { clsUsers().GetUsers(); });
        QCOMPARE(stop.Number, 1000);
        // Both directories belong to the user running the test, whose logon name is neither spelling:
        // which one is the account's cannot be told, so both are named, alike by the program and the audit.
        const std::vector<StoreFinding> findings = modStoreAudit::AuditStore(model.Store.Root());
        const QString root = model.Store.Root();
        const QStringList both{root + QStringLiteral("KvNtO-BOB"), root + QStringLiteral("KvNtO-bob")};
        QCOMPARE(findings.size(), size_t(2));
        for (const StoreFinding& finding : findings)
            QCOMPARE(finding.Twins, both);
        QVERIFY(DescriptionOf(stop).endsWith(both.join(QStringLiteral(" and "))));
    }
};

QTEST_GUILESS_MAIN(tst_Tamper)
#include "tst_tamper.moc"
