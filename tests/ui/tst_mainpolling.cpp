/*
 * Tests the main window's timer-driven work: the check of "[New Memos]" on every tenth tick of
 * KelvanoteTimer_Timer, the announcement box that check raises, the account reload on
 * RefreshUsersTimer_Timer, the trimming of folder contents after idle ticks, and the emptying of
 * the trash at set-up. Each test builds a MainWindowFixture, writes memos into its store, calls
 * SetUp and then calls the timer handlers directly, so a call stands for one tick. ModalScript
 * hands each modal dialog that opens to the next callback in its list, and Done reports how many
 * ran. Globals such as gbMailNotification are set before SetUp.
 */
#include "MainWindowFixture.h"
#include "UiTestSupport.h"
#include "model/clsFolders.h"
#include "model/clsMemos.h"
#include "model/clsRaiseMemoEvents.h"
#include "startup/Settings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QMessageBox>
#include <QTest>
#include <QTreeWidget>

using Memo = MainWindowFixture::Memo;

namespace {

// A memo that another user's program has just delivered into the current user's "[New Memos]".
QString Deliver(MainWindowFixture& f, const QString& sSubject, int iDay = 1) {
    // The memo goes from bob2 to clerk1, and iDay gives each delivery its own date. The return
    // value is WriteMemo's, which a later test passes to SetFileName.
    return f.WriteMemo(
        kNewMemosFolder,
        Memo{sSubject, QStringLiteral("text"), QStringLiteral("bob2"), {QStringLiteral("clerk1")}, Day(iDay)});
}

// Each call runs the main timer handler once, with no real timer, so the counts the tests compare
// are exact.
void Ticks(frmMain& window, int iCount) {
    for (int i = 0; i < iCount; ++i)
        window.KelvanoteTimer_Timer();
}

void RefreshTicks(frmMain& window, int iCount) {
    for (int i = 0; i < iCount; ++i)
        window.RefreshUsersTimer_Timer();
}

// Loads the stored account, changes only its full name and saves it back. A failed QVERIFY here
// returns from this helper alone, so the calling test carries on.
void RenameAccount(const QString& sUserID, const QString& sFullName) {
    clsUser account;
    account.SetUserID(sUserID);
    QVERIFY(account.LoadUserInfo());
    account.SetFullName(sFullName);
    account.SaveUserInfo();
}

// Runs f while a modal window is open over the main window.
void WithModalWindowOpen(const std::function<void()>& f) {
    QDialog dialog;
    // exec blocks until the script's callback rejects the dialog, so f runs while this dialog is
    // the open modal window.
    ModalScript script({[&](QDialog* d) {
        f();
        d->reject();
    }});
    dialog.exec();
}

// The announcement's text, pressing its OK button.
std::function<void(QDialog*)> ReadAnnouncement(QString& sText) {
    // sText is captured by reference and must outlive the dialog. The box must be titled
    // "Kelvanote - New Memos", stay on top and be application modal; its text is kept before OK is
    // clicked.
    return [&sText](QDialog* d) {
        auto* box = qobject_cast<QMessageBox*>(d);
        QVERIFY(box);
        QCOMPARE(box->windowTitle(), QStringLiteral("Kelvanote - New Memos"));
        QVERIFY(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(box->windowModality(), Qt::ApplicationModal);
        sText = box->text();
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    };
}
} // namespace

class tst_mainpolling : public QObject {
    Q_OBJECT
private slots:
    void newMemoCheck_atTicks10_20_30();
    void announcement_countsNewMemos();
    void announcement_escStaysWithTheBox();
    void notificationOff_listsWithoutMessage();
    void memoAdded_twiceOrForAFolderNotRead();
    void accountReload_atTicks61And121();
    void accountReload_postponedWhileModal();
    void accountReload_ownAccountGoneIsFatal();
    void idleTrim_afterElevenIdleTicks();
    void trash_emptiedByCalendarDaysAtSetUp();
    void trash_oldMemoDeletedTodayStays();
};

void tst_mainpolling::newMemoCheck_atTicks10_20_30() {
    MainWindowFixture f;
    gbMailNotification = false;
    frmMain& window = f.SetUp();
    // Each pass is one check period. For check 2, memo N2 is still unlisted after ticks 11 to 19,
    // and tick 20 lists it. Notification is off, so no box stops the ticks.
    for (int check = 1; check <= 3; ++check) {
        Deliver(f, QStringLiteral("N%1").arg(check), check);
        Ticks(window, 9);
        QCOMPARE(f.Subjects().size(), check - 1);
        Ticks(window, 1);
        QCOMPARE(f.Subjects().size(), check);
    }
    QCOMPARE(f.Subjects(), (QStringList{"N1", "N2", "N3"}));
    QCOMPARE(gobjFolders->Item(kNewMemosFolder)->FoldersMemos().Count(), 3);
}

void tst_mainpolling::announcement_countsNewMemos() {
    MainWindowFixture f;
    frmMain& window = f.SetUp();
    for (int i = 1; i <= 3; ++i)
        Deliver(f, QStringLiteral("N%1").arg(i), i);
    QString first;
    QString second;
    {
        // The first ten ticks find three memos (plural text); the next ten find only N4
        // (singular). The block ends the script before the next one is created.
        ModalScript script({ReadAnnouncement(first), ReadAnnouncement(second)});
        Ticks(window, 10);
        Deliver(f, QStringLiteral("N4"), 4);
        Ticks(window, 10);
        QCOMPARE(script.Done(), 2);
    }
    QCOMPARE(first, QStringLiteral("You have received 3 new memos"));
    QCOMPARE(second, QStringLiteral("You have received 1 new memo"));
    QCOMPARE(f.Subjects().size(), 4);
    // Nothing new: no message.
    ModalScript none({ReadAnnouncement(first)});
    Ticks(window, 10);
    QCOMPARE(none.Done(), 0);
}

void tst_mainpolling::announcement_escStaysWithTheBox() {
    MainWindowFixture f;
    frmMain& window = f.SetUp();
    Deliver(f, QStringLiteral("N1"));
    bool closed = false;
    {
        ModalScript script({[&closed](QDialog* d) {
            // closed is read right after the key, which shows that Escape shuts the box itself
            // while the main window stays shown.
            QTest::keyClick(d, Qt::Key_Escape);
            closed = !d->isVisible();
        }});
        Ticks(window, 10);
    }
    QVERIFY(closed);
    QVERIFY(window.isVisible());
}

void tst_mainpolling::notificationOff_listsWithoutMessage() {
    MainWindowFixture f;
    gbMailNotification = false;
    frmMain& window = f.SetUp();
    Deliver(f, QStringLiteral("N1"));
    QString text;
    ModalScript script({ReadAnnouncement(text)});
    // With notification off the check still lists the memo, but no box opens.
    Ticks(window, 10);
    QCOMPARE(script.Done(), 0);
    QCOMPARE(f.Subjects(), QStringList{"N1"});
}

void tst_mainpolling::memoAdded_twiceOrForAFolderNotRead() {
    MainWindowFixture f;
    Deliver(f, QStringLiteral("N1"));
    const QString sent = f.WriteMemo(kSentMemosFolder, Memo{QStringLiteral("S1"),
                                                            QStringLiteral("sent text"),
                                                            QStringLiteral("clerk1"),
                                                            {QStringLiteral("bob2")},
                                                            Day(2)});
    frmMain& window = f.SetUp();
    // The same memo reported again (a check finding what a command has just added) changes nothing.
    clsMemo* shown = gobjMemos->Item(1);
    // Item(1) is N1, the only memo loaded at set-up. Reporting it again leaves both the list and
    // the collection at one entry.
    window.pobjRaiseMemoEvents->RaiseMemoAddedEvent(shown, kNewMemosFolder, false);
    QCOMPARE(f.Subjects(), QStringList{"N1"});
    QCOMPARE(gobjMemos->Count(), 1);

    // A folder not read yet gets nothing in memory; it finds the memo in its directory when shown.
    clsMemo memo;
    memo.SetFileName(sent);
    memo.SetSubject(QStringLiteral("S1"));
    memo.SetFrom(QStringLiteral("clerk1"));
    memo.SetMemoDate(gobjMemos->Item(1)->MemoDate());
    // The sent folder has not been read yet, so the event only marks it for refresh. Choosing it
    // then reads S1 from its directory, and because clerk1 sent it the row shows the recipient.
    window.pobjRaiseMemoEvents->RaiseMemoAddedEvent(&memo, kSentMemosFolder, false);
    QVERIFY(gobjFolders->Item(kSentMemosFolder)->NeedRefresh());
    QCOMPARE(gobjFolders->Item(kSentMemosFolder)->FoldersMemos().Count(), 0);
    f.ChooseFolder(kSentMemosFolder);
    QCOMPARE(f.Subjects(), QStringList{"S1"});
    QCOMPARE(f.Memos()->topLevelItem(0)->text(1), QStringLiteral("TO: Bob Two"));
}

void tst_mainpolling::accountReload_atTicks61And121() {
    MainWindowFixture f;
    f.WriteMemo(kReadMemosFolder, Memo{QStringLiteral("R1"),
                                       QStringLiteral("read text"),
                                       QStringLiteral("bob2"),
                                       {QStringLiteral("clerk1")},
                                       Day(1)});
    frmMain& window = f.SetUp();
    f.ChooseFolder(kTrashFolder);
    f.ChooseFolder(kReadMemosFolder);
    QCOMPARE(f.Memos()->topLevelItem(0)->text(1), QStringLiteral("FROM: Bob Two"));
    RenameAccount(QStringLiteral("bob2"), QStringLiteral("Robert Two"));
    // Sixty ticks leave the old name; the 61st reloads the accounts. The next reload comes 60
    // ticks later, at the 121st.
    RefreshTicks(window, 60);
    QCOMPARE(f.Memos()->topLevelItem(0)->text(1), QStringLiteral("FROM: Bob Two"));
    RefreshTicks(window, 1);
    QCOMPARE(f.Memos()->topLevelItem(0)->text(1), QStringLiteral("FROM: Robert Two"));
    RenameAccount(QStringLiteral("bob2"), QStringLiteral("Rob"));
    RefreshTicks(window, 59);
    QCOMPARE(f.Memos()->topLevelItem(0)->text(1), QStringLiteral("FROM: Robert Two"));
    RefreshTicks(window, 1);
    QCOMPARE(f.Memos()->topLevelItem(0)->text(1), QStringLiteral("FROM: Rob"));

    // The current user's account is the new collection's, holding the same folders; memos moved
    // afterwards still find their folder.
    QCOMPARE(gobjUser, gobjUsers->Item(QStringLiteral("clerk1")));
    QCOMPARE(&gobjUser->UsersFolders(), gobjFolders);
    // Deleting R1 after the reload moves it to the trash, where its text still shows in the
    // preview.
    f.ClickRow(0);
    f.KeyRelease(Qt::Key_Delete);
    f.ChooseFolder(kTrashFolder);
    QCOMPARE(f.Subjects(), QStringList{"R1"});
    f.ClickRow(0);
    QCOMPARE(f.Preview(), QStringLiteral("read text"));
}

void tst_mainpolling::accountReload_postponedWhileModal() {
    MainWindowFixture f;
    Deliver(f, QStringLiteral("N1"));
    frmMain& window = f.SetUp();
    RenameAccount(QStringLiteral("bob2"), QStringLiteral("Robert Two"));
    RefreshTicks(window, 60);
    // The 61st tick falls while a modal window is open. It does not reload and sets the count to
    // 55. Five more ticks bring it to 60 with the old name still shown, and one more, the 67th
    // call in all, reloads.
    WithModalWindowOpen([&window] { window.RefreshUsersTimer_Timer(); });
    QCOMPARE(glRefreshUsersTicks, 55);
    RefreshTicks(window, 5);
    QCOMPARE(f.Memos()->topLevelItem(0)->text(1), QStringLiteral("FROM: Bob Two"));
    RefreshTicks(window, 1); // the 67th
    QCOMPARE(f.Memos()->topLevelItem(0)->text(1), QStringLiteral("FROM: Robert Two"));
}

void tst_mainpolling::accountReload_ownAccountGoneIsFatal() {
    MainWindowFixture f;
    frmMain& window = f.SetUp();
    RefreshTicks(window, 60);
    // With the user's own store directory removed before the 61st tick, the reload raises fatal
    // error 1025 from "RefreshUsersTimer method".
    QVERIFY(QDir(f.Model.Store.Root() + QStringLiteral("KvNtO-clerk1")).removeRecursively());
    const FatalError error = CatchFatal([&window] { window.RefreshUsersTimer_Timer(); });
    QCOMPARE(error.Number, 1025L);
    QCOMPARE(error.Source, QStringLiteral("RefreshUsersTimer method"));
}

void tst_mainpolling::idleTrim_afterElevenIdleTicks() {
    MainWindowFixture f;
    glNewMemoInterval = 1000;
    f.MakeOwnFolder(QStringLiteral("Projects"), 1);
    f.WriteMemo(QStringLiteral("Projects"), Dated(QStringLiteral("P1"), Day(1), QStringLiteral("plan")), 1);
    f.WriteMemo(kReadMemosFolder, Dated(QStringLiteral("R1"), Day(2), QStringLiteral("read text")));
    frmMain& window = f.SetUp();
    // Reading all three folders loads their memos, so the trim below has content to drop.
    f.ChooseFolder(QStringLiteral("Projects"));
    f.ChooseFolder(kReadMemosFolder);
    f.ChooseFolder(kNewMemosFolder);
    clsFolder* projects = gobjFolders->Item(QStringLiteral("Projects"));

    // A user action or a modal window starts the count again.
    Ticks(window, 6);
    // After six idle ticks, choosing a folder sets glIdleMinutes back to 0; a tick that falls
    // while a modal window is open does the same.
    f.ChooseFolder(kNewMemosFolder);
    QCOMPARE(glIdleMinutes, 0);
    Ticks(window, 6);
    WithModalWindowOpen([&window] { window.KelvanoteTimer_Timer(); });
    QCOMPARE(glIdleMinutes, 0);

    // Ten idle ticks leave the folders loaded. The eleventh drops Projects' memos and marks the
    // folder for refresh, and marks the kept read memo for decoding again.
    Ticks(window, 10);
    QVERIFY(!projects->NeedRefresh());
    Ticks(window, 1);
    QCOMPARE(glIdleMinutes, 0);
    QVERIFY(projects->NeedRefresh());
    QCOMPARE(projects->FoldersMemos().Count(), 0);
    clsMemo* kept = gobjFolders->Item(kReadMemosFolder)->FoldersMemos().Item(1);
    QVERIFY(kept->NeedDecode());
    // Both read their memos from the store again when needed.
    f.ChooseFolder(QStringLiteral("Projects"));
    QCOMPARE(f.Subjects(), QStringList{"P1"});
    f.ChooseFolder(kReadMemosFolder);
    f.ClickRow(0);
    QCOMPARE(f.Preview(), QStringLiteral("read text"));
}

void tst_mainpolling::trash_emptiedByCalendarDaysAtSetUp() {
    MainWindowFixture f;
    // The program runs a month from now, so the memos entered the trash a month before.
    const QDateTime now(QDate::currentDate().addDays(30), QTime(0, 30, 0));
    const QDateTime eightDaysBack(now.date().addDays(-8), QTime(23, 59, 0));
    const QDateTime sevenDaysBack(now.date().addDays(-7), QTime(0, 0, 0));
    const QString gone = f.WriteMemo(kTrashFolder, Dated(QStringLiteral("eight"), eightDaysBack));
    const QString kept = f.WriteMemo(kTrashFolder, Dated(QStringLiteral("seven"), sevenDaysBack));
    f.Model.Store.PinClock(now);
    f.SetUp();
    QCOMPARE(f.FilesIn("KvNtO-[Trash]"), QStringList{kept});
    f.ChooseFolder(kTrashFolder);
    QCOMPARE(f.Subjects(), QStringList{"seven"});
    Q_UNUSED(gone);
}

void tst_mainpolling::trash_oldMemoDeletedTodayStays() {
    MainWindowFixture f;
    const QDateTime now = QDateTime::currentDateTime();
    // The memo is dated 30 days back, but its file is written with the clock at now, so it counts
    // as entered today and stays.
    const QString old = f.WriteMemo(kTrashFolder, Dated(QStringLiteral("old"), now.addDays(-30)));
    f.Model.Store.PinClock(now);
    f.SetUp();
    QCOMPARE(f.FilesIn("KvNtO-[Trash]"), QStringList{old});
}

QTEST_MAIN(tst_mainpolling)
#include "tst_mainpolling.moc"
