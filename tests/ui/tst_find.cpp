/*
 * Tests the search window through the keyboard and mouse. Each test fills the store through
 * MainWindowFixture, calls SetUp to get the main window, and opens the search window with
 * OpenFind. It then drives the window with Look, header clicks, Esc, Enter or a double click, and
 * reads the outcome from the result columns, the count label and the fixture's state. Look returns
 * only once Searching() is false, so the checks that follow it see a finished result list. Tests
 * that open a memo set up a ModalDriver or ModalScript first, because the memo opens in a modal
 * dialog that would otherwise block the test.
 */
#include "MainWindowFixture.h"
#include "UiTestSupport.h"
#include "model/clsMemo.h"
#include "store/DateText.h"
#include "store/clsData.h"
#include "ui/find/frmFind.h"
#include "ui/main/MainWindowRules.h"

#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

namespace {

// The search window of the main window, opened with Ctrl+F as the user opens it.
frmFind* OpenFind(frmMain& main) {
    // The window comes from the main window's Ctrl+F shortcut rather than from being built
    // directly. Callers must QVERIFY the result, because nullptr means it was not found, not
    // shown, or not made active within the wait.
    QTest::keyClick(&main, Qt::Key_F, Qt::ControlModifier);
    // The window is looked up by object name as a child of the main window, so a call after Esc
    // has hidden it finds the window again in the same way.
    auto* find = main.findChild<frmFind*>(QStringLiteral("frmFind"));
    if (!find || !find->isVisible() || !QTest::qWaitForWindowActive(find))
        return nullptr;
    return find;
}

QLineEdit* Words(frmFind* find) {
    return Child<QLineEdit>(find, "txtWords");
}
QTreeWidget* Results(frmFind* find) {
    return Child<QTreeWidget>(find, "lvResults");
}
// Reads the label as shown: the tests expect texts such as "3 memos found", "Searching...",
// "Stopped - ..." and an empty string for an empty query.
QString Count(frmFind* find) {
    return Child<QLabel>(find, "lblCount")->text();
}

// Types the words anew, as the user selects what is there and types over it, and waits for the end.
void Look(frmFind* find, const QString& sWords) {
    // Select-all then Backspace empties the field as a key press would. Each typed key can then
    // start a new search before the next one arrives.
    Words(find)->selectAll();
    QTest::keyClick(Words(find), Qt::Key_Backspace);
    QTest::keyClicks(Words(find), sWords);
    // Waits with QTRY_VERIFY's default timeout for the last search started by the typed keys to
    // end.
    QTRY_VERIFY(!find->Searching());
}

// One column of every result, top down.
QStringList Column(frmFind* find, int iColumn) {
    // Rows are read in their displayed order, so the list follows the newest-first default or any
    // header sort in effect.
    QStringList texts;
    for (int i = 0; i < Results(find)->topLevelItemCount(); ++i)
        texts << Results(find)->topLevelItem(i)->text(iColumn);
    return texts;
}

void DoubleClickResult(frmFind* find, int iRow) {
    QTreeWidget* list = Results(find);
    // The row must be visible for its rectangle to lie inside the viewport; both clicks land on
    // its centre.
    const QRect rect = list->visualItemRect(list->topLevelItem(iRow));
    // A double click begins as a click.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

// A memo with a read receipt, delivered into the current user's "[New Memos]".
QString DeliverWithReceipt(MainWindowFixture& f, const QString& sSubject, const QString& sContent) {
    // Built with clsMemo and saved directly, not through WriteMemo, so the read-receipt flag can
    // be set on the memo.
    clsMemo memo;
    memo.SetFrom(QStringLiteral("bob2"));
    memo.SetToUsers(QStringLiteral("6,clerk1,"));
    memo.SetSubject(sSubject);
    memo.SetContent(sContent);
    memo.SetReadReceipt(true);
    // The clock is pinned before SaveMemo so the saved memo takes Day(6) as its date.
    f.Model.Store.PinClock(Day(6));
    memo.SaveMemo(gsUserID, kNewMemosFolder);
    // The returned file name is the one SaveMemo gave the memo in "[New Memos]".
    return memo.FileName();
}

} // namespace

class tst_find : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test function, so no test sees settings left behind by the previous one.
    void init() { ClearSettings(); }

