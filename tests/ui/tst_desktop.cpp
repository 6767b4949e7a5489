#include "MainWindowFixture.h"
#include "UiTestSupport.h"
#include "model/clsFolders.h"
#include "model/clsMemos.h"
#include "startup/Settings.h"
#include "startup/StartupGlobals.h"
#include "startup/clsApp.h"
#include "store/clsData.h"
#include "ui/desktop/clsDesktopNotifier.h"
#include "ui/desktop/clsNewMemoWatcher.h"
#include "ui/desktop/clsTrayIcon.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using Memo = MainWindowFixture::Memo;

namespace {

const QString kBin = QStringLiteral(KELVANOTE_BIN_DIR "/");
const QString kTestBin = QStringLiteral(KV_TEST_BIN_DIR "/");

// A session bus of the test's own: no service on it but those the test starts, and none that the
// bus could start by itself.
class PrivateBus {
public:
    PrivateBus() {
        QFile config(mDir.filePath(QStringLiteral("bus.conf")));
        if (!config.open(QIODevice::WriteOnly))
            qFatal("cannot write the bus configuration");
        // No <servicedir>: nothing on this bus is started on demand.
        config.write(QStringLiteral("<busconfig>\n"
                                    "  <type>session</type>\n"
                                    "  <listen>unix:dir=%1</listen>\n"
                                    "  <auth>EXTERNAL</auth>\n"
                                    "  <policy context=\"default\">\n"
                                    "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                                    "    <allow eavesdrop=\"true\"/>\n"
                                    "    <allow own=\"*\"/>\n"
                                    "  </policy>\n"
                                    "</busconfig>\n")
                         .arg(mDir.path())
                         .toUtf8());
        config.close();
        mDaemon.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--config-file=") + config.fileName(), "--nofork", "--print-address=1"});
        if (!mDaemon.waitForReadyRead(10000))
            qFatal("dbus-daemon did not start: %s", qPrintable(mDaemon.errorString()));
        Address = QString::fromUtf8(mDaemon.readLine()).trimmed();
        qputenv("DBUS_SESSION_BUS_ADDRESS", Address.toUtf8());
    }
    ~PrivateBus() {
        mDaemon.kill();
        mDaemon.waitForFinished();
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;
    QString Address;

private:
    QTemporaryDir mDir;
    QProcess mDaemon;
};

// The tests' notification service, running while the object lives.
class FakeService {
public:
    explicit FakeService(bool bSilent = false) {
        mProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        mProcess.start(kTestBin + QStringLiteral("kv_fake_notifications"),
                       bSilent ? QStringList{QStringLiteral("--silent")} : QStringList());
        if (!mProcess.waitForReadyRead(10000) || !mProcess.readLine().startsWith("ready"))
            qWarning("the fake notification service did not start");
    }
    ~FakeService() {
        mProcess.kill();
        mProcess.waitForFinished();
    }
    FakeService(const FakeService&) = delete;
    FakeService& operator=(const FakeService&) = delete;

    // Each call as "app|icon|summary|body|actions|desktop-entry|replaces".
    QStringList Calls() const {
        const QDBusMessage reply = QDBusConnection::sessionBus().call(
            QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/test"),
                                           QStringLiteral("org.kelvanote.TestNotifications"), QStringLiteral("Calls")));
        return reply.arguments().value(0).toStringList();
    }
    void Invoke(uint lId, const QString& sAction) const {
        QDBusMessage call =
            QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/test"),
                                           QStringLiteral("org.kelvanote.TestNotifications"), QStringLiteral("Invoke"));
        call.setArguments({lId, sAction});
        QDBusConnection::sessionBus().call(call);
    }

private:
    QProcess mProcess;
};

QString Deliver(MainWindowFixture& f, const QString& sSubject, int iDay = 1) {
    return f.WriteMemo(
        kNewMemosFolder,
        Memo{sSubject, QStringLiteral("text"), QStringLiteral("bob2"), {QStringLiteral("clerk1")}, Day(iDay)});
}

void Ticks(frmMain& window, int iCount) {
    for (int i = 0; i < iCount; ++i)
        window.KelvanoteTimer_Timer();
}

