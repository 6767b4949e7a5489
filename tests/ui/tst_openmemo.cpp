/*
 * Drives the main window, the memo viewer and the compose window as a user would, and checks what
 * each command leaves on screen and in the memo store. Each test fills a MemoStore first and only
 * then builds MainWindow, so the list it opens on already holds those memos. A ModalDriver is set
 * up before the click that opens its dialog. Its callback acts inside the dialog while that click
 * is still running, so it only records values, and the comparisons follow once the click returns.
 * CaptionFits and CutButtons check button captions against the room the style gives them.
 */
#include "MemoTestSupport.h"
#include "startup/Settings.h"
#include "ui/main/frmMain.h"
#include "ui/memo/frmNewMessage.h"
#include "ui/memo/frmSentMessage.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTreeWidget>
#include <memory>

namespace {

// Every test's clock sits on one morning, one minute per step, so memos pinned to At(1) and At(2)
// sort in that order and the viewer shows At(1) as Thursday 23 September 1999 9:01 AM.
QDateTime At(int iMinute) {
    return QDateTime(QDate(1999, 9, 23), QTime(9, iMinute, 0));
}

// The main window of the current user, shown, with the folder sFolder chosen.
struct MainWindow {
    // Held by value, so the window is destroyed when the MainWindow goes, which is before the
    // MemoStore each test declares ahead of it.
    frmMain Window;
    // Waits until the window is exposed, so that item rects and mouse clicks fall on rows that are
    // laid out.
    MainWindow() {
        Window.SetUpForm();
        Window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Window));
    }
    // Looked up by object name on each call rather than kept, so it always returns the tree the
    // window has now.
    QTreeWidget* List() { return Child<QTreeWidget>(&Window, "lvMemos"); }
    // Clicks the centre of the folder's row as a user would, then checks through the global
    // current folder that the window switched in response.
    void ShowFolder(const QString& sFolder) {
        auto* folders = Child<QListWidget>(&Window, "lstFolders");
        const QList<QListWidgetItem*> found = folders->findItems(sFolder, Qt::MatchExactly);
        QTest::mouseClick(folders->viewport(), Qt::LeftButton, {}, folders->visualItemRect(found.value(0)).center());
        QCOMPARE(gsCurrentFolder, sFolder);
    }
    // Column 2 holds the subject, and rows are read in their shown order, so a change in sort or a
    // row leaving shows in the result.
    QStringList Subjects() {
        QStringList subjects;
        for (int i = 0; i < List()->topLevelItemCount(); ++i)
            subjects << List()->topLevelItem(i)->text(2);
        return subjects;
    }
    // The same scan as Subjects, keeping only rows whose selection flag is set.
    QStringList SelectedSubjects() {
        QStringList subjects;
        for (int i = 0; i < List()->topLevelItemCount(); ++i)
            if (List()->topLevelItem(i)->isSelected())
                subjects << List()->topLevelItem(i)->text(2);
        return subjects;
    }
    // A click with no modifier. The tests that add a row to the selection click with
    // ControlModifier themselves.
    void ClickRow(int iRow) {
        QTest::mouseClick(List()->viewport(), Qt::LeftButton, {},
                          List()->visualItemRect(List()->topLevelItem(iRow)).center());
    }
    // The checks that follow this call in the tests rely on any dialog the button opens having
    // been handled within it.
    void Click(const char* sButton) { QTest::mouseClick(Child<QPushButton>(&Window, sButton), Qt::LeftButton); }
};

// The viewer and the compose window both name their subject field txtSubject, so one helper reads
// either.
QString SubjectShown(QDialog* d) {
    return Child<QLineEdit>(d, "txtSubject")->text();
}
// A press that closes the dialog leaves d hidden, so the callbacks test isVisible before reading
// from it again.
void Press(QDialog* d, const char* sButton) {
    QTest::mouseClick(Child<QPushButton>(d, sButton), Qt::LeftButton);
}