    void typingFindsMemosOfEveryFolderNewestFirst() {
        MainWindowFixture f;
        f.WriteMemo(kReadMemosFolder, Dated("Budget for 2000", Day(3)));
        f.WriteMemo(kReadMemosFolder, Dated("Lunch", Day(4)));
        f.MakeOwnFolder(QStringLiteral("Projects"), 1);
        // "Old figures" has no "budget" in its subject and matches only through its text "the
        // budget of 1998". "Lunch" has it nowhere and stays out.
        f.WriteMemo(QStringLiteral("Projects"), Dated("Old figures", Day(1), "the budget of 1998"), 1);
        MainWindowFixture::Memo sent = Dated("Budget sent", Day(5));
        sent.From = QStringLiteral("clerk1");
        sent.To = {QStringLiteral("bob2")};
        f.WriteMemo(kSentMemosFolder, sent);
        frmMain& main = f.SetUp();

        frmFind* find = OpenFind(main);
        QVERIFY(find);
        // Matching ignores case: "BUDGET" finds "Budget". Results come newest first: Day 5, Day 3,
        // then Day 1.
        Look(find, QStringLiteral("BUDGET"));
        QCOMPARE(Column(find, frmFind::kSubjectColumn), (QStringList{"Budget sent", "Budget for 2000", "Old figures"}));
        QCOMPARE(Column(find, frmFind::kFolderColumn), (QStringList{"[Sent Memos]", "[Read Memos]", "Projects"}));
        // The sent memo shows its recipient after "TO:", and received memos show their sender
        // after "FROM:". Both use the full name of bob2.
        QCOMPARE(Column(find, frmFind::kToFromColumn), (QStringList{"TO: Bob Two", "FROM: Bob Two", "FROM: Bob Two"}));
        QCOMPARE(Count(find), QStringLiteral("3 memos found"));
        // The date as the memo list shows it.
        f.ChooseFolder(kReadMemosFolder);
        // indexOf returns a qsizetype, cast here to the int the item lookup takes.
        const int budget = static_cast<int>(f.Subjects().indexOf(QStringLiteral("Budget for 2000")));
        // Column 1 of the results is "Budget for 2000", matching the order checked above. It is
        // compared with column 0 of that memo's row in the main memo list.
        QCOMPARE(Column(find, frmFind::kDateColumn)[1], f.Memos()->topLevelItem(budget)->text(0));

        // Only the folder shown, once the user asks for it.
        QTest::mouseClick(Child<QRadioButton>(find, "optCurrentFolder"), Qt::LeftButton);
        QTRY_VERIFY(!find->Searching());
        QCOMPARE(Column(find, frmFind::kSubjectColumn), QStringList{"Budget for 2000"});
        QCOMPARE(Count(find), QStringLiteral("1 memo found in [Read Memos]"));
        // A header click sorts by that column; a second click turns the order round.
        QTest::mouseClick(Child<QRadioButton>(find, "optAllFolders"), Qt::LeftButton);
        QTRY_VERIFY(!find->Searching());
        // The first header click sorts ascending by subject, "Budget for 2000" < "Budget sent" <
        // "Old figures". The second click reverses that order.
        ClickHeader(Results(find), frmFind::kSubjectColumn);
        QCOMPARE(Column(find, frmFind::kSubjectColumn), (QStringList{"Budget for 2000", "Budget sent", "Old figures"}));
        ClickHeader(Results(find), frmFind::kSubjectColumn);
        QCOMPARE(Column(find, frmFind::kSubjectColumn), (QStringList{"Old figures", "Budget sent", "Budget for 2000"}));

        // Every word must match. No memo holds "nowhere", so the list empties and the label says
        // so.
        Look(find, QStringLiteral("budget nowhere"));
        QCOMPARE(Results(find)->topLevelItemCount(), 0);
        QCOMPARE(Count(find), QStringLiteral("No memos found"));
        // An empty query looks for nothing.
        Look(find, QStringLiteral("   "));
        QCOMPARE(Results(find)->topLevelItemCount(), 0);
        QCOMPARE(Count(find), QString());
    }

