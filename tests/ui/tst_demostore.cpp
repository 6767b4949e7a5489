#include "cli/StoreAudit.h"
#include "demo/DemoStore.h"
#include "model/ModelGlobals.h"
#include "model/clsUser.h"
#include "model/clsUsers.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

// The demo store is what a newcomer first sees: it must be a clean store whose printed passwords
// open every account, and the demo must never write over a store that is not its own.
class tst_DemoStore : public QObject {
    Q_OBJECT
private slots:
    void demoStoreIsCleanAndEveryAccountOpens() {
        const ProcessStateScope state;
        InstallThrowingPresenter();
        QTemporaryDir dir;
        const QString store = dir.path() + QStringLiteral("/demo");
        QString error;
        QVERIFY2(modDemoStore::MakeDemoStore(store, false, error), qPrintable(error));
        QVERIFY(modStoreAudit::AuditStore(store + '/').empty());

        gobjUsers = std::make_unique<clsUsers>();
        gobjUsers->GetUsers();
        QCOMPARE(gobjUsers->Count(), 4);
        for (const modDemoStore::DemoAccount& account : modDemoStore::Accounts()) {
            const clsUser* user = gobjUsers->Item(account.UserID);
            QVERIFY(user);
            QCOMPARE(user->FullName(), account.FullName);
            QVERIFY(user->CheckPassword(account.Password));
            QVERIFY(!QDir(store + QStringLiteral("/KvNtO-") + account.UserID + QStringLiteral("/KvNtO-[Read Memos]"))
                         .isEmpty());
        }
        // Made once: a second run keeps it; only on request is it made again.
        QVERIFY(modDemoStore::MakeDemoStore(store, false, error));
        QVERIFY(modDemoStore::MakeDemoStore(store, true, error));
        QVERIFY(modStoreAudit::AuditStore(store + '/').empty());
    }

    void anotherStoreIsLeftAlone() {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("KvNtO-someone")));
        QString error;
        QVERIFY(!modDemoStore::MakeDemoStore(dir.path(), true, error));
        QVERIFY(error.contains(QStringLiteral("not a demo store")));
        QVERIFY(QDir(dir.path() + QStringLiteral("/KvNtO-someone")).exists());
    }
};

QTEST_MAIN(tst_DemoStore)
#include "tst_demostore.moc"