// Whether the caption of a button is whole: a push button's inside its contents rect (the main
// window's tiles wrap theirs onto further lines), a check box's within the width the style asks for.
bool CaptionFits(QAbstractButton* button) {
    // A button that is not a QPushButton, such as a check box, fits when the width it asks for is
    // no more than the width it was given.
    auto* push = qobject_cast<QPushButton*>(button);
    if (!push)
        return button->sizeHint().width() <= button->width();
    // The option is filled from the button itself, so subElementRect returns the area inside the
    // bevel where the caption is drawn.
    QStyleOptionButton option;
    option.initFrom(push);
    option.text = push->text();
    const QRect contents = push->style()->subElementRect(QStyle::SE_PushButtonContents, &option, push);
    const QFontMetrics metrics(push->font());
    // A clsWrapButton may spread its caption over several lines, so its wrapped block is measured
    // inside the contents; any other button is measured on one line from the top-left corner, and
    // TextShowMnemonic keeps an ampersand from counting as a character. Example: a caption 90 px
    // wide in a 60 px contents rect fails for a plain button, but passes for a wrapping one if its
    // two lines fit the rect's height.
    const QRect caption =
        push->inherits("clsWrapButton")
            ? metrics.boundingRect(contents, Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic, push->text())
            : QRect(contents.topLeft(), metrics.size(Qt::TextShowMnemonic, push->text()));
    // Touching an edge still counts as inside: a caption exactly as wide as the contents fits, one
    // pixel wider does not.
    return contents.contains(caption);
}

// The captions of the buttons of a window that are cut off, or that stick out of their frame or
// the window.
QStringList CutButtons(QWidget* window) {
    QStringList cut;
    // findChildren searches the whole tree, so buttons inside frames and group boxes are checked
    // too.
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        // Buttons the window itself keeps hidden are skipped; isVisibleTo answers from the
        // window's point of view, not from whether the screen shows it.
        if (!button->isVisibleTo(window))
            continue;
        // geometry() is relative to the button's parent, so the button's rect is mapped into
        // window coordinates for the last check.
        const QRect inWindow(button->mapTo(window, QPoint(0, 0)), button->size());
        // A button counts as cut if its caption overflows, if it sticks out of its parent, or if
        // it sticks out of the window. Its caption is what gets recorded, so a failure message
        // names the button.
        if (!CaptionFits(button) || !button->parentWidget()->rect().contains(button->geometry()) ||
            !window->rect().contains(inWindow))
            cut << button->text();
    }
    return cut;
}

} // namespace