// The new-memo box's text, pressing its OK button.
std::function<void(QDialog*)> ReadBox(QString& sText) {
    return [&sText](QDialog* d) {
        auto* box = qobject_cast<QMessageBox*>(d);
        QVERIFY(box);
        QCOMPARE(box->windowTitle(), QStringLiteral("Kelvanote - New Memos"));
        sText = box->text();
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    };
}

// bob2 sends a memo to clerk1 with the command-line client, as another member's program would.
void SendWithCli(const QString& sSubject) {
    QProcess cli;
    cli.start(kBin + QStringLiteral("kelvanote-cli"),
              QStringList{QStringLiteral("send"), gobjApp->MemoStorageDirectory(), "--user", "bob2", "--to", "clerk1",
                          "--subject", sSubject});
    cli.write("secret\nSent from a script\n");
    cli.closeWriteChannel();
    QVERIFY(cli.waitForFinished(20000));
    QVERIFY2(cli.exitCode() == 0, cli.readAllStandardError().constData());
}

// Strongly red pixels in the lower right quarter of the icon at 32 pixels.
int RedInLowerRight(const QIcon& icon) {
    const QImage image = icon.pixmap(32, 32).toImage();
    int red = 0;
    for (int y = 16; y < image.height(); ++y)
        for (int x = 16; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            red += c.alpha() > 200 && c.red() > 150 && c.green() < 60 && c.blue() < 60;
        }
    return red;
}

} // namespace

class tst_desktop : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void notification_oneMemoAndThree();
    void notificationAndBox_both();
    void notification_afterAWholeReread();
    void openAction_raisesWindowOnNewMemos();
    void noService_fallsBackToTheBox();
    void localStore_announcedWithoutTick();
    void networkStore_waitsForTheTick();
    void watcherCheck_waitsWhileBusy();
    void burst_oneAnnouncement();
    void silentService_holdsNothingUp();
    void arrivalsWhileTheBoxIsShown_oneBox();
    void tray_countMenuAndIcon();
    void tray_countFollowsTheDirectory();
    void tray_comesWhenTheDesktopGetsOne();

private:
    std::unique_ptr<PrivateBus> mBus;
};

void tst_desktop::initTestCase() {
    mBus = std::make_unique<PrivateBus>();
    QVERIFY(QDBusConnection::sessionBus().isConnected());
}

void tst_desktop::cleanup() {
    clsNewMemoWatcher::SetRemoteCheckForTests({});
    clsTrayIcon::SetAvailableForTests(false);
    geAnnounceNewMemos = modCommon::AnnounceWith::MessageBox;
    gbBusy = false;
}

void tst_desktop::notification_oneMemoAndThree() {
    FakeService service;
    MainWindowFixture f;
    geAnnounceNewMemos = modCommon::AnnounceWith::DesktopNotification;
    frmMain& window = f.SetUp();
    QString text;
    ModalScript none({ReadBox(text)});
    // A subject is data, never markup, on a service that reads markup.
    Deliver(f, QStringLiteral("Lunch <b>today</b> & more"));
    Ticks(window, 10);
    QTRY_COMPARE(service.Calls().size(), 1);
    for (int i = 1; i <= 3; ++i)
        Deliver(f, QStringLiteral("N%1").arg(i), i + 1);
    Ticks(window, 10);
    // The first is still shown: the second takes its place and counts its memo too.
    QTRY_COMPARE(service.Calls().size(), 2);
    QCOMPARE(service.Calls(),
             (QStringList{"Kelvanote|kelvanote|New memo from Bob Two|Lunch &lt;b&gt;today&lt;/b&gt; &amp; "
                          "more|default,Open|kelvanote|0",
                          "Kelvanote|kelvanote|Kelvanote - New Memos|You have received 4 new "
                          "memos|default,Open|kelvanote|1"}));
    QCOMPARE(none.Done(), 0);
    QCOMPARE(f.Subjects().size(), 4);
}

