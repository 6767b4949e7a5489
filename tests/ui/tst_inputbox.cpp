/*
 * Tests the text checks used by the program's input boxes: the refusal messages returned by
 * TextRefusal, ValidateTextBox on a plain line edit, and the modal input box shown by
 * ShowInputBox. Rules builds a clsTextRules from a field name, a length limit, whether an empty
 * value is allowed and a string of class letters. RunInputBox shows the input box for a user ID
 * through ModalDriver, records its caption and labels, then hands the dialog to a test's action
 * while ShowInputBox blocks. Messages shown to the user are collected by FakeUserInterfaceScope,
 * except in the one test that installs the real message window and drives it with a second
 * ModalDriver.
 */
#include "UiTestSupport.h"
#include "ui/dialogs/frmInputBox.h"
#include "ui/startup/clsProgramUserInterface.h"
#include "ui/startup/frmMessage.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

// Lets clsTextRules be used as a QTest data column and read back with QFETCH.
Q_DECLARE_METATYPE(clsTextRules)

namespace {
// Allowed classes by letter: L letters, D digits, B brackets, H hyphens, U underscores, S spaces,
// A apostrophes, E ampersands, O other.
clsTextRules Rules(const QString& sName, int iMax, bool bEmpty, const QString& sAllowed) {
    // Example: "LDHU" sets letters, digits, hyphens and underscores and leaves the other five
    // classes false; the flags are passed in the order L D B H U S A E O.
    auto has = [&](char c) { return sAllowed.contains(QLatin1Char(c)); };
    return clsTextRules{sName,    iMax,     bEmpty,   has('L'), has('D'), has('B'),
                        has('H'), has('U'), has('S'), has('A'), has('E'), has('O')};
}

// %1 is the field name, used twice, and %2 the refused characters joined by ", "; kPlural is
// expected once two or more distinct items are listed.
const QString kSingular = QStringLiteral("The following character is not allowed to be used in the %1 - Please "
                                         "re-enter the %1:\r\n%2");
const QString kPlural = QStringLiteral("The following characters are not allowed to be used in the %1 - Please "
                                       "re-enter the %1:\r\n%2");

// What one run of the input box reports: its return value, the text it gave back and the caption
// and two labels read while it was open.
struct InputBoxRun {
    bool Result = false;
    QString Value;
    QString Caption;
    QString Message;
    QString FieldName;
};

// Shows the input box for a user ID and lets act work on it.
InputBoxRun RunInputBox(const std::function<void(QDialog*)>& act, bool bHide = false,
                        const QString& sDefault = QString()) {
    // The driver's callback runs while ShowInputBox is blocked in the dialog; the title and labels
    // are read before act, which may close the dialog.
    InputBoxRun run;
    ModalDriver driver([&](QDialog* d) {
        run.Caption = d->windowTitle();
        run.Message = Child<QLabel>(d, QStringLiteral("lblMessage"))->text();
        run.FieldName = Child<QLabel>(d, QStringLiteral("lblFieldName"))->text();
        act(d);
    });
    // Every run uses the same User ID box: limit 20, empty refused, classes LDHU; bHide hides the
    // typed text and sDefault is the starting text.
    run.Result =
        modCommon::ShowInputBox(run.Value, QStringLiteral("Please enter a unique User ID for the account:"),
                                QStringLiteral("User ID"), QStringLiteral("Create New Account"),
                                Rules(QStringLiteral("User ID"), 20, false, QStringLiteral("LDHU")), bHide, sDefault);
    // When the driver reports Fired, Caption is overwritten so a test that compares the caption
    // fails instead of passing on stale data.
    if (driver.Fired())
        run.Caption = QStringLiteral("watchdog fired");
    return run;
}

QLineEdit* Box(QDialog* d) {
    return Child<QLineEdit>(d, QStringLiteral("txtFieldValue"));
}
} // namespace

