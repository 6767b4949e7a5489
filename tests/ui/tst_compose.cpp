/*
 * Tests the memo compose window against a MemoStore test store. It covers replies and forwards,
 * drafts, sending, leaving a changed memo, length and character limits, printing, and the layout
 * and remembered geometry of memo windows. Compose builds the window the way the main window does
 * and connects it to the store's event hub; its Write ticks recipients with Ctrl+click before
 * typing. Outcomes are read from files through store.Files and MemoStore::Read, from the store's
 * event list, and from messages collected by the fake interface or answered through ModalDriver
 * and modScriptedAnswers. Hooks and an unreachable share are undone by scope objects, so a failed
 * check cannot leave them in place.
 */
#include "MemoTestSupport.h"
#include "store/DateText.h"
#include "store/FilePublish.h"
#include "ui/dialogs/modWindows.h"
#include "ui/memo/frmNewMessage.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <optional>

namespace {

// Each helper finds a control by the object name the compose window gives it.
QListWidget* ToList(QWidget* w) {
    return Child<QListWidget>(w, "lstTo");
}
QLineEdit* Subject(QWidget* w) {
    return Child<QLineEdit>(w, "txtSubject");
}
QPlainTextEdit* MemoBox(QWidget* w) {
    return Child<QPlainTextEdit>(w, "txtMemo");
}
// A real mouse click, so a disabled button would not act, unlike calling its click slot.
void Click(QWidget* w, const char* sButton) {
    QTest::mouseClick(Child<QPushButton>(w, sButton), Qt::LeftButton);
}
// Same click, named for the buttons of modal question dialogs.
void ClickButton(QDialog* dialog, const char* sButton) {
    Click(dialog, sButton);
}
// Ctrl+click, so earlier marks stay.
void TickRow(QListWidget* list, int iRow) {
    // Clicking a ticked row again with Ctrl unticks it. Some tests use this to leave exactly the
    // recipients they want.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      list->visualItemRect(list->item(iRow)).center());
}
// Pastes sText into the control with Ctrl+V, as a user brings in text typed elsewhere.
void Paste(QWidget* control, const QString& sText) {
    // Replaces the whole clipboard, so each paste brings in exactly sText.
    QApplication::clipboard()->setText(sText);
    control->setFocus();
    QTest::keyClick(control, Qt::Key_V, Qt::ControlModifier);
}
QStringList Marked(const QListWidget* list) {
    // The full names of the marked rows, in list order.
    return modMemoWindows::SelectedNames(list);
}

// A compose window set up as the main window sets it up, and shown.
struct Compose {
    frmNewMessage Window;
    // A null draft opens a new memo. The hub is attached after SetUpForm, so the window's saves
    // and sends report their events to the store.
    explicit Compose(MemoStore& store, clsMemo* objDraft = nullptr) {
        Window.SetUpForm(objDraft);
        Window.mEventsObj = &store.Hub;
    }
    void Show() {
        Window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Window));
    }
    // Ticks the rows first, then types the subject and text, the same order each time.
    void Write(const QString& sSubject, const QString& sText, std::initializer_list<int> rows) {
        for (int row : rows)
            TickRow(ToList(&Window), row);
        QTest::keyClicks(Subject(&Window), sSubject);
        QTest::keyClicks(MemoBox(&Window), sText);
    }
};

// Returns a memo only when the folder holds exactly one, and null otherwise. Items are numbered
// from 1.
clsMemo* OnlyMemo(MemoStore& store, const QString& sFolder) {
    clsMemos& memos = store.Folder(sFolder)->FoldersMemos();
    return memos.Count() == 1 ? memos.Item(1) : nullptr;
}

} // namespace

class tst_Compose : public QObject {
    Q_OBJECT
private slots:
    // RE: is kept when the subject already starts with it; the match is case-sensitive, so re:
    // gets a prefix. A forward puts FW: in front even of an existing RE:.
    void replyAndForwardSubjects_data() {
        QTest::addColumn<QString>("earlier");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("subject");
        QTest::newRow("reply prefixes") << "Budget"
                                        << "sender"
                                        << "RE: Budget";
        QTest::newRow("reply keeps RE: ") << "RE: Budget"
                                          << "all"
                                          << "RE: Budget";
        QTest::newRow("small re: is prefixed") << "re: Budget"
                                               << "sender"
                                               << "RE: re: Budget";
        QTest::newRow("forward goes before RE: ") << "RE: Budget"
                                                  << "forward"
                                                  << "FW: RE: Budget";
        QTest::newRow("forward keeps FW: ") << "FW: Budget"
                                            << "forward"
                                            << "FW: Budget";
    }
    void replyAndForwardSubjects() {
        QFETCH(QString, earlier);
        QFETCH(QString, how);
        QFETCH(QString, subject);
        MemoStore store;
        // alice sends to clerk1, so the memo lands in clerk1's New Memos folder.
        store.Send("alice", {"clerk1"}, earlier, "Text");
        Compose compose(store);
        // Exactly one of the three flags is true: reply to sender, reply to all, or forward.
        compose.Window.SetUpReplyForward(*OnlyMemo(store, kNewMemosFolder), how == "sender", how == "all",
                                         how == "forward");
        QCOMPARE(Subject(&compose.Window)->text(), subject);
    }