void tst_desktop::notificationAndBox_both() {
    FakeService service;
    MainWindowFixture f;
    geAnnounceNewMemos = modCommon::AnnounceWith::Both;
    frmMain& window = f.SetUp();
    Deliver(f, QStringLiteral("N1"));
    QString text;
    ModalScript script({ReadBox(text)});
    Ticks(window, 10);
    QCOMPARE(script.Done(), 1);
    QCOMPARE(text, QStringLiteral("You have received 1 new memo"));
    QTRY_COMPARE(service.Calls().size(), 1);
}

void tst_desktop::notification_afterAWholeReread() {
    FakeService service;
    MainWindowFixture f;
    geAnnounceNewMemos = modCommon::AnnounceWith::DesktopNotification;
    const QString opened = Deliver(f, QStringLiteral("N1"));
    Deliver(f, QStringLiteral("N2"), 2);
    frmMain& window = f.SetUp();
    // Another copy of the program has opened N1: its file has left, and this copy, having noticed
    // a move by the other, reads "[New Memos]" whole at its next check.
    QVERIFY(QFile::remove(clsData::MemoFilePath(gsUserID, kNewMemosFolder, 0, opened)));
    gobjFolders->Item(kNewMemosFolder)->SetNeedRefresh(true);
    Deliver(f, QStringLiteral("N3"), 3);
    Ticks(window, 10);
    QTRY_COMPARE(service.Calls().size(), 1);
    QCOMPARE(service.Calls().constFirst().section('|', 2, 3), QStringLiteral("New memo from Bob Two|N3"));
}

void tst_desktop::openAction_raisesWindowOnNewMemos() {
    FakeService service;
    MainWindowFixture f;
    geAnnounceNewMemos = modCommon::AnnounceWith::DesktopNotification;
    f.WriteMemo(kReadMemosFolder, Memo{QStringLiteral("R1")});
    frmMain& window = f.SetUp();
    f.ChooseFolder(kReadMemosFolder);
    Deliver(f, QStringLiteral("N1"));
    Ticks(window, 10);
    QTRY_COMPARE(service.Calls().size(), 1);
    window.showMinimized();
    QTRY_VERIFY(window.isMinimized());

    // An action on a notification that is not ours changes nothing.
    service.Invoke(99, QStringLiteral("open"));
    QTest::qWait(200);
    QCOMPARE(gsCurrentFolder, kReadMemosFolder);
    QVERIFY(window.isMinimized());

    // The notification's one "Open".
    service.Invoke(1, QStringLiteral("default"));
    QTRY_COMPARE(gsCurrentFolder, kNewMemosFolder);
    QVERIFY(!window.isMinimized());
    QCOMPARE(f.Folders()->currentItem()->text(), kNewMemosFolder);
    QCOMPARE(f.Subjects(), QStringList{"N1"});

    // A click on the notification itself does the same.
    f.ChooseFolder(kReadMemosFolder);
    Deliver(f, QStringLiteral("N2"), 2);
    Ticks(window, 10);
    // The first was closed by its action: this one is new, not in its place.
    QTRY_COMPARE(service.Calls().size(), 2);
    QCOMPARE(service.Calls().constLast().section('|', 6), QStringLiteral("0"));
    // The user clicks once the notification is up, its answer taken in.
    QTest::qWait(200);
    service.Invoke(2, QStringLiteral("default"));
    QTRY_COMPARE(gsCurrentFolder, kNewMemosFolder);
}

void tst_desktop::noService_fallsBackToTheBox() {
    MainWindowFixture f;
    geAnnounceNewMemos = modCommon::AnnounceWith::DesktopNotification;
    frmMain& window = f.SetUp();
    Deliver(f, QStringLiteral("N1"));
    QString text;
    ModalScript script({ReadBox(text)});
    Ticks(window, 10);
    QTRY_COMPARE(script.Done(), 1);
    QCOMPARE(text, QStringLiteral("You have received 1 new memo"));
    QVERIFY(window.isVisible());
}