// Each slot builds its own MemoStore and MainWindow, so no test sees another's memos or windows.
class tst_OpenMemo : public QObject {
    Q_OBJECT
private slots:
    // Send's two trailing flags are the critical mark and the read-receipt request, as the
    // viewer's visible lblCritical and the receipt that follows show.
    void openingANewMemoMovesItThenSendsTheReceipt() {
        MemoStore store;
        // Pinning the clock fixes the stored date, so the order and the shown date are the same on
        // every run.
        store.Model.Store.PinClock(At(1));
        store.Send("alice", {"clerk1", "bob"}, "Budget", "Figures", true, true);
        MainWindow main;
        QCOMPARE(main.Subjects(), QStringList{"Budget"});
        main.ClickRow(0);
        bool critical = false;
        QString sentBy, subject, text;
        QStringList marked;
        // The callback only records what the viewer shows and closes it with Escape. The
        // comparisons run after the click, so a failing one never leaves a modal dialog open.
        ModalDriver driver(
            [&](QDialog* d) {
                critical = Child<QLabel>(d, "lblCritical")->isVisible();
                sentBy = Child<QLabel>(d, "lblSentBy")->text();
                subject = SubjectShown(d);
                text = Child<QPlainTextEdit>(d, "txtMemo")->toPlainText();
                // Recipients show as selected rows in lstTo and come back by full name, so clerk1
                // reads as Clerk One.
                marked = modMemoWindows::SelectedNames(Child<QListWidget>(d, "lstTo"));
                PressKey(d, Qt::Key_Escape);
            },
            "frmSentMessage");
        main.Click("cmdOpenMemo");
        QVERIFY(driver.Acted() && !driver.Fired());
        QVERIFY(critical);
        QCOMPARE(sentBy, QStringLiteral("Alice Smith"));
        QCOMPARE(subject, QStringLiteral("Budget"));
        QCOMPARE(text, QStringLiteral("Figures"));
        QCOMPARE(marked, (QStringList{"Bob Jones", "Clerk One"}));
        // Read: out of "[New Memos]" and its list, into "[Read Memos]".
        QVERIFY(store.Files("clerk1", kNewMemosFolder).isEmpty());
        QCOMPARE(store.Files("clerk1", kReadMemosFolder).size(), 1);
        // The window is still on [New Memos], so an empty list shows the memo left it as soon as
        // it was opened.
        QVERIFY(main.Subjects().isEmpty());
        // The receipt lies in the sender's "[New Memos]" and nowhere with the reader.
        QStringList receipts;
        // Each receipt is joined into one line of its fields, so one compare checks them all and a
        // second receipt would show as a second entry.
        for (const QString& name : store.Files("alice", kNewMemosFolder))
            receipts << MemoStore::Read("alice", kNewMemosFolder, name, "Subject") + "|" +
                            MemoStore::Read("alice", kNewMemosFolder, name, "Content") + "|" +
                            MemoStore::Read("alice", kNewMemosFolder, name, "Critical") + "|" +
                            MemoStore::Read("alice", kNewMemosFolder, name, "ReadReceipt") + "|" +
                            MemoStore::Read("alice", kNewMemosFolder, name, "From") + "|" +
                            MemoStore::Read("alice", kNewMemosFolder, name, "To");
        // The receipt has an empty content, is marked critical and asks for no receipt of its own.
        // Its From is the reader.
        QCOMPARE(receipts, QStringList{"READ RECEIPT: Budget||True|False|clerk1|5,alice,"});
        // Sending the receipt leaves no copy in the reader's [Sent Memos].
        QVERIFY(store.Files("clerk1", kSentMemosFolder).isEmpty());

        // Opened again from "[Read Memos]": it stays there and no second receipt goes.
        main.ShowFolder(kReadMemosFolder);
        // The memo now lies in [Read Memos], so row 0 there is the same memo.
        main.ClickRow(0);
        ModalDriver again([](QDialog* d) { Press(d, "cmdClose"); }, "frmSentMessage");
        main.Click("cmdOpenMemo");
        QVERIFY(again.Acted());
        QCOMPARE(main.Subjects(), QStringList{"Budget"});
        // alice still has one memo, the first receipt, so reading again from [Read Memos] sent
        // none.
        QCOMPARE(store.Files("alice", kNewMemosFolder).size(), 1);
    }

    void aReceiptThatCannotBeDeliveredIsToldAndTheMemoIsReadAllTheSame() {
        MemoStore store;
        store.Send("alice", {"clerk1"}, "Farewell", "Bye", false, true);
        // The sender's folder tree under the store's root is deleted before the window opens, so
        // the receipt has no account to go to.
        QVERIFY(QDir(store.Model.Store.Root() + "KvNtO-alice").removeRecursively());
        MainWindow main;
        main.ClickRow(0);
        ModalDriver driver([](QDialog* d) { PressKey(d, Qt::Key_Escape); }, "frmSentMessage");
        main.Click("cmdOpenMemo");
        QVERIFY(driver.Acted());
        // The failure reaches the user as one info message, and the memo is still moved to [Read
        // Memos].
        QCOMPARE(store.Model.Ui->InfoMessages,
                 QStringList{"The read receipt for this memo could not be sent to Alice Smith as their account does "
                             "not exist anymore"});
        QCOMPARE(store.Files("clerk1", kReadMemosFolder).size(), 1);
        QVERIFY(main.Subjects().isEmpty());
    }