    void quotedBlockMarksAndFlags() {
        MemoStore store;
        // Five past midnight, sent by alice to alice, bob and the current user, critical, with a receipt.
        store.Model.Store.PinClock(QDateTime(QDate(1999, 9, 7), QTime(0, 5, 9)));
        store.Send("alice", {"alice", "bob", "clerk1"}, "Budget", "Hello\r\nWorld", true, true);
        clsMemo* earlier = OnlyMemo(store, kNewMemosFolder);
        // Two empty lines are left for the new text above a rule and the header lines. The TO line
        // lists every recipient by full name, including the one the reply is written by.
        const QStringList quoted{"",
                                 "",
                                 "---------------------------",
                                 "SENT BY:  Alice Smith",
                                 "DATE SENT:  Tuesday 7 September 1999 12:05 AM",
                                 "TO:  Alice Smith, Bob Jones, Clerk One",
                                 "SUBJECT:  Budget",
                                 "",
                                 "Hello",
                                 "World"};
        struct Case {
            const char* how;
            QStringList marked;
        };
        // Reply to sender marks only the sender. Reply to all adds the other recipients but not
        // the current user. A forward marks nobody.
        for (const Case& c :
             {Case{"sender", {"Alice Smith"}}, Case{"all", {"Alice Smith", "Bob Jones"}}, Case{"forward", {}}}) {
            Compose compose(store);
            compose.Window.SetUpReplyForward(*earlier, c.how == QLatin1String("sender"), c.how == QLatin1String("all"),
                                             c.how == QLatin1String("forward"));
            compose.Show();
            // The box holds bare line feeds, so it is split on those.
            QCOMPARE(MemoBox(&compose.Window)->toPlainText().split('\n'), quoted);
            QCOMPARE(Marked(ToList(&compose.Window)), c.marked);
            // Critical is taken over, the read receipt is not.
            QVERIFY(Child<QCheckBox>(&compose.Window, "chkCritical")->isChecked());
            QVERIFY(!Child<QCheckBox>(&compose.Window, "chkReadReceipt")->isChecked());
            // With its subject given, the user goes on with the text.
            QCOMPARE(QApplication::focusWidget(), MemoBox(&compose.Window));
        }
        // The quoted block is stored with the memo's own line breaks.
        Compose reply(store);
        reply.Window.SetUpReplyForward(*earlier, true, false, false);
        reply.Show();
        Click(&reply.Window, "cmdSendMemo");
        // value(0) gives an empty name when nothing was sent, so the following Read fails as a
        // comparison instead of indexing past the end.
        const QString sent = store.Files("clerk1", kSentMemosFolder).value(0);
        QCOMPARE(MemoStore::Read("clerk1", kSentMemosFolder, sent, "Content"), quoted.join("\r\n"));
        // The To field stores each user ID after its length, 5 for alice, so a reply to the sender
        // alone gives 5,alice,.
        QCOMPARE(MemoStore::Read("clerk1", kSentMemosFolder, sent, "To"), QStringLiteral("5,alice,"));
    }

    void saveTwiceLeavesOneDraftAndSendRemovesIt() {
        MemoStore store;
        Compose compose(store);
        compose.Show();
        compose.Write("Lunch", "At noon", {0});
        // The first save writes one draft file flagged as a draft and keeps the window open.
        Click(&compose.Window, "cmdSaveMemo");
        QCOMPARE(store.Model.Ui->InfoMessages, QStringList{"This memo has been saved to the [Draft Memos] folder"});
        const QStringList first = store.Files("clerk1", kDraftMemosFolder);
        QCOMPARE(first.size(), 1);
        QCOMPARE(MemoStore::Read("clerk1", kDraftMemosFolder, first[0], "Draft"), QStringLiteral("True"));
        QVERIFY(compose.Window.isVisible());

        // A second save writes the draft under a new file name and removes the first, so one draft
        // remains.
        Click(&compose.Window, "cmdSaveMemo");
        const QStringList second = store.Files("clerk1", kDraftMemosFolder);
        QCOMPARE(second.size(), 1);
        QVERIFY(second != first);

        // Sending closes the window and deletes the draft. The sent copy and alice's incoming copy
        // share one file name.
        Click(&compose.Window, "cmdSendMemo");
        QVERIFY(!compose.Window.isVisible());
        QVERIFY(store.Files("clerk1", kDraftMemosFolder).isEmpty());
        const QStringList sent = store.Files("clerk1", kSentMemosFolder);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(store.Files("alice", kNewMemosFolder), sent);
        QCOMPARE(MemoStore::Read("alice", kNewMemosFolder, sent[0], "Subject"), QStringLiteral("Lunch"));
        // Each save shows up as the old draft deleted and the new one added. The send adds only to
        // Sent Memos, because incoming copies in other accounts raise no event here.
        QCOMPARE(store.Events, (QStringList{"added [Draft Memos] " + first[0], "deleted [Draft Memos] " + first[0],
                                            "added [Draft Memos] " + second[0], "deleted [Draft Memos] " + second[0],
                                            "added [Sent Memos] " + sent[0]}));
    }

