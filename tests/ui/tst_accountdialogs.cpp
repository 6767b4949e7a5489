/*
 * Drives the account dialogs through real clicks and key presses: the account chooser, the list of
 * all users and the user-details form. Each test builds its accounts with Accounts, which puts a
 * fresh global user collection in place for the test's lifetime. It then opens a dialog and finds
 * its controls by object name. Modal input boxes are answered through ModalDriver, and the
 * dialogs' messages are collected in the fake interface's InfoMessages, where the tests read them
 * back. init runs before every test, so state kept by the list-view helpers cannot carry from one
 * test into the next.
 */
#include "UiTestSupport.h"
#include "model/ModelGlobals.h"
#include "model/clsUsers.h"
#include "support/TestSupport.h"
#include "ui/dialogs/frmSelectUser.h"
#include "ui/dialogs/frmShowUsers.h"
#include "ui/dialogs/frmUpdateUserInfo.h"
#include "ui/dialogs/modListView.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>

namespace {
// Three accounts in memory; full-name order differs from user-ID order.
class Accounts {
public:
    // Replaces the global user collection before adding accounts, so the dialogs see exactly these
    // three. The password Secret is what the letter-case test types as sECRET.
    Accounts() {
        gobjUsers = std::make_unique<clsUsers>();
        Add(QStringLiteral("BOB"), QStringLiteral("Bob Young"), QStringLiteral("ext. 12"), QStringLiteral("Bobby"));
        Add(QStringLiteral("Alice"), QStringLiteral("Alice Zane"), QStringLiteral("(555) 0101"),
            QStringLiteral("Secret"));
        // An empty telephone number shows as an empty third cell, which the sorted-list test
        // expects.
        Add(QStringLiteral("carl"), QStringLiteral("Carl Adams"), QString(), QStringLiteral("pw"));
    }
    // More accounts than the list shows at once.
    explicit Accounts(int iExtra) : Accounts() {
        // Appends clerk01 up to clerkNN, the number zero-padded to two digits. With 30 extra
        // accounts the list holds 3 + 30 = 33 rows, and the telephone numbers run from 960 101 to
        // 960 130.
        for (int i = 1; i <= iExtra; ++i)
            Add(QStringLiteral("clerk%1").arg(i, 2, 10, QChar('0')), QStringLiteral("Clerk Number %1").arg(i),
                QStringLiteral("(01632) 960 %1").arg(100 + i), QStringLiteral("pw"));
    }
    // Copying is forbidden, so each set of accounts owns exactly one scope member and ends it
    // once.
    Accounts(const Accounts&) = delete;
    Accounts& operator=(const Accounts&) = delete;

private:
    // Built before the constructor body replaces the global collection and destroyed with the
    // object, so its scope spans every use of these accounts in a test.
    ProcessStateScope mState;