class tst_InputBox : public QObject {
    Q_OBJECT
private slots:
    // Each row gives rules, typed text and the expected refusal; an empty message means the text
    // is accepted.
    void refusal_data() {
        QTest::addColumn<clsTextRules>("rules");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        const QString all = QStringLiteral("LDBHUSAEO");
        const clsTextRules subject3 = Rules(QStringLiteral("Subject"), 3, false, all);
        // "abc  " is 5 characters against a limit of 3 yet passes, so trailing spaces are left out
        // of the length.
        QTest::newRow("trailing spaces not counted") << subject3 << QStringLiteral("abc  ") << QString();
        QTest::newRow("too long") << subject3 << QStringLiteral("abcd")
                                  << QStringLiteral("You have entered too many characters for the Subject as it is "
                                                    "limited to 3 characters and you have entered 4 characters - "
                                                    "Please re-enter the Subject");
        // "a!b!c" has refused characters and is 5 long against 3; only the length is reported, so
        // it is checked first.
        QTest::newRow("too long beats refused characters")
            << Rules(QStringLiteral("User ID"), 3, false, QStringLiteral("L")) << QStringLiteral("a!b!c")
            << QStringLiteral("You have entered too many characters for the User ID as it is limited to 3 characters "
                              "and you have entered 5 characters - Please re-enter the User ID");
        // Three spaces count as empty once trailing spaces are dropped, so the empty-value message
        // is given.
        QTest::newRow("only spaces is empty")
            << subject3 << QStringLiteral("   ") << QStringLiteral("You have to enter a value for the Subject");
        // With empty values allowed, an empty text is accepted.
        QTest::newRow("empty allowed") << Rules(QStringLiteral("Telephone Number"), 30, true, QStringLiteral("L"))
                                       << QString() << QString();
        // A leading space is kept, so with only letters allowed the space class is refused and
        // reported as "spaces".
        QTest::newRow("leading space counts")
            << Rules(QStringLiteral("Name"), 20, false, QStringLiteral("L")) << QStringLiteral(" b")
            << kSingular.arg(QStringLiteral("Name"), QStringLiteral("spaces"));
        QTest::newRow("two others") << Rules(QStringLiteral("Name"), 20, false, QStringLiteral("L"))
                                    << QStringLiteral("a!b?")
                                    << kPlural.arg(QStringLiteral("Name"), QStringLiteral("!, ?"));
        // A refused character typed twice is listed once, and one entry takes the singular
        // message.
        QTest::newRow("same other twice")
            << Rules(QStringLiteral("Name"), 20, false, QStringLiteral("L")) << QStringLiteral("!!")
            << kSingular.arg(QStringLiteral("Name"), QStringLiteral("!"));
        // With only digits allowed, "ab" reports "A, B": refused letters are shown in capitals.
        QTest::newRow("letters reported in capitals")
            << Rules(QStringLiteral("Code"), 20, false, QStringLiteral("D")) << QStringLiteral("ab")
            << kPlural.arg(QStringLiteral("Code"), QStringLiteral("A, B"));
        // "aA" gives one entry, "A", because the two cases become the same capital.
        QTest::newRow("a and A once") << Rules(QStringLiteral("Code"), 20, false, QStringLiteral("D"))
                                      << QStringLiteral("aA")
                                      << kSingular.arg(QStringLiteral("Code"), QStringLiteral("A"));
        QTest::newRow("already contained in the list")
            << Rules(QStringLiteral("Code"), 20, false, QStringLiteral("D")) << QStringLiteral("a sp")
            << kPlural.arg(QStringLiteral("Code"), QStringLiteral("A, spaces"));
        // The accented letter is refused under LDHU, so the letter class takes only unaccented
        // letters and the rest fall to other.
        QTest::newRow("accented letter is other")
            << Rules(QStringLiteral("User ID"), 20, false, QStringLiteral("LDHU")) << QStringLiteral("Jos\u00e9")
            << kSingular.arg(QStringLiteral("User ID"), QStringLiteral("\u00e9"));
        QTest::newRow("each class allowed") << Rules(QStringLiteral("Full Name"), 40, false, QStringLiteral("LDBHUSAE"))
                                            << QStringLiteral("O'Neil & Sons (2) [x]-y_z") << QString();
        // With "other" allowed, these two characters pass because they can be stored, unlike the
        // next row's.
        QTest::newRow("other allowed within the code page") << subject3 << QStringLiteral("\u20ac\u00e9") << QString();
        // Characters that cannot be stored get their own "cannot be stored" message even with
        // every class allowed, and the emoji is listed as one entry.
        QTest::newRow("outside the code page")
            << Rules(QStringLiteral("Subject"), 200, false, all) << QStringLiteral("Hi \u03a9 \U0001F600")
            << QStringLiteral("The following characters cannot be stored in the Subject - Please re-enter the "
                              "Subject:\r\n\u03a9, \U0001F600");
        // Characters that would show as blanks are named.
        const clsTextRules userID = Rules(QStringLiteral("User ID"), 20, false, QStringLiteral("LDHU"));
        QTest::newRow("tab") << userID << QStringLiteral("a\tb") << kSingular.arg("User ID", "tab");
        // "\r\n" and "\n" are both named "line break" once; the escape character is named by its
        // decimal code, 27, giving two entries and kPlural.
        QTest::newRow("line breaks and a control character")
            << userID << QStringLiteral("a\r\nb\nc\x1b") << kPlural.arg("User ID", "line break, control character 27");
        QTest::newRow("non-breaking space")
            << userID << QStringLiteral("a\u00a0b") << kSingular.arg("User ID", "non-breaking space");
        // A zero-width space is named by its U+ code and is treated as not storable even with
        // every class allowed.
        QTest::newRow("zero-width space")
            << Rules(QStringLiteral("Subject"), 200, false, all) << QStringLiteral("a\u200bb")
            << QStringLiteral("The following character cannot be stored in the Subject "
                              "- Please re-enter the Subject:\r\ninvisible character "
                              "U+200B");
        // Rows tagged "hidden" check a box that hides what is typed.
        // A hidden box names its rule, never what was typed, and any character can be hashed.
        const clsTextRules password = Rules(QStringLiteral("Password"), 20, false, QStringLiteral("LDBHUSAE"));
        // For hidden boxes the message lists the allowed classes in rule order instead of the
        // characters typed.
        const QString passwordRule = QStringLiteral("The Password may only contain letters, digits, brackets, "
                                                    "hyphens, underscores, spaces, apostrophes and ampersands - "
                                                    "Please re-enter the Password");
        QTest::newRow("hidden: refused character") << password << QStringLiteral("se$ret") << passwordRule;
        QTest::newRow("hidden: tab") << password << QStringLiteral("se\tret") << passwordRule;
        // With every class allowed, a hidden value passes even with characters a visible box could
        // not store.
        QTest::newRow("hidden: outside the code page passes") << Rules(QStringLiteral("Password"), 250, false, all)
                                                              << QStringLiteral("\u03a9mega\U0001F600") << QString();
        // 21 characters against a limit of 20: the length message still gives both counts when
        // hidden.
        QTest::newRow("hidden: too long") << password << QString(21, 'p')
                                          << QStringLiteral("You have entered too many characters for the Password "
                                                            "as it is limited to 20 characters and you have entered "
                                                            "21 characters - Please re-enter the Password");
    }
    void refusal() {
        QFETCH(clsTextRules, rules);
        QFETCH(QString, text);
        QFETCH(QString, message);
        // Whether a row is hidden comes from its data tag's prefix, not from a column.
        const bool hidden = QString::fromLatin1(QTest::currentDataTag()).startsWith(QLatin1String("hidden"));
        QCOMPARE(modCommon::TextRefusal(text, rules, hidden), message);
    }