    void draftTakenUpIsReplacedAndAGoneDraftCountsAsDeleted() {
        MemoStore store;
        {
            // Scoped, so the first window is destroyed before the draft is opened in a second one.
            Compose compose(store);
            compose.Show();
            // Rows 1 and 2 are ticked and row 2 then unticked, so the draft holds only Bob Jones.
            compose.Write("Plan", "Step one", {1, 2});
            TickRow(ToList(&compose.Window), 2);
            Click(&compose.Window, "cmdSaveMemo");
        }
        // The global current folder points at the drafts before the draft is opened.
        gobjFolder = store.Folder(kDraftMemosFolder);
        clsMemo* draft = OnlyMemo(store, kDraftMemosFolder);
        const QString draftName = draft->FileName();
        Compose compose(store, draft);
        compose.Show();
        QCOMPARE(Subject(&compose.Window)->text(), QStringLiteral("Plan"));
        QCOMPARE(MemoBox(&compose.Window)->toPlainText(), QStringLiteral("Step one"));
        QCOMPARE(Marked(ToList(&compose.Window)), QStringList{"Bob Jones"});
        // The same user's program elsewhere deleted the draft meanwhile: saving goes on all the same.
        QVERIFY(QFile::remove(store.Model.Store.Root() + "KvNtO-clerk1/KvNtO-[Draft Memos]/" + draftName + ".KVN"));
        store.Events.clear();
        Click(&compose.Window, "cmdSaveMemo");
        const QStringList drafts = store.Files("clerk1", kDraftMemosFolder);
        QCOMPARE(drafts.size(), 1);
        // Saving a draft whose file is already gone still reports it deleted, then adds the new
        // draft.
        QCOMPARE(store.Events, (QStringList{"deleted [Draft Memos] " + draftName, "added [Draft Memos] " + drafts[0]}));
    }

    void sendingToOneselfTellsTheNameTheCopyGot() {
        MemoStore store;
        Compose compose(store);
        compose.Show();
        // Rows 0 and 2 are alice and the current user clerk1, so one copy goes into clerk1's own
        // New Memos folder.
        compose.Write("Note to self", "Remember", {0, 2});
        // A read receipt landed in the same second under the name the copy would take.
        const QString taken = "clerk1-" + modDateText::FormatMemoStamp(QDateTime(QDate(1999, 9, 23), QTime(14, 3, 5)));
        PutMemo(store.Model.Store, "clerk1", "KvNtO-[New Memos]", taken, MemoBytes("alice", "6,clerk1,"),
                QDateTime(QDate(1999, 9, 23), QTime(14, 3, 5)));
        Click(&compose.Window, "cmdSendMemo");
        const QString sent = store.Files("clerk1", kSentMemosFolder).value(0);
        QCOMPARE(sent, taken);
        // The own copy is stored under the name with ~1 added. The Sent Memos file keeps the plain
        // name, and the event reports the ~1 name.
        QCOMPARE(store.Files("clerk1", kNewMemosFolder), (QStringList{taken, taken + "~1"}));
        QCOMPARE(store.Events, (QStringList{"added [Sent Memos] " + sent, "added [New Memos] " + taken + "~1"}));
    }