    // Builds one user and hands ownership to the global collection, keyed by the user ID exactly
    // as given, letter case included.
    static void Add(const QString& sUserID, const QString& sFullName, const QString& sTelephone,
                    const QString& sPassword) {
        auto user = std::make_unique<clsUser>();
        user->SetUserID(sUserID);
        user->SetFullName(sFullName);
        user->SetTelephoneNumber(sTelephone);
        user->SetPassword(sPassword);
        gobjUsers->AddUserToCollection(std::move(user), sUserID);
    }
};

// Each helper finds a control by the object name the dialog gives it.
QTreeWidget* Users(QWidget* w) {
    return Child<QTreeWidget>(w, QStringLiteral("lvUsers"));
}
QPushButton* Button(QWidget* w, const char* name) {
    return Child<QPushButton>(w, QLatin1String(name));
}

// Reads one column top to bottom in display order, so after a header click it returns the new
// order. An empty list gives an empty result.
QStringList Column(const QTreeWidget* lv, int iColumn) {
    QStringList texts;
    for (int i = 0; i < lv->topLevelItemCount(); ++i)
        texts << lv->topLevelItem(i)->text(iColumn);
    return texts;
}

// Clicks the centre of the given column's cell in the row whose key is sKey. Passing column 2
// checks that a click anywhere in the row picks it.
void ClickRow(QTreeWidget* lv, const QString& sKey, int iColumn = 0) {
    const QRect cell = lv->visualRect(lv->indexFromItem(modCommon::FindItemByKey(lv, sKey), iColumn));
    QTest::mouseClick(lv->viewport(), Qt::LeftButton, {}, cell.center());
}

// Answers the next input box with sText and Enter.
void AnswerInputBox(const QString& sText, const std::function<void()>& open) {
    // Types the text into the box's field and presses Enter. If the box refused the value and is
    // still open, it is rejected so that open() can return.
    ModalDriver driver(
        [&](QDialog* box) {
            QTest::keyClicks(Child<QLineEdit>(box, QStringLiteral("txtFieldValue")), sText);
            PressKey(box, Qt::Key_Return);
            if (box->isVisible())
                box->reject();
        },
        QStringLiteral("frmInputBox"));
    // open() must run only after the driver is set up, because the input box is modal and blocks
    // until it is answered.
    open();
    QVERIFY(driver.Acted());
    QVERIFY(!driver.Fired());
}

// Sets up and shows the chooser, then waits until it is the active window, because the focus
// checks need real focus. A window that never becomes active only logs a warning and does not fail
// here.
class Chooser {
public:
    Chooser() {
        mWindow.SetUpForm();
        mWindow.show();
        if (!QTest::qWaitForWindowActive(&mWindow))
            qWarning("the chooser did not become active");
    }
    // Both accessors give the same window: -> for its members, get() for helpers that take a
    // widget.
    frmSelectUser* operator->() { return &mWindow; }
    frmSelectUser* get() { return &mWindow; }

private:
    frmSelectUser mWindow;
};
} // namespace