    void stopAndEscEndASearchANewQueryReplacesIt() {
        MainWindowFixture f;
        for (int i = 1; i <= 30; ++i)
            f.WriteMemo(kReadMemosFolder, Dated(QStringLiteral("Report A%1").arg(i), Day(1 + i % 20)));
        frmMain& main = f.SetUp();
        frmFind* find = OpenFind(main);
        QVERIFY(find);

        // Typed keys take effect at once; the search itself runs between them.
        QTest::keyClicks(Words(find), QStringLiteral("rep"));
        // The search is still under way right after the key events, because it runs in steps
        // between events rather than all at once.
        QVERIFY(find->Searching());
        QCOMPARE(Count(find), QStringLiteral("Searching..."));
        QTest::mouseClick(Child<QPushButton>(find, "cmdStop"), Qt::LeftButton);
        QVERIFY(!find->Searching());
        QVERIFY2(Count(find).startsWith(QStringLiteral("Stopped - ")), qPrintable(Count(find)));
        // Nothing more comes in once it has stopped.
        const int shown = Results(find)->topLevelItemCount();
        QTest::qWait(50);
        QCOMPARE(Results(find)->topLevelItemCount(), shown);

        // This text is appended to "rep", giving "report a1". That matches "A1" and "A10" to
        // "A19", but not "A21" to "A30".
        QTest::keyClicks(Words(find), QStringLiteral("ort a1"));
        QVERIFY(find->Searching());
        QTRY_VERIFY(!find->Searching());
        QCOMPARE(Results(find)->topLevelItemCount(), 11); // A1, A10 to A19
        QCOMPARE(Count(find), QStringLiteral("11 memos found"));

        // Backspace leaves "report a" and starts a new search. The first Esc only stops it; the
        // second hides the window.
        QTest::keyClick(Words(find), Qt::Key_Backspace);
        QVERIFY(find->Searching());
        PressKey(find, Qt::Key_Escape);
        QVERIFY(!find->Searching());
        QVERIFY(Count(find).startsWith(QStringLiteral("Stopped - ")));
        PressKey(find, Qt::Key_Escape);
        QVERIFY(!find->isVisible());
        // Brought back, it looks again for the words it holds.
        find = OpenFind(main);
        QVERIFY(find);
        QTRY_VERIFY(!find->Searching());
        QCOMPARE(Results(find)->topLevelItemCount(), 30);
    }

    void doubleClickShowsTheMemoInItsFolderAndOpensIt() {
        MainWindowFixture f;
        f.MakeOwnFolder(QStringLiteral("Projects"), 1);
        f.WriteMemo(QStringLiteral("Projects"), Dated("Other", Day(1)), 1);
        // Found only through its text "Numbers inside"; "Other" shares no word with the query.
        f.WriteMemo(QStringLiteral("Projects"), Dated("Quarterly figures", Day(2), "Numbers inside"), 1);
        frmMain& main = f.SetUp();
        frmFind* find = OpenFind(main);
        QVERIFY(find);
        Look(find, QStringLiteral("numbers"));
        QCOMPARE(Column(find, frmFind::kSubjectColumn), QStringList{"Quarterly figures"});

        QString shown, folder;
        QStringList selected;
        ModalDriver driver(
            [&](QDialog* d) {
                shown = Child<QLineEdit>(d, "txtSubject")->text();
                folder = gsCurrentFolder;
                for (QTreeWidgetItem* row : f.Memos()->selectedItems())
                    selected << row->text(2);
                PressKey(d, Qt::Key_Escape);
            },
            "frmSentMessage");
        DoubleClickResult(find, 0);
        QVERIFY(driver.Acted() && !driver.Fired());
        QCOMPARE(shown, QStringLiteral("Quarterly figures"));
        QCOMPARE(folder, QStringLiteral("Projects"));
        QCOMPARE(selected, QStringList{"Quarterly figures"});
        QCOMPARE(f.Folders()->currentItem()->text(), QStringLiteral("Projects"));
    }