    // Pasted text must go through the same checks as typed text when Return is pressed.
    void pastesAreCheckedAsPasted_data() {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<QString>("message");
        QTest::newRow("a tab") << QStringLiteral("clerk\t1") << false << kSingular.arg("User ID", "tab");
        // The message counts all 40000 characters, so the pasted text is expected to reach the
        // check without being cut to a length.
        QTest::newRow("longer than a box's usual limit")
            << QString(40000, 'a') << false
            << QStringLiteral("You have entered too many characters for the User ID as it is limited to 20 "
                              "characters and you have entered 40000 characters - Please re-enter the User ID");
        // Hidden paste into the User ID box gives the rule message for classes LDHU.
        QTest::newRow("hidden") << QStringLiteral("pa$$word") << true
                                << QStringLiteral("The User ID may only contain letters, digits, hyphens and "
                                                  "underscores - Please re-enter the User ID");
    }
    void pastesAreCheckedAsPasted() {
        QFETCH(QString, pasted);
        QFETCH(bool, hidden);
        QFETCH(QString, message);
        FakeUserInterfaceScope ui;
        const InputBoxRun run = RunInputBox(
            [&](QDialog* d) {
                // Return with a refused value must leave the box open; Escape then cancels, so
                // ShowInputBox returns false.
                Paste(Box(d), pasted);
                PressKey(d, Qt::Key_Return);
                QVERIFY(d->isVisible());
                PressKey(d, Qt::Key_Escape);
            },
            hidden);
        QCOMPARE(ui->InfoMessages, QStringList{message});
        QVERIFY(!run.Result);
    }