class tst_AccountDialogs : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test function, so each starts without list state left over from the one
    // before.
    void init() { modCommon::ResetListViewState(); }

    // OK is enabled only while a row is highlighted: not at first, not after a click on empty
    // space, and again after an arrow key.
    void chooserOkOnlyWithARow() {
        FakeUserInterfaceScope ui;
        Accounts accounts;
        Chooser chooser;
        QCOMPARE(chooser->windowTitle(), QStringLiteral("Kelvanote - Select Account"));
        QTreeWidget* lv = Users(chooser.get());
        QPushButton* ok = Button(chooser.get(), "cmdOK");
        QVERIFY(!ok->isEnabled());
        // No row looks current before one is picked.
        QCOMPARE(QApplication::focusWidget(), lv);
        // The list has focus but no current item, so it shows no row as picked.
        QCOMPARE(lv->currentItem(), nullptr);
        // Keys that only pass through the list pick no row: Enter, and Tab into the list.
        PressKey(chooser.get(), Qt::Key_Return);
        // Enter with nothing picked must not accept the chooser.
        QVERIFY(chooser->isVisible());
        // Moves focus to Help and then tabs into the list, so the focus arrives by keyboard rather
        // than by a click.
        Button(chooser.get(), "cmdHelp")->setFocus();
        PressKey(chooser.get(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), lv);
        PressKey(chooser.get(), Qt::Key_Return);
        QVERIFY(!ok->isEnabled());
        // No highlight after Tab and Enter, so OK stays disabled.
        QCOMPARE(modCommon::DropHighlight(lv), nullptr);
        QVERIFY(chooser->isVisible());
        // Clicking the third column of carl's row still picks the whole row.
        ClickRow(lv, QStringLiteral("carl"), 2);
        QVERIFY(ok->isEnabled());
        QCOMPARE(modCommon::ItemKey(modCommon::DropHighlight(lv)), QStringLiteral("carl"));
        // Fifteen pixels below the third and last row lies empty list space. A click there clears
        // the pick and disables OK again.
        const int below = lv->visualItemRect(lv->topLevelItem(2)).bottom() + 15;
        QTest::mouseClick(lv->viewport(), Qt::LeftButton, {}, QPoint(40, below));
        QVERIFY(!ok->isEnabled());
        // An arrow key in the list highlights the row it moves to.
        QTest::keyClick(lv, Qt::Key_Down);
        QVERIFY(ok->isEnabled());
        QCOMPARE(modCommon::DropHighlight(lv), lv->currentItem());
        // Nothing in this sequence may show a message.
        QVERIFY(ui->InfoMessages.isEmpty());
    }

    // A wrong password shows one message and keeps the chooser open with cancel still set. A right
    // password closes it and returns the picked user ID.
    void chooserChecksThePassword() {
        FakeUserInterfaceScope ui;
        Accounts accounts;
        Chooser chooser;
        ClickRow(Users(chooser.get()), QStringLiteral("Alice"));
        AnswerInputBox(QStringLiteral("wrong"), [&] { Button(chooser.get(), "cmdOK")->click(); });
        QCOMPARE(ui->InfoMessages, QStringList{QStringLiteral("You have entered the wrong password")});
        QVERIFY(chooser->isVisible());
        // The cancel flag stays set until a password is accepted, so a caller reading it at this
        // point sees a cancelled choice.
        QVERIFY(chooser->mbCancelPressed);
        // Letter case does not matter in passwords; Enter acts as OK.
        AnswerInputBox(QStringLiteral("sECRET"), [&] { PressKey(chooser.get(), Qt::Key_Return); });
        QCOMPARE(ui->InfoMessages.size(), 1);
        QVERIFY(!chooser->isVisible());
        QVERIFY(!chooser->mbCancelPressed);
        QCOMPARE(chooser->msUserID, QStringLiteral("Alice"));
    }

    void chooserPasswordCancelledStays() {
        FakeUserInterfaceScope ui;
        Accounts accounts;
        Chooser chooser;
        ClickRow(Users(chooser.get()), QStringLiteral("BOB"));
        // Escape dismisses the password box without an answer.
        ModalDriver driver([](QDialog* box) { PressKey(box, Qt::Key_Escape); }, QStringLiteral("frmInputBox"));
        // Double-clicking BOB's row asks for the password just as OK does. Cancelling that prompt
        // leaves the chooser open with no message.
        QTest::mouseDClick(Users(chooser.get())->viewport(), Qt::LeftButton, {},
                           Users(chooser.get())
                               ->visualItemRect(modCommon::FindItemByKey(Users(chooser.get()), QStringLiteral("BOB")))
                               .center());
        QVERIFY(driver.Acted());
        QVERIFY(chooser->isVisible());
        QVERIFY(ui->InfoMessages.isEmpty());
    }

    // A new user ID is checked against existing IDs ignoring letter case and trailing blanks.
    // Trailing blanks are dropped from an accepted ID.
    void chooserNewUserID() {
        FakeUserInterfaceScope ui;
        Accounts accounts;
        Chooser chooser;
        QPushButton* create = Button(chooser.get(), "cmdCreateNewUser");
        QCOMPARE(create->text(), QStringLiteral("Create &New Account"));
        const QString taken = QStringLiteral("There is already an account with that User ID set up");
        // Another letter case or trailing blanks make no new user ID.
        for (const QString& id : {QStringLiteral("bob"), QStringLiteral("carl  ")}) {
            // Cleared each round, so the comparison sees only this round's single message.
            ui->InfoMessages.clear();
            AnswerInputBox(id, [&] { create->click(); });
            QCOMPARE(ui->InfoMessages, QStringList{taken});
            QVERIFY(chooser->isVisible());
        }
        ui->InfoMessages.clear();
        // The input box's own checks refuse a blank; the box stays open until cancelled.
        AnswerInputBox(QStringLiteral("d smith"), [&] { create->click(); });
        QCOMPARE(ui->InfoMessages.size(), 1);
        // The refusal names the offending item after a colon and a CR LF pair.
        QVERIFY(ui->InfoMessages[0].endsWith(QStringLiteral(":\r\nspaces")));
        QVERIFY(chooser->isVisible());
        // The trailing blanks are trimmed away, so the chooser returns dsmith and closes as
        // accepted.
        AnswerInputBox(QStringLiteral("dsmith  "), [&] { create->click(); });
        QVERIFY(!chooser->isVisible());
        QVERIFY(!chooser->mbCancelPressed);
        QCOMPARE(chooser->msUserID, QStringLiteral("dsmith"));
    }

    // Cancel, Escape and closing the window each end the chooser as cancelled with no user ID.
    void chooserCancelled() {
        FakeUserInterfaceScope ui;
        Accounts accounts;
        for (int way = 0; way < 3; ++way) {
            // A new chooser for each way, so one way's result cannot carry into the next.
            Chooser chooser;
            if (way == 0)
                Button(chooser.get(), "cmdCancel")->click();
            else if (way == 1)
                PressKey(chooser.get(), Qt::Key_Escape);
            else
                chooser->close();
            QVERIFY(!chooser->isVisible());
            QVERIFY(chooser->mbCancelPressed);
            QVERIFY(chooser->msUserID.isEmpty());
        }
    }

    // Opens in full-name order. Each click on the User ID header then flips between ascending and
    // descending, starting with ascending.
    void listsSortByFullNameThenByColumn() {
        FakeUserInterfaceScope ui;
        Accounts accounts;
        frmShowUsers window;
        window.SetUpForm();
        QCOMPARE(window.windowTitle(), QStringLiteral("Kelvanote - Users"));
        QTreeWidget* lv = Users(&window);
        QCOMPARE(lv->headerItem()->text(0), QStringLiteral("User Full Name"));
        QCOMPARE(lv->headerItem()->text(1), QStringLiteral("User ID"));
        QCOMPARE(lv->headerItem()->text(2), QStringLiteral("Telephone Number"));
        // Rows start sorted by full name, before any header is clicked.
        QCOMPARE(Column(lv, 0), (QStringList{"Alice Zane", "Bob Young", "Carl Adams"}));
        QCOMPARE(Column(lv, 2), (QStringList{"(555) 0101", "ext. 12", ""}));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QStringList up{"Alice", "BOB", "carl"};
        const QStringList down{"carl", "BOB", "Alice"};
        // Three clicks on the same header give ascending, descending, then ascending again.
        for (const QStringList& order : {up, down, up}) {
            ClickHeader(lv, 1);
            QCOMPARE(Column(lv, 1), order);
        }
        // Enter and Escape each close the users window; it is shown again before each key.
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
            window.show();
            PressKey(&window, key);
            QVERIFY(!window.isVisible());
        }
    }

    // Both lists of accounts: names whole, sorted as a reader reads them, the sorted column marked.
    void listsShowNamesWholeAndSortIgnoringCase() {
        // Adds two accounts: one whose full name starts with a small letter, and one with a long
        // full name that tests column width.
        FakeUserInterfaceScope ui;
        Accounts accounts;
        for (const auto& [userID, fullName] :
             {std::pair{"dave", "bob Archer"}, std::pair{"wolf", "Wolfgang Maximilian Oberhauser-Wendt"}}) {
            auto user = std::make_unique<clsUser>();
            user->SetUserID(QLatin1String(userID));
            user->SetFullName(QLatin1String(fullName));
            gobjUsers->AddUserToCollection(std::move(user), QLatin1String(userID));
        }
        frmShowUsers all;
        all.SetUpForm();
        all.show();
        Chooser chooser;
        QVERIFY(QTest::qWaitForWindowExposed(&all));
        // The users window and the chooser must follow the same rules.
        for (QWidget* window : {static_cast<QWidget*>(&all), static_cast<QWidget*>(chooser.get())}) {
            QTreeWidget* lv = Users(window);
            for (int column = 0; column < lv->columnCount(); ++column) {
                // Each column is at least as wide as both its header and its widest cell, so no
                // name or heading is cut short.
                QVERIFY(lv->header()->sectionSizeHint(column) <= lv->header()->sectionSize(column));
                QVERIFY(static_cast<QAbstractItemView*>(lv)->sizeHintForColumn(column) <=
                        lv->header()->sectionSize(column));
            }
            // No column shows a sort indicator until a header is clicked.
            QCOMPARE(lv->header()->sortIndicatorSection(), -1);
            ClickHeader(lv, 0);
            // Sorting ignores case, so bob Archer sorts before Bob Young by its second word, A
            // before Y.
            QCOMPARE(Column(lv, 0), (QStringList{"Alice Zane", "bob Archer", "Bob Young", "Carl Adams",
                                                 "Wolfgang Maximilian Oberhauser-Wendt"}));
            QCOMPARE(lv->header()->sortIndicatorSection(), 0);
            QCOMPARE(lv->header()->sortIndicatorOrder(), Qt::AscendingOrder);
            ClickHeader(lv, 1);
            // User IDs also sort ignoring case: Alice, BOB, carl.
            QCOMPARE(Column(lv, 1), (QStringList{"Alice", "BOB", "carl", "dave", "wolf"}));
            QCOMPARE(lv->header()->sortIndicatorSection(), 1);
        }
    }

    // With 33 accounts both lists need a vertical scroll bar, and the columns must fit beside it
    // without a horizontal one.
    void manyAccountsLeaveRoomForTheScrollBar() {
        FakeUserInterfaceScope ui;
        Accounts accounts(30);
        Chooser chooser;
        frmShowUsers all;
        all.SetUpForm();
        all.show();
        QVERIFY(QTest::qWaitForWindowExposed(&all));
        for (QWidget* window : {static_cast<QWidget*>(chooser.get()), static_cast<QWidget*>(&all)}) {
            QTreeWidget* lv = Users(window);
            // Three base accounts plus 30 extra give 33 rows.
            QCOMPARE(lv->topLevelItemCount(), 33);
            QVERIFY(lv->verticalScrollBar()->isVisible());
            QVERIFY(!lv->horizontalScrollBar()->isVisible());
            int columns = 0;
            for (int column = 0; column < lv->columnCount(); ++column) {
                QVERIFY(lv->header()->sectionSize(column) >= lv->header()->sectionSizeHint(column));
                columns += lv->header()->sectionSize(column);
            }
            // The column widths add up to no more than the viewport width, which is why no
            // horizontal bar appears.
            QVERIFY(columns <= lv->viewport()->width());
            // The last row can be scrolled fully into view and clicked.
            QTreeWidgetItem* last = lv->topLevelItem(32);
            lv->scrollToItem(last);
            QVERIFY(lv->viewport()->rect().contains(lv->visualItemRect(last)));
        }
    }

    void detailsValidation_data() {
        QTest::addColumn<bool>("firstTime");
        QTest::addColumn<QString>("fullName");
        QTest::addColumn<QString>("telephone");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message"); // empty when accepted
        QTest::addColumn<QString>("focus");   // the box refused
        // The full name takes at most 40 characters. The 41-character row gets this message, which
        // gives both the limit and the count typed.
        const QString tooLong = QStringLiteral("You have entered too many characters for the Full Name as it is "
                                               "limited to 40 characters and you have entered 41 characters - "
                                               "Please re-enter the Full Name");
        // Builds the refusal for disallowed characters. It names the field twice and lists the
        // refused characters after a CR LF pair.
        auto one = [](const QString& name, const QString& list) {
            return QStringLiteral("The following character is not allowed to be used in the %1 - Please re-enter "
                                  "the %1:\r\n%2")
                .arg(name, list);
        };
        QTest::newRow("empty full name") << true << ""
                                         << ""
                                         << "pw"
                                         << "You have to enter a value for the Full Name"
                                         << "txtFullName";
        QTest::newRow("41 characters") << true << QString(41, 'a') << ""
                                       << "pw" << tooLong << "txtFullName";
        QTest::newRow("underscore in the full name") << true << "Ann_Lee"
                                                     << ""
                                                     << "pw" << one("Full Name", "_") << "txtFullName";
        // Three boxes are wrong here, but only the first one checked, the full name, is reported.
        QTest::newRow("first failing box only") << true << "Ann_Lee"
                                                << "x'"
                                                << "" << one("Full Name", "_") << "txtFullName";
        QTest::newRow("apostrophe in the telephone number")
            << true << "Ann O'Lee & Co"
            << "0'1"
            << "pw" << one("Telephone Number", "'") << "txtTelephoneNumber";
        // Brackets, spaces and hyphens are accepted in a telephone number.
        QTest::newRow("brackets and no telephone number") << true << "Ann Lee"
                                                          << "(01) 23-45"
                                                          << "pw"
                                                          << ""
                                                          << "";
        QTest::newRow("empty telephone number") << true << "Ann Lee"
                                                << ""
                                                << "pw"
                                                << ""
                                                << "";
        QTest::newRow("new account needs a password") << true << "Ann Lee"
                                                      << ""
                                                      << ""
                                                      << "You have to enter a value for the Password"
                                                      << "txtPassword";
        // When updating an existing account, an empty or blank password is accepted and means no
        // new password.
        QTest::newRow("update keeps an empty password") << false << "Ann Lee"
                                                        << ""
                                                        << ""
                                                        << ""
                                                        << "";
        QTest::newRow("update keeps a blank password") << false << "Ann Lee"
                                                       << ""
                                                       << "   "
                                                       << ""
                                                       << "";
        // A refusal names the rule of the hidden box, never what was typed into it.
        QTest::newRow("typed password is checked") << false << "Ann Lee"
                                                   << ""
                                                   << "pa$s"
                                                   << "The Password may only contain letters, digits, brackets, "
                                                      "hyphens, underscores, spaces, apostrophes and ampersands - "
                                                      "Please re-enter the Password"
                                                   << "txtPassword";
        // The password takes at most 20 characters, so 21 is refused.
        QTest::newRow("21-character password")
            << false << "Ann Lee"
            << "" << QString(21, 'p')
            << "You have entered too many characters for the Password as it is limited to 20 characters and you have "
               "entered 21 characters - Please re-enter the Password"
            << "txtPassword";
    }
    // Only the password is typed. The name and telephone come in through SetUpForm, and Enter
    // submits the form.
    void detailsValidation() {
        QFETCH(bool, firstTime);
        QFETCH(QString, fullName);
        QFETCH(QString, telephone);
        QFETCH(QString, password);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        FakeUserInterfaceScope ui;
        frmUpdateUserInfo window;
        window.SetUpForm(QStringLiteral("Update your user details:"), QStringLiteral("ann"), fullName, telephone,
                         firstTime);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTest::keyClicks(Child<QLineEdit>(&window, QStringLiteral("txtPassword")), password);
        PressKey(&window, Qt::Key_Return);
        if (message.isEmpty()) {
            QVERIFY(ui->InfoMessages.isEmpty());
            QVERIFY(!window.mbCancelPressed);
            QVERIFY(!window.isVisible());
            QCOMPARE(window.msFullName, fullName);
            QCOMPARE(window.msTelephoneNumber, telephone);
            // An accepted blank or empty password comes back as a null string, and any other
            // password comes back exactly as typed.
            QCOMPARE(window.msPassword, password.trimmed().isEmpty() ? QString() : password);
        } else {
            QCOMPARE(ui->InfoMessages, QStringList{message});
            QVERIFY(window.isVisible());
            QVERIFY(window.mbCancelPressed);
            // A refused form stays open with focus on the box that failed, and the cancel flag
            // stays set.
            QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        }
    }

    // Shows the user ID exactly as given, masks the password, and treats closing the window as
    // cancelling.
    void detailsShowTheAccount() {
        FakeUserInterfaceScope ui;
        frmUpdateUserInfo window;
        window.SetUpForm(QStringLiteral("Please enter your full name, your telephone number and your password:"),
                         QStringLiteral("<i>ann</i>"), QStringLiteral("Ann Lee"), QStringLiteral("123"), true);
        QCOMPARE(window.windowTitle(), QStringLiteral("Kelvanote - User Details"));
        auto* id = Child<QLabel>(&window, QStringLiteral("lblActualUserID"));
        // The ID is shown as plain text, so markup in it appears as typed rather than being
        // rendered.
        QCOMPARE(id->text(), QStringLiteral("<i>ann</i>"));
        QCOMPARE(id->textFormat(), Qt::PlainText);
        auto* password = Child<QLineEdit>(&window, QStringLiteral("txtPassword"));
        QVERIFY(password->text().isEmpty());
        password->setText(QStringLiteral("abc"));
        // Each password character shows as one asterisk: three for abc.
        QCOMPARE(password->displayText(), QStringLiteral("***"));
        window.show();
        // Closing without pressing OK leaves the cancel flag set.
        window.close();
        QVERIFY(window.mbCancelPressed);
    }
};

// Supplies main, which creates the application and runs every private slot as a test.
QTEST_MAIN(tst_AccountDialogs)
#include "tst_accountdialogs.moc"