void tst_desktop::silentService_holdsNothingUp() {
    FakeService service(true);
    MainWindowFixture f;
    geAnnounceNewMemos = modCommon::AnnounceWith::DesktopNotification;
    frmMain& window = f.SetUp();
    Deliver(f, QStringLiteral("N1"));
    QString first;
    {
        ModalScript script({ReadBox(first)});
        Ticks(window, 10);
        // The tick has ended while the service still has not answered.
        QCOMPARE(script.Done(), 0);
        QTRY_COMPARE(service.Calls().size(), 1);
        // No answer in time: the box announces instead.
        QTRY_COMPARE_WITH_TIMEOUT(script.Done(), 1, 10000);
    }
    QCOMPARE(first, QStringLiteral("You have received 1 new memo"));
    // Remembered: the next arrival is announced by the box at once, and the service not called.
    Deliver(f, QStringLiteral("N2"), 2);
    QString second;
    ModalScript script({ReadBox(second)});
    Ticks(window, 10);
    QCOMPARE(script.Done(), 1);
    QCOMPARE(second, QStringLiteral("You have received 1 new memo"));
    QCOMPARE(service.Calls().size(), 1);
}

void tst_desktop::arrivalsWhileTheBoxIsShown_oneBox() {
    MainWindowFixture f;
    frmMain& window = f.SetUp();
    Deliver(f, QStringLiteral("N1"));
    QString text;
    // Two more memos come, each found by its own check, while the first box is still open.
    ModalScript script({[&](QDialog* d) {
        for (int i = 2; i <= 3; ++i) {
            Deliver(f, QStringLiteral("N%1").arg(i), i);
            window.CheckForNewMemosNow(false);
        }
        ReadBox(text)(d);
    }});
    Ticks(window, 10);
    QCOMPARE(script.Done(), 1);
    QCOMPARE(text, QStringLiteral("You have received 3 new memos"));
    QTest::qWait(300);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QCOMPARE(f.Subjects().size(), 3);
}

void tst_desktop::localStore_announcedWithoutTick() {
    MainWindowFixture f;
    frmMain& window = f.SetUp();
    QVERIFY(window.NewMemoWatcher()->Watching());
    QString text;
    ModalScript script({ReadBox(text)});
    SendWithCli(QStringLiteral("From the script"));
    // No tick is played: the watch on "[New Memos]" alone starts the check.
    QTRY_COMPARE_WITH_TIMEOUT(script.Done(), 1, 10000);
    QCOMPARE(text, QStringLiteral("You have received 1 new memo"));
    QCOMPARE(f.Subjects(), QStringList{"From the script"});
}

void tst_desktop::networkStore_waitsForTheTick() {
    clsNewMemoWatcher::SetRemoteCheckForTests([](const QString&) { return true; });
    MainWindowFixture f;
    frmMain& window = f.SetUp();
    QVERIFY(!window.NewMemoWatcher()->Watching());
    QString text;
    ModalScript script({ReadBox(text)});
    SendWithCli(QStringLiteral("Over the network"));
    QTest::qWait(1500);
    QCOMPARE(script.Done(), 0);
    QVERIFY(f.Subjects().isEmpty());
    Ticks(window, 10);
    QCOMPARE(script.Done(), 1);
    QCOMPARE(f.Subjects(), QStringList{"Over the network"});
}

void tst_desktop::watcherCheck_waitsWhileBusy() {
    MainWindowFixture f;
    f.SetUp();
    QString text;
    ModalScript script({ReadBox(text)});
    // A memo retrieval or a timer run under way: the check waits for it, and is not dropped.
    gbBusy = true;
    Deliver(f, QStringLiteral("N1"));
    QTest::qWait(1500);
    QCOMPARE(script.Done(), 0);
    gbBusy = false;
    QTRY_COMPARE_WITH_TIMEOUT(script.Done(), 1, 10000);
    QCOMPARE(text, QStringLiteral("You have received 1 new memo"));
}

void tst_desktop::burst_oneAnnouncement() {
    MainWindowFixture f;
    f.SetUp();
    QString first;
    QString second;
    ModalScript script({ReadBox(first), ReadBox(second)});
    for (int i = 1; i <= 3; ++i) {
        Deliver(f, QStringLiteral("N%1").arg(i), i);
        QTest::qWait(20);
    }
    QTRY_COMPARE_WITH_TIMEOUT(script.Done(), 1, 10000);
    QTest::qWait(1000);
    QCOMPARE(script.Done(), 1);
    QCOMPARE(first, QStringLiteral("You have received 3 new memos"));
}