    // On a refused value ValidateTextBox returns false, shows the message, moves focus to the box
    // and selects all its text.
    void validateTextBoxTellsAndSelects() {
        FakeUserInterfaceScope ui;
        QWidget window;
        auto* other = new QLineEdit(&window);
        auto* box = new QLineEdit(&window);
        box->move(0, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Focus starts on the other line edit so the later focus check shows that ValidateTextBox
        // moved it.
        other->setFocus();
        // "a!b " reports only "!": the trailing space is dropped before the characters are
        // checked.
        box->setText(QStringLiteral("a!b "));
        const clsTextRules rules = Rules(QStringLiteral("Name"), 20, false, QStringLiteral("L"));
        QVERIFY(!modCommon::ValidateTextBox(box, rules));
        QCOMPARE(ui->InfoMessages, QStringList{kSingular.arg(QStringLiteral("Name"), QStringLiteral("!"))});
        QCOMPARE(QApplication::focusWidget(), box);
        QCOMPARE(box->selectedText(), QStringLiteral("a!b "));
        box->setText(QStringLiteral("ab"));
        QVERIFY(modCommon::ValidateTextBox(box, rules));
        // The accepted value adds no second message.
        QCOMPARE(ui->InfoMessages.size(), 1);
    }

    void inputBoxCloses_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("value");
        // The returned value keeps its trailing spaces even though they are left out of the
        // checks.
        QTest::newRow("OK") << QStringLiteral("ok") << true << QStringLiteral("Clerk_1  ");
        QTest::newRow("Enter") << QStringLiteral("enter") << true << QStringLiteral("Clerk_1  ");
        // Every way of closing without accepting returns false with an empty value.
        QTest::newRow("Cancel") << QStringLiteral("cancel") << false << QString();
        QTest::newRow("Escape") << QStringLiteral("escape") << false << QString();
        QTest::newRow("close box") << QStringLiteral("close") << false << QString();
    }
    void inputBoxCloses() {
        QFETCH(QString, action);
        QFETCH(bool, result);
        QFETCH(QString, value);
        FakeUserInterfaceScope ui;
        const InputBoxRun run = RunInputBox([&](QDialog* d) {
            QTest::keyClicks(Box(d), QStringLiteral("Clerk_1  "));
            if (action == QLatin1String("ok"))
                Child<QPushButton>(d, QStringLiteral("cmdOK"))->click();
            else if (action == QLatin1String("enter"))
                PressKey(d, Qt::Key_Return);
            else if (action == QLatin1String("cancel"))
                Child<QPushButton>(d, QStringLiteral("cmdCancel"))->click();
            else if (action == QLatin1String("escape"))
                PressKey(d, Qt::Key_Escape);
            else
                d->close();
        });
        // The caption given as "Create New Account" is shown with the "Kelvanote - " prefix.
        QCOMPARE(run.Caption, QStringLiteral("Kelvanote - Create New Account"));
        QCOMPARE(run.Message, QStringLiteral("Please enter a unique User ID for the account:"));
        QCOMPARE(run.FieldName, QStringLiteral("User ID"));
        QCOMPARE(run.Result, result);
        QCOMPARE(run.Value, value);
        QVERIFY(ui->InfoMessages.isEmpty());
    }