    void aNewMemoIsFoundBySubjectAndOpenedWithItsReceipt() {
        MainWindowFixture f;
        DeliverWithReceipt(f, QStringLiteral("Please confirm"), QStringLiteral("secret plans"));
        frmMain& main = f.SetUp();
        frmFind* find = OpenFind(main);
        QVERIFY(find);
        // In large type, as at a large system font.
        QFont large = Results(find)->font();
        large.setPointSize(20);
        Results(find)->setFont(large);
        // Its text is not shown before it is opened, so it is not searched.
        Look(find, QStringLiteral("secret"));
        QCOMPARE(Results(find)->topLevelItemCount(), 0);
        // "confirm" matches the subject "Please confirm", and "two" matches the sender's full
        // name, Bob Two.
        Look(find, QStringLiteral("confirm two"));
        QCOMPARE(Column(find, frmFind::kFolderColumn), QStringList{"[New Memos]"});
        QVERIFY(Results(find)->topLevelItem(0)->font(0).bold());
        QCOMPARE(Count(find), QStringLiteral("1 memo found, 1 of them new"));
        // Its date, sender and folder are shown whole in its bold type.
        for (const int column : {frmFind::kDateColumn, frmFind::kToFromColumn, frmFind::kFolderColumn}) {
            const QTreeWidgetItem* row = Results(find)->topLevelItem(0);
            // Width needed by the row's own font, which is bold here. The column section must be
            // strictly wider than that text.
            const int needed = QFontMetrics(row->font(column)).horizontalAdvance(row->text(column));
            QVERIFY2(Results(find)->header()->sectionSize(column) > needed, qPrintable(row->text(column)));
        }

        ModalDriver driver([](QDialog* d) { PressKey(d, Qt::Key_Escape); }, "frmSentMessage");
        DoubleClickResult(find, 0);
        QVERIFY(driver.Acted() && !driver.Fired());
        // Opening the memo moves its file from "[New Memos]" to "[Read Memos]" and saves a receipt
        // into bob2's "[New Memos]".
        QVERIFY(f.FilesIn(QStringLiteral("KvNtO-[New Memos]")).isEmpty());
        QCOMPARE(f.FilesIn(QStringLiteral("KvNtO-[Read Memos]")).size(), 1);
        // Entries carry a four-character extension, which chopped(4) removes before loading the
        // file by name.
        const QStringList receipts = f.Model.Store.List(QStringLiteral("KvNtO-bob2/KvNtO-[New Memos]"));
        QCOMPARE(receipts.size(), 1);
        clsData receipt;
        bool decode = true;
        qint32 noDeferral = -1;
        QVERIFY(receipt.LoadDataFromFile(receipts[0].chopped(4), QStringLiteral("bob2"), kNewMemosFolder, 0, decode,
                                         true, noDeferral));
        QCOMPARE(receipt.GetParameter(QStringLiteral("Subject")), QStringLiteral("READ RECEIPT: Please confirm"));
        // The result follows its memo into "[Read Memos]" and opens from there.
        QCOMPARE(Column(find, frmFind::kFolderColumn), QStringList{"[Read Memos]"});
        QVERIFY(!Results(find)->topLevelItem(0)->font(0).bold());
        QCOMPARE(Count(find), QStringLiteral("1 memo found"));
        ModalDriver again([](QDialog* d) { PressKey(d, Qt::Key_Escape); }, "frmSentMessage");
        DoubleClickResult(find, 0);
        QVERIFY(again.Acted() && !again.Fired());
        // Opening the memo again from "[Read Memos]" adds no second receipt, so bob2 still has
        // exactly one.
        QCOMPARE(f.Model.Store.List(QStringLiteral("KvNtO-bob2/KvNtO-[New Memos]")).size(), 1);
    }

    void aDraftOpensInComposeFromTheKeyboard() {
        MainWindowFixture f;
        MainWindowFixture::Memo draft = Dated("Unfinished plan", Day(7));
        draft.From = QStringLiteral("clerk1");
        draft.To = {QStringLiteral("ann3")};
        draft.Draft = true;
        f.WriteMemo(kDraftMemosFolder, draft);
        frmMain& main = f.SetUp();
        frmFind* find = OpenFind(main);
        QVERIFY(find);
        // Ann's full name finds the draft addressed to her.
        Look(find, QStringLiteral("three"));
        QCOMPARE(Column(find, frmFind::kToFromColumn), QStringList{"DRAFT: Ann Three"});
        QString subject;
        ModalDriver driver(
            [&](QDialog* d) {
                subject = Child<QLineEdit>(d, "txtSubject")->text();
                QTest::mouseClick(Child<QPushButton>(d, "cmdCancel"), Qt::LeftButton);
            },
            "frmNewMessage");
        // Enter goes from the words to the first result; Enter again opens it.
        PressKey(find, Qt::Key_Return);
        QCOMPARE(Results(find)->currentItem(), Results(find)->topLevelItem(0));
        QCOMPARE(find->focusWidget(), static_cast<QWidget*>(Results(find)));
        PressKey(find, Qt::Key_Return);
        QVERIFY(driver.Acted() && !driver.Fired());
        QCOMPARE(subject, QStringLiteral("Unfinished plan"));
        // A draft opens in the compose dialog, and the main window switches to the drafts folder.
        QCOMPARE(gsCurrentFolder, kDraftMemosFolder);
    }