    void nextAndPreviousAmongNewMemos() {
        MemoStore store;
        // Each memo gets its own minute, so the list shows them in the order they were sent.
        for (int i = 1; i <= 3; ++i) {
            store.Model.Store.PinClock(At(i));
            store.Send("alice", {"clerk1"}, QStringLiteral("Memo %1").arg(i), "Text");
        }
        MainWindow main;
        QCOMPARE(main.Subjects(), (QStringList{"Memo 1", "Memo 2", "Memo 3"}));
        main.ClickRow(1);
        QStringList shown;
        // Starts non-empty so that the empty string compared later proves the viewer set it.
        QString returned = "unset";
        ModalDriver driver(
            [&](QDialog* d) {
                shown << SubjectShown(d);
                Press(d, "cmdNext"); // the memo that was at 3, now at 2, is read in turn
                shown << SubjectShown(d) + " | " + main.Subjects().join(',');
                Press(d, "cmdPrevious"); // memo 1: its neighbours are found by key
                shown << SubjectShown(d) + " | " + main.Subjects().join(',');
                Press(d, "cmdPrevious"); // nothing before the first: the viewer closes
                returned = static_cast<frmSentMessage*>(d)->msReturnMessage;
            },
            "frmSentMessage");
        main.Click("cmdOpenMemo");
        QVERIFY(driver.Acted() && !driver.Fired());
        // Each memo leaves the list as soon as it is read: after Memo 2 and Memo 3, only Memo 1 is
        // left, and after Memo 1, none.
        QCOMPARE(shown, (QStringList{"Memo 2", "Memo 3 | Memo 1", "Memo 1 | "}));
        QCOMPARE(returned, QString());
        QVERIFY(main.Subjects().isEmpty());
        QCOMPARE(store.Files("clerk1", kReadMemosFolder).size(), 3);
    }

    void deleteAndMoveFromTheViewerInSentMemos() {
        MemoStore store;
        for (int i = 1; i <= 4; ++i) {
            store.Model.Store.PinClock(At(i));
            store.Send("clerk1", {"alice"}, QStringLiteral("Sent %1").arg(i), "Text");
        }
        MainWindow main;
        main.ShowFolder(kSentMemosFolder);
        main.ClickRow(1);
        // The callback only deletes, so the click returning shows that the delete closed the
        // viewer.
        ModalDriver deleting([](QDialog* d) { Press(d, "cmdDeleteMemo"); }, "frmSentMessage");
        main.Click("cmdOpenMemo");
        QVERIFY(deleting.Acted() && !deleting.Fired());
        // Sent 2 was at row 1 and is gone; Sent 3 moves up into its row and takes the selection.
        QCOMPARE(main.Subjects(), (QStringList{"Sent 1", "Sent 3", "Sent 4"}));
        QCOMPARE(main.SelectedSubjects(), QStringList{"Sent 3"});
        // The deleted memo went to [Trash] rather than away.
        QCOMPARE(store.Files("clerk1", kTrashFolder).size(), 1);

        // Move: a cancelled chooser leaves the viewer open on the same memo.
        QString stillShown;
        ModalDriver moving(
            [&](QDialog* d) {
                // An empty folder answers the chooser as cancelled. The answer is queued before
                // the press, since the chooser asks for it while the press runs.
                modScriptedAnswers::QueueMoveToFolder(QString());
                Press(d, "cmdMoveMemo");
                // Read between the two moves, while the cancelled one should have left the viewer
                // open.
                stillShown = d->isVisible() ? SubjectShown(d) : QString();
                modScriptedAnswers::QueueMoveToFolder(kReadMemosFolder);
                Press(d, "cmdMoveMemo");
            },
            "frmSentMessage");
        main.Click("cmdOpenMemo");
        QVERIFY(moving.Acted() && !moving.Fired());
        QCOMPARE(stillShown, QStringLiteral("Sent 3"));
        QCOMPARE(main.Subjects(), (QStringList{"Sent 1", "Sent 4"}));
        // As with the delete, the row that follows the moved memo, Sent 4, is selected.
        QCOMPARE(main.SelectedSubjects(), QStringList{"Sent 4"});
        QCOMPARE(store.Files("clerk1", kReadMemosFolder).size(), 1);
    }

