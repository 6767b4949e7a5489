#include "cli/StoreAudit.h"
#include "demo/DemoStore.h"
#include "model/ModelGlobals.h"
#include "model/clsUser.h"
#include "model/clsUsers.h"
#include "store/Clock.h"
#include "support/FakeUserInterface.h"
#include "support/TestSupport.h"
#include "ui/dialogs/frmUpdateUserInfo.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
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

    // What the demo gives its accounts, the user details dialog takes as it is: OK passes.
    void demoAccountsPassTheDetailsDialog() {
        const ProcessStateScope state;
        InstallThrowingPresenter();
        FakeUserInterfaceScope ui;
        QTemporaryDir dir;
        QString error;
        QVERIFY2(modDemoStore::MakeDemoStore(dir.path() + QStringLiteral("/demo"), false, error), qPrintable(error));
        gobjUsers = std::make_unique<clsUsers>();
        gobjUsers->GetUsers();
        for (const modDemoStore::DemoAccount& account : modDemoStore::Accounts()) {
            const clsUser* user = gobjUsers->Item(account.UserID);
            QVERIFY(user);
            frmUpdateUserInfo details;
            details.SetUpForm(QString(), user->UserID(), user->FullName(), user->TelephoneNumber(), true);
            details.show();
            QVERIFY(QTest::qWaitForWindowExposed(&details));
            QTest::keyClicks(details.findChild<QLineEdit*>(QStringLiteral("txtPassword")), account.Password);
            QTest::mouseClick(details.findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
            QVERIFY2(ui->InfoMessages.isEmpty(), qPrintable(ui->InfoMessages.join('\n')));
            QVERIFY(!details.mbCancelPressed);
            QCOMPARE(details.msTelephoneNumber, user->TelephoneNumber());
        }
    }

    // The README promises memos in every folder of every demo account.
    void everyFolderHoldsMemos() {
        const ProcessStateScope state;
        InstallThrowingPresenter();
        QTemporaryDir dir;
        const QString store = dir.path() + QStringLiteral("/demo");
        QString error;
        QVERIFY2(modDemoStore::MakeDemoStore(store, false, error), qPrintable(error));
        for (const modDemoStore::DemoAccount& account : modDemoStore::Accounts()) {
            const QDir user(store + QStringLiteral("/KvNtO-") + account.UserID);
            const QStringList folders = user.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
            QVERIFY(folders.size() >= 5);
            for (const QString& folder : folders)
                QVERIFY2(!QDir(user.filePath(folder)).entryList(QDir::Files).isEmpty(),
                         qPrintable(account.UserID + '/' + folder));
        }
    }

    // Made early in the morning, the story of the day still lies in the past: no memo is dated later
    // than the clock, and the newest was written just before it.
    void noMemoIsDatedLaterThanTheClock() {
        const ProcessStateScope state;
        InstallThrowingPresenter();
        QTemporaryDir dir;
        const QString store = dir.path() + QStringLiteral("/demo");
        const QDateTime early(QDate::currentDate(), QTime(6, 30));
        modClock::SetNow([early] { return early; });
        QString error;
        QVERIFY2(modDemoStore::MakeDemoStore(store, false, error), qPrintable(error));
        QDateTime newest;
        QDirIterator files(store, {QStringLiteral("*.KVN")}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            // Memos only: an account file keeps the real time at which it was written.
            if (files.next().endsWith(QStringLiteral("/UserInfo.KVN")))
                continue;
            const QDateTime written = QFileInfo(files.filePath()).lastModified();
            QVERIFY2(written <= early, qPrintable(files.filePath() + ' ' + written.toString()));
            if (!newest.isValid() || written > newest)
                newest = written;
        }
        QVERIFY2(newest.secsTo(early) <= 120, qPrintable(newest.toString()));
    }

    // "--help" is answered with the usage and makes nothing; any other name starting with "-" is
    // refused as an option, never taken for a directory.
    void optionsAreNeverDirectories() {
        QTemporaryDir dir;
        const auto run = [&](const QStringList& args, QString& sOut, QString& sErr) {
            QProcess demo;
            demo.setWorkingDirectory(dir.path());
            demo.start(QStringLiteral(KELVANOTE_DEMO), args);
            demo.waitForFinished(30000);
            sOut = QString::fromLocal8Bit(demo.readAllStandardOutput());
            sErr = QString::fromLocal8Bit(demo.readAllStandardError());
            return demo.exitCode();
        };
        QString out;
        QString err;
        QCOMPARE(run({"--help"}, out, err), 0);
        QVERIFY2(out.startsWith(QStringLiteral("usage: kelvanote-demo")), qPrintable(out));
        QCOMPARE(run({"--new", "--help"}, out, err), 0);
        for (const QString& option : {QStringLiteral("-x"), QStringLiteral("--helpp"), QStringLiteral("-demo")}) {
            QCOMPARE(run({option}, out, err), 2);
            QVERIFY2(err.contains(QStringLiteral("unknown option ") + option), qPrintable(err));
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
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