    // A folder renamed or moved in this copy takes its results with it: they open from there.
    void resultsFollowTheirFolder() {
        MainWindowFixture f;
        f.MakeOwnFolder(QStringLiteral("Misc"), 1);
        f.MakeOwnFolder(QStringLiteral("Suppliers"), 2);
        f.WriteMemo(QStringLiteral("Suppliers"), Dated("Invoice from Acme", Day(3)), 2);
        frmMain& main = f.SetUp();
        frmFind* find = OpenFind(main);
        QVERIFY(find);
        Look(find, QStringLiteral("invoice"));
        QCOMPARE(Column(find, frmFind::kFolderColumn), QStringList{"Suppliers"});

        f.ChooseFolder(QStringLiteral("Suppliers"));
        {
            // The rename asks for the new name in a modal dialog, answered here with "Vendors".
            ModalScript script({[](QDialog* d) { TypeAndConfirm(d, QStringLiteral("Vendors")); }});
            f.Click("cmdRenameFolder");
        }
        f.Click("cmdMoveFolderUp");
        // Own folders follow the first five entries. After the move, "Vendors" stands before
        // "Misc".
        QCOMPARE(f.FolderEntries().mid(5), (QStringList{"Vendors", "Misc"}));
        QCOMPARE(Column(find, frmFind::kFolderColumn), QStringList{"Vendors"});
        f.ChooseFolder(kReadMemosFolder);

        ModalDriver driver([](QDialog* d) { PressKey(d, Qt::Key_Escape); }, "frmSentMessage");
        DoubleClickResult(find, 0);
        QVERIFY(driver.Acted() && !driver.Fired());
        // The result opens from the renamed folder, so no "no longer in the folder" message is
        // raised and the row stays.
        QVERIFY(f.Model.Ui->InfoMessages.isEmpty());
        QCOMPARE(gsCurrentFolder, QStringLiteral("Vendors"));
        QCOMPARE(Results(find)->topLevelItemCount(), 1);
    }

    // Esc twice, as the window's help says (the first stops a search, the second closes): with the
    // search over already, the second Esc does not reach the main window and end the program.
    // Subjects keep their room beside a long list of recipients.
    void escapeTwiceAndRoomForSubjects() {
        MainWindowFixture f;
        MainWindowFixture::Memo sent = Dated("Staff outing", Day(5));
        sent.From = QStringLiteral("clerk1");
        // Six recipients make a long To/From text, against which the subject column must still
        // keep room for its own text.
        sent.To = {QStringLiteral("bob2"), QStringLiteral("ann3"), QStringLiteral("bob2"),
                   QStringLiteral("ann3"), QStringLiteral("bob2"), QStringLiteral("ann3")};
        f.WriteMemo(kSentMemosFolder, sent);
        frmMain& main = f.SetUp();
        frmFind* find = OpenFind(main);
        QVERIFY(find);
        Look(find, QStringLiteral("outing"));
        QCOMPARE(Results(find)->topLevelItemCount(), 1);
        QHeaderView* header = Results(find)->header();
        const QTreeWidgetItem* row = Results(find)->topLevelItem(0);
        QVERIFY(header->sectionSize(frmFind::kSubjectColumn) >
                QFontMetrics(row->font(frmFind::kSubjectColumn)).horizontalAdvance(row->text(frmFind::kSubjectColumn)));

        // With no search running, this single Esc hides the window, so the next Esc goes to the
        // main window.
        PressKey(find, Qt::Key_Escape);
        QVERIFY(!find->isVisible());
        QTest::keyClick(&main, Qt::Key_Escape);
        QVERIFY(main.isVisible());
    }

    void aMemoGoneSinceItWasFoundIsSaidAndDropped() {
        MainWindowFixture f;
        const QString name = f.WriteMemo(kReadMemosFolder, Dated("Vanishing", Day(2)));
        frmMain& main = f.SetUp();
        frmFind* find = OpenFind(main);
        QVERIFY(find);
        Look(find, QStringLiteral("vanish"));
        QCOMPARE(Results(find)->topLevelItemCount(), 1);
        // Another copy of the program moves it away.
        QVERIFY(QFile::remove(f.Model.Store.Root() + "KvNtO-clerk1/KvNtO-[Read Memos]/" + name + ".KVN"));
        DoubleClickResult(find, 0);
        // Opening the missing memo reports its folder and then removes the stale row from the
        // results.
        QCOMPARE(f.Model.Ui->InfoMessages.value(0),
                 QStringLiteral("This memo is no longer in the folder [Read Memos] - it has been moved or deleted "
                                "since it was found"));
        QCOMPARE(Results(find)->topLevelItemCount(), 0);
    }
};

// Creates the application and runs every private slot. The moc include is needed because tst_find
// is declared with Q_OBJECT in this source file.
QTEST_MAIN(tst_find)
#include "tst_find.moc"