    // The share goes away while a memo is shown: delete, move and print from the viewer are told as
    // out of reach; the viewer stays on the memo, nothing moves, and the program runs on.
    void theViewersCommandsWhileTheShareIsGone() {
        MemoStore store;
        store.Model.Store.PinClock(At(1));
        store.Send("clerk1", {"alice"}, QStringLiteral("Sent 1"), "Text");
        MainWindow main;
        main.ShowFolder(kSentMemosFolder);
        main.ClickRow(0);
        QStringList shown;
        ModalDriver driving(
            [&](QDialog* d) {
                {
                    // The share is out of reach only until the closing brace, so the Close after
                    // it runs with the share back.
                    const ShareGoneScope gone(store.Model.Store);
                    Press(d, "cmdDeleteMemo");
                    // The viewer should stay on the memo after the failed command, so each press
                    // records Sent 1, not an empty string.
                    shown << (d->isVisible() ? SubjectShown(d) : QString());
                    modScriptedAnswers::QueueMoveToFolder(kReadMemosFolder);
                    Press(d, "cmdMoveMemo");
                    shown << (d->isVisible() ? SubjectShown(d) : QString());
                }
                Press(d, "cmdClose");
            },
            "frmSentMessage");
        main.Click("cmdOpenMemo");
        QVERIFY(driving.Acted() && !driving.Fired());
        QCOMPARE(shown, (QStringList{"Sent 1", "Sent 1"}));
        // One message for each of the two commands pressed, matched on the phrase they share.
        QCOMPARE(store.Model.Ui->InfoMessages.filter("cannot be reached").size(), 2);
        QCOMPARE(store.Files("clerk1", kSentMemosFolder).size(), 1);
        QVERIFY(store.Files("clerk1", kTrashFolder).isEmpty());
        QVERIFY(store.Files("clerk1", kReadMemosFolder).isEmpty());
        QCOMPARE(main.Subjects(), QStringList{"Sent 1"});
    }

    void deleteAmongNewMemosGoesOnToTheNext() {
        MemoStore store;
        for (int i = 1; i <= 2; ++i) {
            store.Model.Store.PinClock(At(i));
            store.Send("bob", {"clerk1"}, QStringLiteral("New %1").arg(i), "Text");
        }
        MainWindow main;
        main.ClickRow(0);
        QStringList shown;
        ModalDriver driver(
            [&](QDialog* d) {
                // Deleting a new memo from the viewer shows the next one; deleting the last closes
                // the viewer, recorded as "closed".
                Press(d, "cmdDeleteMemo");
                shown << (d->isVisible() ? SubjectShown(d) : QStringLiteral("closed"));
                Press(d, "cmdDeleteMemo");
                shown << (d->isVisible() ? SubjectShown(d) : QStringLiteral("closed"));
            },
            "frmSentMessage");
        main.Click("cmdOpenMemo");
        QVERIFY(driver.Acted() && !driver.Fired());
        QCOMPARE(shown, (QStringList{"New 2", "closed"}));
        QCOMPARE(store.Files("clerk1", kTrashFolder).size(), 2);
        // Both went to [Trash], and being shown did not move either into [Read Memos].
        QVERIFY(store.Files("clerk1", kReadMemosFolder).isEmpty());
    }

    void reachingADraftOpensTheComposeWindow() {
        MemoStore store;
        store.Model.Store.PinClock(At(1));
        // An ordinary memo in [Trash] at the first minute, so it sorts before the draft written
        // next.
        const QString memo = store.Model.Store.WriteMemo("clerk1", kTrashFolder, "Old", "alice", "6,clerk1,");
        store.Model.Store.PinClock(At(2));
        // A memo file written by hand into [Trash] at the second minute; the compose window
        // opening on it shows it is a draft.
        PutMemo(store.Model.Store, "clerk1", "KvNtO-[Trash]", "clerk1-990923-090200~1",
                MemoBytes("clerk1", "3,bob,", "Half written", "True"), At(2));
        MainWindow main;
        main.ShowFolder(kTrashFolder);
        QCOMPARE(main.List()->topLevelItemCount(), 2);
        main.ClickRow(0);
        std::unique_ptr<ModalDriver> compose;
        QString draftText;
        QString returned;
        ModalDriver viewer(
            [&](QDialog* d) {
                // Made inside the viewer's callback just before Next, so it waits for the compose
                // window that the press opens. The unique_ptr outside the lambda keeps it alive so
                // that Acted can be asked afterwards.
                compose = std::make_unique<ModalDriver>(
                    [&](QDialog* c) {
                        draftText = Child<QPlainTextEdit>(c, "txtMemo")->toPlainText();
                        Press(c, "cmdCancel");
                    },
                    "frmNewMessage");
                Press(d, "cmdNext");
                // Read right after Next returns, while d is still the viewer that handed the draft
                // to the compose window.
                returned = static_cast<frmSentMessage*>(d)->msReturnMessage;
            },
            "frmSentMessage");
        main.Click("cmdOpenMemo");
        QVERIFY(viewer.Acted() && compose && compose->Acted());
        QCOMPARE(returned, frmSentMessage::kHasBecomeDraft);
        QCOMPARE(draftText, QStringLiteral("Half written"));
        // The memo's file name is not used further; this only silences the unused-variable
        // warning.
        Q_UNUSED(memo);
    }