    // "bob smith" is refused for its space; the box stays open with the text selected, so typing
    // "bob" replaces it and the second Return accepts.
    void refusedValueKeepsTheBoxOpen() {
        FakeUserInterfaceScope ui;
        bool stayedOpen = false;
        const InputBoxRun run = RunInputBox([&](QDialog* d) {
            QTest::keyClicks(Box(d), QStringLiteral("bob smith"));
            PressKey(d, Qt::Key_Return);
            stayedOpen = d->isVisible();
            QCOMPARE(Box(d)->selectedText(), QStringLiteral("bob smith"));
            QTest::keyClicks(Box(d), QStringLiteral("bob"));
            PressKey(d, Qt::Key_Return);
        });
        QVERIFY(stayedOpen);
        QCOMPARE(ui->InfoMessages, QStringList{kSingular.arg(QStringLiteral("User ID"), QStringLiteral("spaces"))});
        QVERIFY(run.Result);
        QCOMPARE(run.Value, QStringLiteral("bob"));
    }

    // Uses the real message window instead of FakeUserInterfaceScope, so the refusal is read from
    // frmMessage's text control.
    void refusalInTheRealMessageWindow() {
        // Enter closes the message window shown over the input box, not the input box below it.
        modCommon::InstallProgramUserInterface();
        QString message;
        bool boxStayedOpen = false;
        const InputBoxRun run = RunInputBox([&](QDialog* box) {
            QTest::keyClicks(Box(box), QStringLiteral("a&b"));
            // The inner driver acts only on the frmMessage dialog and closes it with Return, then
            // control returns to the input box.
            ModalDriver inner(
                [&](QDialog* window) {
                    message = Child<QTextEdit>(window, QStringLiteral("rtfMessage"))->toPlainText();
                    PressKey(window, Qt::Key_Return);
                },
                QStringLiteral("frmMessage"));
            PressKey(box, Qt::Key_Return);
            boxStayedOpen = box->isVisible();
            PressKey(box, Qt::Key_Escape);
        });
        // Clears the installed interface before the checks, since a failing check returns at once
        // and would leave it for later tests.
        SetUserInterface(nullptr);
        // The message window's plain text has "\n" where the message has "\r\n", so the expected
        // text is converted first.
        QCOMPARE(message, kSingular.arg(QStringLiteral("User ID"), QStringLiteral("&")).replace("\r\n", "\n"));
        QVERIFY(boxStayedOpen);
        QVERIFY(!run.Result);
    }

    // With hiding on, the default "abcd" starts fully selected and shows as "****", one asterisk
    // per character.
    void hiddenCharactersAndDefault() {
        FakeUserInterfaceScope ui;
        QString shown;
        QString selected;
        RunInputBox(
            [&](QDialog* d) {
                selected = Box(d)->selectedText();
                shown = Box(d)->displayText();
                // reject ends the modal run without checking the value.
                d->reject();
            },
            true, QStringLiteral("abcd"));
        QCOMPARE(selected, QStringLiteral("abcd"));
        QCOMPARE(shown, QStringLiteral("****"));
    }

    // OK must be the default button, so Return accepts, and Cancel must not be.
    void okIsTheDefaultButton() {
        FakeUserInterfaceScope ui;
        bool okDefault = false;
        bool cancelDefault = true;
        RunInputBox([&](QDialog* d) {
            okDefault = Child<QPushButton>(d, QStringLiteral("cmdOK"))->isDefault();
            cancelDefault = Child<QPushButton>(d, QStringLiteral("cmdCancel"))->isDefault();
            d->reject();
        });
        QVERIFY(okDefault);
        QVERIFY(!cancelDefault);
    }
};

QTEST_MAIN(tst_InputBox)
#include "tst_inputbox.moc"