    void failedCopyListedByFullNameAfterTheEvents() {
        MemoStore store;
        Compose compose(store);
        compose.Show();
        compose.Write("Party", "Friday", {0, 1});
        // bob's account went away while the window was open.
        QVERIFY(QDir(store.Model.Store.Root() + "KvNtO-bob").removeRecursively());
        // Queues an answer for the list message, so its modal window does not block the send.
        modScriptedAnswers::QueueListMessage();
        int eventsBeforeMessage = -1;
        // Records how many list messages had been shown when a memo-added event fired. 0 means
        // every event came before the message.
        QObject::connect(&store.Hub, &clsRaiseMemoEvents::MemoAdded,
                         [&] { eventsBeforeMessage = static_cast<int>(modScriptedAnswers::ListMessages().size()); });
        Click(&compose.Window, "cmdSendMemo");
        QCOMPARE(eventsBeforeMessage, 0);
        const auto messages = modScriptedAnswers::ListMessages();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].Message, QStringLiteral("The following user accounts did not receive your memo as either "
                                                     "the disk was full or they do not exist anymore:"));
        // The account that missed the memo is named by full name, not by user ID.
        QCOMPARE(messages[0].Items, QStringList{"Bob Jones"});
        QVERIFY(!compose.Window.isVisible());
        // The window closes and alice still gets her copy.
        QCOMPARE(store.Files("alice", kNewMemosFolder).size(), 1);
    }

    // The share goes away while a memo is being written: Send and Save leave the window open with all
    // that was typed, write nothing and say that the store cannot be reached; back again, Send works.
    void aStoreOutOfReachKeepsTheMemoOpen_data() {
        QTest::addColumn<QString>("button");
        QTest::newRow("send") << "cmdSendMemo";
        QTest::newRow("save as draft") << "cmdSaveMemo";
    }
    void aStoreOutOfReachKeepsTheMemoOpen() {
        QFETCH(QString, button);
        MemoStore store;
        Compose compose(store);
        compose.Show();
        compose.Write("Lunch", "At noon", {0});
        {
            // The share is unreachable only inside this block and comes back when gone is
            // destroyed.
            const ShareGoneScope gone(store.Model.Store);
            Click(&compose.Window, qPrintable(button));
            QVERIFY(compose.Window.isVisible());
            QCOMPARE(store.Model.Ui->InfoMessages.size(), 1);
            QVERIFY(store.Model.Ui->InfoMessages[0].contains("cannot be reached"));
        }
        QCOMPARE(Subject(&compose.Window)->text(), QStringLiteral("Lunch"));
        QCOMPARE(MemoBox(&compose.Window)->toPlainText(), QStringLiteral("At noon"));
        // The recipient, subject and text all survive the failed attempt.
        QCOMPARE(Marked(ToList(&compose.Window)), QStringList{"Alice Smith"});
        // Neither button wrote a file or raised an event while the share was gone.
        QVERIFY(store.Events.isEmpty());
        for (const QString& folder : {kSentMemosFolder, kDraftMemosFolder})
            QVERIFY(store.Files("clerk1", folder).isEmpty());
        QVERIFY(store.Files("alice", kNewMemosFolder).isEmpty());

        // With the share back, the same window sends normally.
        Click(&compose.Window, "cmdSendMemo");
        QVERIFY(!compose.Window.isVisible());
        QCOMPARE(store.Files("clerk1", kSentMemosFolder).size(), 1);
        QCOMPARE(store.Files("alice", kNewMemosFolder).size(), 1);
    }

    // The share goes away after the sender's own file was written: those not reached are told as not
    // reached, not as gone or out of space.
    void aSendCutOffByTheShareSaysSo() {
        MemoStore store;
        Compose compose(store);
        compose.Show();
        compose.Write("Party", "Friday", {0, 1});
        // The hook lambda captures nothing, so it reaches the fixture, the share scope and the
        // rename count through these statics. Each is reset at the start of the test.
        static std::optional<ShareGoneScope> gone;
        static const StoreFixture* fixture;
        static int renames;
        fixture = &store.Model.Store;
        renames = 0;
        // Declared after the store and window, so it is destroyed first. It restores the real
        // calls and brings the share back, even when a failed check returns early.
        struct Reset {
            ~Reset() {
                modPublish::ResetCalls();
                gone.reset();
            }
        } reset;
        // The first rename, the sender's own file, goes through the real no-replace rename. Every
        // later rename takes the share away once and fails with ENOTCONN.
        modPublish::Calls().RenameNoReplace = [](int f, const char* a, int t, const char* b) {
            if (++renames == 1)
                return ::renameat2(f, a, t, b, RENAME_NOREPLACE) == 0 ? 0 : errno;
            if (!gone)
                gone.emplace(*fixture);
            return ENOTCONN;
        };
        modScriptedAnswers::QueueListMessage();
        Click(&compose.Window, "cmdSendMemo");
        const auto messages = modScriptedAnswers::ListMessages();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].Message, QStringLiteral("The following user accounts did not receive your memo as the "
                                                     "memo storage directory could not be reached:"));
        // Every recipient after the first rename is listed as not reached, by full name.
        QCOMPARE(messages[0].Items, (QStringList{"Alice Smith", "Bob Jones"}));
    }

    void rowsStayWithTheirAccountsAfterAReload() {
        MemoStore store;
        Compose compose(store);
        compose.Show();
        // An account whose name sorts first appears while the window is open.
        store.Model.MakeAccount("aaron", "Aaron Adams");
        QCOMPARE(gobjUsers->Item(1)->UserID(), QStringLiteral("aaron"));
        // The open list still shows its earlier rows, so row 1 is Bob Jones. Mapping that row
        // through the reloaded collection would give alice instead.
        compose.Write("Rota", "Mine", {1});
        QCOMPARE(Marked(ToList(&compose.Window)), QStringList{"Bob Jones"});
        Click(&compose.Window, "cmdSendMemo");
        QCOMPARE(store.Files("bob", kNewMemosFolder).size(), 1);
        QVERIFY(store.Files("alice", kNewMemosFolder).isEmpty());
        QVERIFY(store.Files("aaron", kNewMemosFolder).isEmpty());
        // Only bob is a recipient: 3,bob,.
        QCOMPARE(MemoStore::Read("clerk1", kSentMemosFolder, store.Files("clerk1", kSentMemosFolder)[0], "To"),
                 QStringLiteral("3,bob,"));
    }

    void keysNeverLoseTheMemo() {
        MemoStore store;
        Compose compose(store);
        compose.Show();
        // No button is a default, so Enter in any control can never send or close the memo.
        for (QPushButton* button : compose.Window.findChildren<QPushButton*>())
            QVERIFY(!button->autoDefault() && !button->isDefault());
        compose.Write("Agenda", "", {0});
        Subject(&compose.Window)->setFocus();
        // Enter in the subject moves focus on to the memo text.
        QTest::keyClick(Subject(&compose.Window), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), MemoBox(&compose.Window));
        // Esc asks first; Cancel in the question keeps the memo, whichever control had the focus.
        for (QWidget* control :
             {static_cast<QWidget*>(Subject(&compose.Window)), static_cast<QWidget*>(MemoBox(&compose.Window)),
              static_cast<QWidget*>(ToList(&compose.Window))}) {
            control->setFocus();
            // The driver takes only the yes/no question and answers Cancel.
            ModalDriver answer([](QDialog* question) { ClickButton(question, "cmdCancel"); }, "frmYesNo");
            QTest::keyClick(control, Qt::Key_Escape);
            QVERIFY(answer.Acted() && !answer.Fired());
            // Enter after the cancelled question still leaves the window open.
            QTest::keyClick(control, Qt::Key_Return);
            QVERIFY(compose.Window.isVisible());
        }
        QVERIFY(store.Files("clerk1", kSentMemosFolder).isEmpty());
        QVERIFY(store.Files("alice", kNewMemosFolder).isEmpty());
        // Without a recipient a memo is not sent, though it may be saved as a draft.
        TickRow(ToList(&compose.Window), 0);
        Click(&compose.Window, "cmdSendMemo");
        QCOMPARE(store.Model.Ui->InfoMessages.value(0),
                 QStringLiteral("No users have been selected to send the memo to - please select one or more users "
                                "from the \"To\" list"));
        QVERIFY(compose.Window.isVisible());
        // Saving as a draft works without any recipient.
        Click(&compose.Window, "cmdSaveMemo");
        QCOMPARE(store.Files("clerk1", kDraftMemosFolder).size(), 1);
        // Saved and unchanged since: Esc closes without a question.
        QTest::keyClick(MemoBox(&compose.Window), Qt::Key_Escape);
        QVERIFY(!compose.Window.isVisible());
    }

    // Columns: how the user leaves, what was changed, which button answers the question, whether
    // the window stays open, and how many drafts result.
    void leavingAChangedMemoAsksToSaveIt_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("open");
        QTest::addColumn<int>("drafts");
        QTest::newRow("Cancel, text changed, Yes saves") << "cmdCancel"
                                                         << "text"
                                                         << "cmdYes" << false << 1;
        QTest::newRow("Esc, subject changed, No discards") << "Esc"
                                                           << "subject"
                                                           << "cmdNo" << false << 0;
        QTest::newRow("close box, recipient changed, Cancel returns") << "close"
                                                                      << "recipient"
                                                                      << "cmdCancel" << true << 0;
        QTest::newRow("close box, text changed, Yes saves") << "close"
                                                            << "text"
                                                            << "cmdYes" << false << 1;
        // With nothing changed since opening, leaving asks nothing and saves nothing.
        QTest::newRow("Esc, nothing changed, no question") << "Esc"
                                                           << ""
                                                           << "" << false << 0;
        QTest::newRow("Cancel, nothing changed, no question") << "cmdCancel"
                                                              << ""
                                                              << "" << false << 0;
    }
    void leavingAChangedMemoAsksToSaveIt() {
        QFETCH(QString, how);
        QFETCH(QString, change);
        QFETCH(QString, answer);
        QFETCH(bool, open);
        QFETCH(int, drafts);
        MemoStore store;
        store.Send("alice", {"clerk1"}, "Budget", "Figures");
        Compose compose(store);
        // A reply opens with its subject, recipient and quote: that alone is nothing to lose.
        compose.Window.SetUpReplyForward(*OnlyMemo(store, kNewMemosFolder), true, false, false);
        compose.Show();
        // The quote as opened, used to check that a Cancel answer changes nothing.
        const QString quote = MemoBox(&compose.Window)->toPlainText();
        if (change == QLatin1String("text"))
            QTest::keyClicks(MemoBox(&compose.Window), "Agreed");
        else if (change == QLatin1String("subject"))
            QTest::keyClicks(Subject(&compose.Window), "!");
        else if (change == QLatin1String("recipient"))
            TickRow(ToList(&compose.Window), 1);
        QStringList questions;
        // No dialog name is given, so the driver takes whatever modal question opens and records
        // its text.
        ModalDriver driver([&](QDialog* question) {
            questions << Child<QLabel>(question, "lblMessage")->text();
            ClickButton(question, answer.toLatin1().constData());
        });
        if (how == QLatin1String("Esc"))
            QTest::keyClick(MemoBox(&compose.Window), Qt::Key_Escape);
        else if (how == QLatin1String("close"))
            compose.Window.close();
        else
            Click(&compose.Window, "cmdCancel");
        // The question may appear only once the event loop runs, so the check retries. With no
        // answer expected it passes at once.
        QTRY_VERIFY(answer.isEmpty() || driver.Acted());
        QVERIFY(!driver.Fired());
        QCOMPARE(questions, answer.isEmpty() ? QStringList()
                                             : QStringList{"This memo has changed - Do you want to save it to the "
                                                           "[Draft Memos] folder?"});
        QCOMPARE(compose.Window.isVisible(), open);
        QCOMPARE(store.Files("clerk1", kDraftMemosFolder).size(), drafts);
        QVERIFY(store.Files("clerk1", kSentMemosFolder).isEmpty());
        if (drafts == 1) {
            const QString draft = store.Files("clerk1", kDraftMemosFolder)[0];
            // The draft keeps the reply subject, and its content ends with the quoted original
            // text.
            QCOMPARE(MemoStore::Read("clerk1", kDraftMemosFolder, draft, "Subject"), QStringLiteral("RE: Budget"));
            QVERIFY(MemoStore::Read("clerk1", kDraftMemosFolder, draft, "Content").endsWith("Figures"));
            QCOMPARE(store.Events, QStringList{"added [Draft Memos] " + draft});
        }
        if (open)
            QCOMPARE(MemoBox(&compose.Window)->toPlainText(), quote);
    }

    // Answering Yes to save a memo with no subject shows one message naming the Subject. Nothing
    // is saved, and the window stays open with its text.
    void aMemoThatCannotBeSavedStaysOpen() {
        MemoStore store;
        Compose compose(store);
        compose.Show();
        QTest::keyClicks(MemoBox(&compose.Window), "No subject yet");
        ModalDriver driver([](QDialog* question) { ClickButton(question, "cmdYes"); }, "frmYesNo");
        Click(&compose.Window, "cmdCancel");
        QTRY_VERIFY(driver.Acted());
        QVERIFY(compose.Window.isVisible());
        QCOMPARE(store.Model.Ui->InfoMessages.size(), 1);
        QVERIFY(store.Model.Ui->InfoMessages[0].contains("Subject"));
        QVERIFY(store.Files("clerk1", kDraftMemosFolder).isEmpty());
        QCOMPARE(MemoBox(&compose.Window)->toPlainText(), QStringLiteral("No subject yet"));
    }

    void charactersLeftAndPastesBeyondTheLimit() {
        MemoStore store;
        Compose compose(store);
        compose.Show();
        QPlainTextEdit* box = MemoBox(&compose.Window);
        auto* left = Child<QLabel>(&compose.Window, "lblCharactersLeft");
        // 64535 characters leave 1000 of the 65535 allowed, and the counter is hidden at that
        // count.
        Paste(box, QString(64535, 'x'));
        QVERIFY(!left->isVisible());
        // One more character leaves 999, and the counter appears.
        QTest::keyClicks(box, QStringLiteral("y"));
        QVERIFY(left->isVisible());
        QCOMPARE(left->text(), QStringLiteral("999 characters left"));
        // A line break is stored as two characters.
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(left->text(), QStringLiteral("997 characters left"));
        // 498 line breaks count 996, so 997 − 996 leaves 1.
        Paste(box, QString(498, '\n'));
        QCOMPARE(left->text(), QStringLiteral("1 character left"));
        QVERIFY(store.Model.Ui->InfoMessages.isEmpty());

        // One character more than is left: refused at once, the text as it was.
        const QString before = box->toPlainText();
        // ab needs 2 with 1 left, 65536 in all, so the whole paste is refused and the text is
        // unchanged.
        Paste(box, QStringLiteral("ab"));
        QCOMPARE(store.Model.Ui->InfoMessages,
                 QStringList{"You have entered too many characters for the Memo as it is limited to 65535 characters "
                             "and you have entered 65536 characters - Please re-enter the Memo"});
        QCOMPARE(box->toPlainText(), before);
        // A paste over a selection counts what it replaces.
        box->moveCursor(QTextCursor::End);
        // Selects the last character, a line break worth 2. Replacing it with ab, also 2, leaves
        // the count at 1 with no new message.
        box->moveCursor(QTextCursor::Left, QTextCursor::KeepAnchor);
        Paste(box, QStringLiteral("ab"));
        QCOMPARE(left->text(), QStringLiteral("1 character left"));
        QCOMPARE(store.Model.Ui->InfoMessages.size(), 1);
        // Replacing everything with a short text takes the count far from the limit, so the
        // counter hides again.
        box->selectAll();
        Paste(box, QStringLiteral("short"));
        QVERIFY(!left->isVisible());
    }

    void textsTheStoreCannotHoldAreRefusedBeforeAnythingIsWritten_data() {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // Only the second non-ASCII character is named, so the first one can be stored; one
        // character gives the singular wording.
        QTest::newRow("subject") << "Price in \u20ac or \u03a9"
                                 << "Text"
                                 << "The following character cannot be stored in the Subject - Please re-enter the "
                                    "Subject:\r\n\u03a9";
        // Two refused characters are listed with a comma, under the plural wording.
        QTest::newRow("text") << "Arrows"
                              << "Go \u2192 there \u2190 back"
                              << "The following characters cannot be stored in the Memo - Please re-enter the "
                                 "Memo:\r\n\u2192, \u2190";
    }
    void textsTheStoreCannotHoldAreRefusedBeforeAnythingIsWritten() {
        QFETCH(QString, subject);
        QFETCH(QString, text);
        QFETCH(QString, message);
        MemoStore store;
        Compose compose(store);
        compose.Show();
        TickRow(ToList(&compose.Window), 0);
        Paste(Subject(&compose.Window), subject);
        Paste(MemoBox(&compose.Window), text);
        // Send and Save check the text the same way before writing. Messages are cleared before
        // each button so each comparison sees one.
        for (const char* button : {"cmdSendMemo", "cmdSaveMemo"}) {
            store.Model.Ui->InfoMessages.clear();
            Click(&compose.Window, button);
            QCOMPARE(store.Model.Ui->InfoMessages, QStringList{message});
        }
        QVERIFY(compose.Window.isVisible());
        QCOMPARE(MemoBox(&compose.Window)->toPlainText(), text);
        QVERIFY(store.Files("clerk1", kSentMemosFolder).isEmpty());
        QVERIFY(store.Files("clerk1", kDraftMemosFolder).isEmpty());
    }

    void lineBreaksAndTheLengthOfTheStoredText() {
        MemoStore store;
        Compose compose(store);
        compose.Show();
        compose.Write("Lines", "one", {0});
        // Shift+Enter breaks the line as Enter does.
        QTest::keyClick(MemoBox(&compose.Window), Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(MemoBox(&compose.Window), "two");
        QTest::keyClick(MemoBox(&compose.Window), Qt::Key_Return);
        QTest::keyClicks(MemoBox(&compose.Window), "three");
        Click(&compose.Window, "cmdSaveMemo");
        const QString draft = store.Files("clerk1", kDraftMemosFolder).value(0);
        // Shift+Enter and Enter both store a CR LF pair.
        QCOMPARE(MemoStore::Read("clerk1", kDraftMemosFolder, draft, "Content"), QStringLiteral("one\r\ntwo\r\nthree"));

        // 65,268 characters in the box, 65,535 as stored: the most a memo holds; a line break typed
        // after them makes 65,537, refused when the memo is sent.
        MemoBox(&compose.Window)->selectAll();
        // 65000 characters plus 267 line breaks make 65267 in the box, stored as 65000 + 534 =
        // 65534. The next x brings these to 65268 and 65535, and the Return to 65269 and 65537.
        Paste(MemoBox(&compose.Window), QString(65000, 'x') + QString(267, '\n'));
        QTest::keyClicks(MemoBox(&compose.Window), QStringLiteral("x"));
        QTest::keyClick(MemoBox(&compose.Window), Qt::Key_Return);
        // Past the limit, the counter says how many characters are too many instead of how many
        // are left.
        QCOMPARE(Child<QLabel>(&compose.Window, "lblCharactersLeft")->text(), QStringLiteral("2 characters too many"));
        store.Model.Ui->InfoMessages.clear();
        Click(&compose.Window, "cmdSendMemo");
        QCOMPARE(store.Model.Ui->InfoMessages,
                 QStringList{"You have entered too many characters for the Memo as it is limited to 65535 characters "
                             "and you have entered 65537 characters - Please re-enter the Memo"});
        QVERIFY(store.Files("clerk1", kSentMemosFolder).isEmpty());
        // The refusal at send time keeps all 65269 characters in the box.
        QCOMPARE(MemoBox(&compose.Window)->toPlainText().size(), 65269);
    }

    // A 198-character subject gets the whole RE: prefix, making 198 + 4 = 202. That is refused at
    // send against the limit of 200, so the window stays open.
    void aPrefixNeverCutsASubject() {
        MemoStore store;
        const QString longSubject(198, 's');
        store.Send("alice", {"clerk1"}, longSubject, "Text");
        Compose compose(store);
        compose.Window.SetUpReplyForward(*OnlyMemo(store, kNewMemosFolder), true, false, false);
        compose.Show();
        QCOMPARE(Subject(&compose.Window)->text(), "RE: " + longSubject);
        Click(&compose.Window, "cmdSendMemo");
        QCOMPARE(store.Model.Ui->InfoMessages,
                 QStringList{"You have entered too many characters for the Subject as it is limited to 200 characters "
                             "and you have entered 202 characters - Please re-enter the Subject"});
        QVERIFY(compose.Window.isVisible());
        QVERIFY(store.Files("clerk1", kSentMemosFolder).isEmpty());
    }

    void printsWhatIsWritten() {
        MemoStore store;
        PdfPrinters printers;
        Compose compose(store);
        compose.Show();
        compose.Write("Minutes", "Item one", {0, 1});
        Click(&compose.Window, "cmdPrintMemo");
        // The PDF printers catch the print job as a file instead of paper.
        QCOMPARE(printers.Files.size(), 1);
        // The first five printed lines are the subject, the sender's full name, the recipients, a
        // blank line and the text.
        QCOMPARE(PdfPrinters::Text(printers.Files[0]).split('\n').mid(0, 5),
                 (QStringList{"Subject: Minutes", "From: Clerk One", "To: Alice Smith, Bob Jones", "", "Item one"}));
        QVERIFY(compose.Window.isVisible());
        // Printing neither closes the window nor saves a draft.
        QVERIFY(store.Files("clerk1", kDraftMemosFolder).isEmpty());
    }

    void layoutRule_data() {
        QTest::addColumn<bool>("viewer");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("width");
        QTest::addColumn<QList<int>>("sizes"); // lstTo height, txtSubject width, txtMemo width, txtMemo height
        // At the first size, 9600 wide by 6270 high, the viewer's memo box is 480 twips shorter
        // than the compose window's: 3495 against 3975.
        QTest::newRow("compose, first size") << false << 6270 << 9600 << QList<int>{4140, 5655, 6495, 3975};
        QTest::newRow("viewer, first size") << true << 6270 << 9600 << QList<int>{4140, 5655, 6495, 3495};
        // Below the first size the widths keep their first-size values and every height stays
        // positive. The list loses 1000 twips and each memo box 1075, keeping the 480 gap.
        QTest::newRow("compose, very small") << false << 2000 << 3000 << QList<int>{3140, 5655, 6495, 2900};
        QTest::newRow("viewer, very small") << true << 2000 << 3000 << QList<int>{3140, 5655, 6495, 2420};
        // The window is 9000 − 6270 = 2730 twips taller, which is added to the list (4140 to 6870)
        // and to the memo box (3495 to 6225). It is 14000 − 9600 = 4400 wider, which takes the
        // memo box from 6495 to 10865 and the subject box to 840 less, 10025.
        QTest::newRow("viewer, large") << true << 9000 << 14000 << QList<int>{6870, 10025, 10865, 6225};
    }
    void layoutRule() {
        QFETCH(bool, viewer);
        QFETCH(int, height);
        QFETCH(int, width);
        QFETCH(QList<int>, sizes);
        using modMemoWindows::MemoWindowKind;
        // The subject box starts 840 twips right of the memo box and keeps its right edge with it.
        const modMemoWindows::ControlSizes got = modMemoWindows::MemoControlSizes(
            viewer ? MemoWindowKind::Viewer : MemoWindowKind::Compose, height, width, 6495, 6495 - 840);
        QCOMPARE((QList<int>{got.lstToHeight, got.txtSubjectWidth, got.txtMemoWidth, got.txtMemoHeight}), sizes);
    }

    void toListMarksByUserIDIgnoringCase() {
        MemoStore store;
        QListWidget list;
        // Fills one row per account, three here, in full-name order.
        modCommon::FillUpToList(&list);
        QCOMPARE(list.count(), 3);
        QCOMPARE(list.item(1)->text(), QStringLiteral("Bob Jones"));
        list.setSelectionMode(QAbstractItemView::MultiSelection);
        // Marks rows by user ID ignoring case. An ID with no account, such as gone, marks nothing.
        modCommon::UpdateToList(&list, "BOB");
        modCommon::UpdateToList(&list, "Clerk1");
        modCommon::UpdateToList(&list, "gone");
        QCOMPARE(Marked(&list), (QStringList{"Bob Jones", "Clerk One"}));
        // The IDs come back in the case they were stored with, not the case they were asked for.
        QCOMPARE(modMemoWindows::SelectedUserIDs(&list), (QStringList{"bob", "clerk1"}));
    }

    void forgedAndLookalikeNamesAreToldApartInTheToList() {
        MemoStore store;
        // A full name equal to an existing one apart from letter case and a trailing blank.
        store.Model.MakeAccount("mallory", "BOB JONES ");
        store.Model.MakeAccount("eve", "Alice Smith\r\nBoss\x1b[8m");
        Compose compose(store);
        compose.Show();
        QListWidget* list = ToList(&compose.Window);
        QStringList rows;
        for (int i = 0; i < list->count(); ++i)
            rows << list->item(i)->text();
        rows.sort();
        // Names that match apart from case and blanks both get their user ID in brackets, and
        // control characters show as escapes. The rows are sorted first, because only the set of
        // texts is compared.
        QCOMPARE(rows, (QStringList{"Alice Smith", "Alice Smith\\x0d\\x0aBoss\\x1b[8m", "BOB JONES (mallory)",
                                    "Bob Jones (bob)", "Clerk One"}));
        // The row the user picks by what it shows is the account that gets the memo.
        const int malloryRow = list->row(list->findItems("BOB JONES (mallory)", Qt::MatchExactly).value(0));
        QVERIFY(malloryRow >= 0);
        compose.Write("Pay rise", "Yes", {malloryRow});
        Click(&compose.Window, "cmdSendMemo");
        // The memo goes to the account behind the row shown, not to the look-alike.
        QCOMPARE(store.Files("mallory", kNewMemosFolder).size(), 1);
        QVERIFY(store.Files("bob", kNewMemosFolder).isEmpty());
    }

    void windowGeometryIsRememberedAcrossMemoWindows() {
        MemoStore store;
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        {
            Compose first(store);
            first.Show();
            // The first memo window of the run: 9600 x 6270 twips from edge to edge of its frame,
            // centred across.
            QCOMPARE(first.Window.frameGeometry().width(), modWindows::TwipsToPixels(9600));
            QCOMPARE(first.Window.frameGeometry().height(), modWindows::TwipsToPixels(6270));
            // The first window is centred across the available screen to within one pixel.
            QVERIFY(std::abs(first.Window.frameGeometry().center().x() - screen.center().x()) <= 1);
            // Moved without a resize, and the next window opens there.
            first.Window.move(first.Window.pos() + QPoint(40, 30));
            QTest::qWait(20);
        }
        QPoint movedTo;
        {
            Compose second(store);
            second.Show();
            // The second window opens where the first was moved to, at the same size.
            movedTo = second.Window.pos();
            QCOMPARE(second.Window.frameGeometry().width(), modWindows::TwipsToPixels(9600));
            // Maximising is remembered as well, for the next window.
            second.Window.showMaximized();
            QTest::qWait(20);
            QVERIFY(modMemoWindows::RememberedGeometry().bMaximized);
        }
        Compose third(store);
        third.Show();
        // The third window opens maximised. Restoring it returns it to the remembered position and
        // first size.
        QVERIFY(third.Window.isMaximized());
        third.Window.showNormal();
        QTest::qWait(20);
        QCOMPARE(third.Window.pos(), movedTo);
        QCOMPARE(third.Window.frameGeometry().width(), modWindows::TwipsToPixels(9600));
    }

    // The controls follow the window's outer size from the first show on, so the first resize by the
    // user moves nothing that the size did not change.
    void controlsFollowTheOuterSizeFromTheFirstShow() {
        MemoStore store;
        Compose compose(store);
        compose.Show();
        // Converts pixels to whole twips, so the rule gets the outer size the window really has.
        const auto twips = [](int iPixels) { return qRound(modWindows::PixelsToTwips(iPixels)); };
        const auto sizes = [&] {
            return QList<int>{ToList(&compose.Window)->height(), MemoBox(&compose.Window)->width(),
                              MemoBox(&compose.Window)->height()};
        };
        const QRect outer = compose.Window.frameGeometry();
        QCOMPARE(outer.height(), modWindows::TwipsToPixels(6270));
        const modMemoWindows::ControlSizes rule = modMemoWindows::MemoControlSizes(
            modMemoWindows::MemoWindowKind::Compose, twips(outer.height()), twips(outer.width()), 6495, 5655);
        const QList<int> atShow = sizes();
        QCOMPARE(atShow,
                 (QList<int>{modWindows::TwipsToPixels(rule.lstToHeight), modWindows::TwipsToPixels(rule.txtMemoWidth),
                             modWindows::TwipsToPixels(rule.txtMemoHeight)}));
        // Growing the window by 30 pixels each way grows the list by exactly 30.
        compose.Window.resize(compose.Window.size() + QSize(30, 30));
        QCOMPARE(sizes()[0], atShow[0] + 30);
        compose.Window.resize(compose.Window.size() - QSize(30, 30));
        // Shrinking back restores every control to its size at show.
        QCOMPARE(sizes(), atShow);
        // Back at its first size, the remembered height is again 6270 twips.
        QCOMPARE(modMemoWindows::RememberedGeometry().lHeight, 6270);
    }
};

// Supplies main, which creates the application and runs every private slot as a test.
QTEST_MAIN(tst_Compose)
#include "tst_compose.moc"