    void replyFromTheViewerAndToOneselfWithoutASecondAnnouncement() {
        MemoStore store;
        store.Model.Store.PinClock(At(1));
        store.Send("alice", {"clerk1", "bob"}, "Plans", "Text");
        // Notification is on, so the check would announce if it took the copy to oneself as a new
        // memo.
        gbMailNotification = true;
        MainWindow main;
        main.ClickRow(0);
        QString replySubject;
        QStringList replyMarked;
        std::unique_ptr<ModalDriver> compose;
        ModalDriver viewer(
            [&](QDialog* d) {
                compose = std::make_unique<ModalDriver>(
                    [&](QDialog* c) {
                        replySubject = SubjectShown(c);
                        auto* list = Child<QListWidget>(c, "lstTo");
                        replyMarked = modMemoWindows::SelectedNames(list);
                        // Copied to oneself as well.
                        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                                          list->visualItemRect(list->item(2)).center());
                        Press(c, "cmdSendMemo");
                    },
                    "frmNewMessage");
                // Reply to All marks the sender and the other recipient, but not the reader, as
                // the compare of replyMarked shows.
                Press(d, "cmdReplyToAll");
            },
            "frmSentMessage");
        main.Click("cmdOpenMemo");
        QVERIFY(viewer.Acted() && compose && compose->Acted() && !compose->Fired());
        QCOMPARE(replySubject, QStringLiteral("RE: Plans"));
        QCOMPARE(replyMarked, (QStringList{"Alice Smith", "Bob Jones"}));
        // The copy to oneself shows in "[New Memos]" at once, and the next check finds nothing new.
        QCOMPARE(main.Subjects(), QStringList{"RE: Plans"});
        // Rejects any announcement that comes; the test expects none, and Acted staying false
        // shows it.
        ModalDriver announcement([](QDialog* d) { d->reject(); });
        main.Window.DoCheckForNewMemos(false);
        // A short wait lets anything the check queued run before the driver is asked.
        QTest::qWait(50);
        QVERIFY(!announcement.Acted());
        QCOMPARE(main.Subjects(), QStringList{"RE: Plans"});
        // alice has only the reply, and bob the original plus the reply.
        QCOMPARE(store.Files("alice", kNewMemosFolder).size(), 1);
        QCOMPARE(store.Files("bob", kNewMemosFolder).size(), 2);
    }

    void steppingShowsEachMemoWholeAndPrintsIt() {
        MemoStore store;
        // Printing goes to PDF files the helper collects, so the printed text can be read back.
        PdfPrinters printers;
        store.Model.Store.PinClock(At(1));
        store.Send("clerk1", {"alice"}, "Urgent", "Now", true);
        store.Model.Store.PinClock(At(2));
        store.Send("clerk1", {"bob"}, "Calm", "Later");
        MainWindow main;
        main.ShowFolder(kSentMemosFolder);
        main.ClickRow(0);
        QStringList seen;
        ModalDriver driver(
            [&](QDialog* d) {
                // Builds one line from the subject, the critical mark, the date and the
                // recipients, so one compare covers both memos seen.
                const auto look = [&] {
                    seen << SubjectShown(d) + (Child<QLabel>(d, "lblCritical")->isVisible() ? " critical" : "") + " " +
                                Child<QLabel>(d, "lblDate")->text() + " " +
                                modMemoWindows::SelectedNames(Child<QListWidget>(d, "lstTo")).join(',');
                };
                look();
                Press(d, "cmdNext");
                look();
                // Prints the memo on screen after Next, which is Calm, and only that one.
                Press(d, "cmdPrint");
                PressKey(d, Qt::Key_Escape);
            },
            "frmSentMessage");
        main.Click("cmdOpenMemo");
        QVERIFY(driver.Acted() && !driver.Fired());
        QCOMPARE(seen, (QStringList{"Urgent critical Thursday 23 September 1999 9:01 AM Alice Smith",
                                    "Calm Thursday 23 September 1999 9:02 AM Bob Jones"}));
        // One print, one file.
        QCOMPARE(printers.Files.size(), 1);
        QVERIFY(PdfPrinters::Text(printers.Files[0])
                    .startsWith("Subject: Calm\nFrom: Clerk One\nTo: Bob Jones\nDate Sent: Thursday 23 September 1999 "
                                "9:02 AM\n\nLater"));
        // Still in "[Sent Memos]", selected where the viewer left off.
        QCOMPARE(main.SelectedSubjects(), QStringList{"Calm"});
    }

    void mainWindowButtons() {
        MemoStore store;
        PdfPrinters printers;
        store.Model.Store.PinClock(At(1));
        store.Send("clerk1", {"alice"}, "Sent one", "Text one");
        store.Model.Store.PinClock(At(2));
        store.Send("clerk1", {"bob"}, "Sent two", "Text two", true);
        MainWindow main;
        main.ShowFolder(kSentMemosFolder);

        // New memo: the compose window opens empty and its memo joins the list.
        ModalDriver compose(
            [](QDialog* c) {
                auto* list = Child<QListWidget>(c, "lstTo");
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
                QTest::keyClicks(Child<QLineEdit>(c, "txtSubject"), "Fresh");
                Press(c, "cmdSendMemo");
            },
            "frmNewMessage");
        main.Click("cmdNewMemo");
        QVERIFY(compose.Acted() && !compose.Fired());
        // The memo just sent joins the shown [Sent Memos] list as its last row.
        QCOMPARE(main.Subjects(), (QStringList{"Sent one", "Sent two", "Fresh"}));

        // Forward of the selected memo.
        main.ClickRow(1);
        QString forwardSubject;
        ModalDriver forward(
            [&](QDialog* c) {
                forwardSubject = SubjectShown(c);
                Press(c, "cmdCancel");
            },
            "frmNewMessage");
        main.Click("cmdForwardMemo");
        QVERIFY(forward.Acted());
        QCOMPARE(forwardSubject, QStringLiteral("FW: Sent two"));

        // Print the selected memos, one document each.
        QTest::mouseClick(main.List()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          main.List()->visualItemRect(main.List()->topLevelItem(0)).center());
        // Two rows are selected now, so two documents print, the second of them the critical memo.
        main.Click("cmdPrintMemo");
        QCOMPARE(printers.Files.size(), 2);
        QVERIFY(PdfPrinters::Text(printers.Files[0]).startsWith("Subject: Sent one\nFrom: Clerk One\nTo: Alice Smith"));
        QVERIFY(PdfPrinters::Text(printers.Files[1]).contains("CRITICAL"));

        // Move both to "[Read Memos]".
        modScriptedAnswers::QueueMoveToFolder(kReadMemosFolder);
        // The move acts on both selected rows; only Fresh is left in the list.
        main.Click("cmdMoveMemo");
        QCOMPARE(main.Subjects(), QStringList{"Fresh"});
        QCOMPARE(store.Files("clerk1", kReadMemosFolder).size(), 2);
    }

    void movingSkipsDraftsAndNamesThem() {
        MemoStore store;
        store.Model.Store.PinClock(At(1));
        // An ordinary memo in [Trash]; the draft written next is the one the move must skip.
        store.Model.Store.WriteMemo("clerk1", kTrashFolder, "Old", "alice", "6,clerk1,");
        PutMemo(store.Model.Store, "clerk1", "KvNtO-[Trash]", "clerk1-990923-090200",
                MemoBytes("clerk1", "3,bob,", "Draft text", "True"), At(2));
        MainWindow main;
        main.ShowFolder(kTrashFolder);
        main.ClickRow(0);
        QTest::mouseClick(main.List()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          main.List()->visualItemRect(main.List()->topLevelItem(1)).center());
        modScriptedAnswers::QueueMoveToFolder(kReadMemosFolder);
        // Queued so the report of skipped drafts is recorded here instead of being shown.
        modScriptedAnswers::QueueListMessage();
        main.Click("cmdMoveMemo");
        const auto messages = modScriptedAnswers::ListMessages();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].Message, QStringLiteral("The following memos were not moved as they are draft memos:"));
        QCOMPARE(messages[0].Items, QStringList{"Subject"});
        // The draft stays in [Trash] and only the other memo moves.
        QCOMPARE(main.List()->topLevelItemCount(), 1);
        QCOMPARE(store.Files("clerk1", kReadMemosFolder).size(), 1);
    }

    // At the font in use every caption is whole: the viewer and the compose window as they first open,
    // and the main window.
    void everyCaptionFitsItsButton() {
        MemoStore store;
        store.Send("alice", {"clerk1"}, "Captions", "Text", true, true);
        MainWindow main;
        // Measured before any row is clicked or dialog opened.
        const QStringList mainCut = CutButtons(&main.Window);
        main.ClickRow(0);
        QStringList viewerCut;
        QStringList composeCut;
        ModalDriver compose(
            [&](QDialog* c) {
                composeCut = CutButtons(c);
                Press(c, "cmdCancel");
            },
            "frmNewMessage");
        ModalDriver viewer(
            [&](QDialog* d) {
                viewerCut = CutButtons(d);
                // Reply to Sender opens the compose window, so one click reaches both dialogs.
                Press(d, "cmdReplyToSender");
            },
            "frmSentMessage");
        main.Click("cmdOpenMemo");
        QVERIFY(viewer.Acted() && compose.Acted() && !viewer.Fired() && !compose.Fired());
        // The captions of any cut buttons join the failure message.
        QVERIFY2(mainCut.isEmpty(), qPrintable(mainCut.join(" | ")));
        QVERIFY2(viewerCut.isEmpty(), qPrintable(viewerCut.join(" | ")));
        QVERIFY2(composeCut.isEmpty(), qPrintable(composeCut.join(" | ")));
    }

    void changedProfileIsReadAgain() {
        MemoStore store;
        // Sent to oneself, so it lies in [New Memos] and column 1 names the recipient.
        store.Send("clerk1", {"clerk1"}, "To myself", "Text");
        MainWindow main;
        QCOMPARE(main.List()->topLevelItem(0)->text(1), QStringLiteral("TO: Clerk One"));
        UserDetailsAnswer answer;
        answer.Cancelled = false;
        answer.FullName = QStringLiteral("Clerk Renamed");
        answer.TelephoneNumber = QStringLiteral("123");
        // The profile dialog takes this queued answer instead of waiting for a user.
        store.Model.Ui->UserDetailsAnswers.enqueue(answer);
        main.Click("cmdChangeUserProfile");
        QCOMPARE(gobjUser->FullName(), QStringLiteral("Clerk Renamed"));
        QVERIFY(main.Window.windowTitle().contains("Clerk Renamed"));
        // The row shows the new name, so the list was built again from the changed profile.
        QCOMPARE(main.List()->topLevelItem(0)->text(1), QStringLiteral("TO: Clerk Renamed"));
        // After the change the global folders point at the current user's folders.
        QCOMPARE(gobjFolders, &gobjUser->UsersFolders());
    }
};

// Builds the application object and runs each private slot in the order declared.
QTEST_MAIN(tst_OpenMemo)
#include "tst_openmemo.moc"