void tst_desktop::tray_countMenuAndIcon() {
    clsTrayIcon::SetAvailableForTests(true);
    MainWindowFixture f;
    Deliver(f, QStringLiteral("N1"));
    Deliver(f, QStringLiteral("N2"), 2);
    frmMain& window = f.SetUp();
    clsTrayIcon* tray = window.TrayIcon();
    QVERIFY(tray);
    QTRY_COMPARE(tray->Icon()->toolTip(), QStringLiteral("Kelvanote - 2 memos in [New Memos]"));

    // Reading a memo moves it out of "[New Memos]", and off the count.
    f.ClickRow(0);
    {
        ModalDriver reading([](QDialog* d) { PressKey(d, Qt::Key_Escape); }, QStringLiteral("frmSentMessage"));
        f.Click(QStringLiteral("cmdOpenMemo"));
        QVERIFY(reading.Acted());
    }
    QTRY_COMPARE(tray->Icon()->toolTip(), QStringLiteral("Kelvanote - 1 memo in [New Memos]"));

    // The menu's check looks at once and always announces.
    Deliver(f, QStringLiteral("N3"), 3);
    gbMailNotification = false;
    QString text;
    {
        ModalScript script({ReadBox(text)});
        QAction* check = tray->Menu()->findChild<QAction*>(QStringLiteral("mnuCheckForNewMemos"));
        QVERIFY(check);
        check->trigger();
        QTRY_COMPARE(script.Done(), 1);
    }
    QCOMPARE(text, QStringLiteral("You have received 1 new memo"));
    QTRY_COMPARE(tray->Icon()->toolTip(), QStringLiteral("Kelvanote - 2 memos in [New Memos]"));

    // Exit under an open window ends nothing.
    QAction* exit = tray->Menu()->findChild<QAction*>(QStringLiteral("mnuExit"));
    QVERIFY(exit);
    bool stillOpen = false;
    {
        QDialog dialog(&window);
        ModalScript script({[&](QDialog* d) {
            exit->trigger();
            stillOpen = d->isVisible() && window.isVisible();
            d->reject();
        }});
        dialog.exec();
    }
    QVERIFY(stillOpen);

    // The count stands on the icon, at its lower right.
    QCOMPARE(RedInLowerRight(clsTrayIcon::IconWithCount(0)), 0);
    QVERIFY(RedInLowerRight(clsTrayIcon::IconWithCount(2)) > 32 * 32 / 16);
}

void tst_desktop::tray_countFollowsTheDirectory() {
    clsTrayIcon::SetAvailableForTests(true);
    MainWindowFixture f;
    const QString opened = Deliver(f, QStringLiteral("N1"));
    Deliver(f, QStringLiteral("N2"), 2);
    frmMain& window = f.SetUp();
    QVERIFY(window.TrayIcon());
    QTRY_COMPARE(window.TrayIcon()->NewMemosCount(), 2);
    // Another copy of the program, signed in as this user, opens N1: its file leaves "[New Memos]"
    // while this copy's list still holds it.
    QVERIFY(QFile::rename(clsData::MemoFilePath(gsUserID, kNewMemosFolder, 0, opened),
                          clsData::MemoFilePath(gsUserID, kReadMemosFolder, 0, opened)));
    Ticks(window, 10);
    QTRY_COMPARE(window.TrayIcon()->NewMemosCount(), 1);
    QCOMPARE(window.TrayIcon()->Icon()->toolTip(), QStringLiteral("Kelvanote - 1 memo in [New Memos]"));
}

void tst_desktop::tray_comesWhenTheDesktopGetsOne() {
    MainWindowFixture f;
    Deliver(f, QStringLiteral("N1"));
    frmMain& window = f.SetUp();
    QVERIFY(!window.TrayIcon());
    // The panel starts after the program.
    clsTrayIcon::SetAvailableForTests(true);
    QTRY_VERIFY_WITH_TIMEOUT(window.TrayIcon(), 10000);
    QTRY_COMPARE(window.TrayIcon()->NewMemosCount(), 1);
}

QTEST_MAIN(tst_desktop)
#include "tst_desktop.moc"
