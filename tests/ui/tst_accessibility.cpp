// Every window, as assistive technology sees it: each control a user can work has a name in words,
// lists and text boxes say what they hold, and every command can be reached from the keyboard.
#include "MainWindowFixture.h"
#include "UiTestSupport.h"
#include "model/ModelGlobals.h"
#include "startup/Settings.h"
#include "ui/dialogs/frmErrorMessage.h"
#include "ui/dialogs/frmInputBox.h"
#include "ui/dialogs/frmOptions.h"
#include "ui/dialogs/frmSelectMoveToFolder.h"
#include "ui/dialogs/frmSelectUser.h"
#include "ui/dialogs/frmShowUsers.h"
#include "ui/dialogs/frmStatus.h"
#include "ui/dialogs/frmUpdateUserInfo.h"
#include "ui/dialogs/frmYesNo.h"
#include "ui/startup/frmMessage.h"
#include "ui/startup/frmSelectDirectory.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Only roles a user can operate are checked themselves. Labels, groupings and panes are not
// faulted, but their children are still walked.
bool IsInteractive(QAccessible::Role role) {
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::List:
    case QAccessible::Tree:
    case QAccessible::Table:
    case QAccessible::PageTab:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
        return true;
    default:
        return false;
    }
}

// These roles show content whose meaning is not in their name alone, so they also need a
// description; every one of them is also interactive.
bool HoldsData(QAccessible::Role role) {
    return role == QAccessible::List || role == QAccessible::Tree || role == QAccessible::Table ||
           role == QAccessible::EditableText;
}

// The faults of one control and, below it, of every control it holds: a missing name, a name that is
// only the control's object name, a list or text box without a description, a button that neither
// the Tab key nor an access key reaches.
void Walk(QAccessibleInterface* iface, QStringList& faults) {
    // An invisible node is skipped with all its children, so hidden controls never count; null or
    // invalid children from child(i) end here too.
    if (!iface || !iface->isValid() || iface->state().invisible)
        return;
    const QAccessible::Role role = iface->role();
    QObject* object = iface->object();
    if (IsInteractive(role) && object) {
        // Faults are prefixed with the object name, or the class name when it has none; for
        // example "txtNothing: no name".
        const QString what = object->objectName().isEmpty() ? QString::fromLatin1(object->metaObject()->className())
                                                            : object->objectName();
        const QString name = iface->text(QAccessible::Name).trimmed();
        // A name that equals the object name counts as missing, since it is an identifier rather
        // than words.
        if (name.isEmpty() || name == object->objectName())
            faults << what + QStringLiteral(": no name");
        if (HoldsData(role) && iface->text(QAccessible::Description).trimmed().isEmpty())
            faults << what + QStringLiteral(": no description");
        if (auto* button = qobject_cast<QAbstractButton*>(object)) {
            // An access key is an ampersand followed by something other than an ampersand: "&Save"
            // has one, while "Save && Exit" shows a literal ampersand and has none.
            const bool accessKey = button->text().contains(QRegularExpression(QStringLiteral("&[^&]")));
            // A button fails only when both routes are closed: Tab cannot reach it and its caption
            // has no access key.
            if (!(button->focusPolicy() & Qt::TabFocus) && !accessKey)
                faults << what + QStringLiteral(": not reached by the keyboard");
        }
    }
    // The rows of a list and the parts of a drop-down list carry their own texts.
    if (role == QAccessible::List || role == QAccessible::Tree || role == QAccessible::Table ||
        role == QAccessible::ComboBox)
        return;
    for (int i = 0; i < iface->childCount(); ++i)
        Walk(iface->child(i), faults);
}

QStringList Faults(QWidget* window) {
    QStringList faults;
    // The walk starts at the window's own interface, so the window itself is checked like any
    // control.
    Walk(QAccessible::queryAccessibleInterface(window), faults);
    return faults;
}

// Shows the dialog without a modal loop of its own, walks it and closes it.
QStringList FaultsOfShown(QDialog& dialog) {
    // The dialog is shown without exec, so the walk can run in the same call. The wait until it is
    // exposed keeps the accessible states current; if it never appears, the single fault "not
    // shown" is returned.
    dialog.show();
    if (!QTest::qWaitForWindowExposed(&dialog))
        return {QStringLiteral("not shown")};
    QStringList faults = Faults(&dialog);
    // The dialog is only hidden; it is destroyed when the caller's object leaves scope.
    dialog.hide();
    return faults;
}

} // namespace

class tst_Accessibility : public QObject {
    Q_OBJECT
private slots:
    void theMainWindowTheViewerAndTheComposeWindow() {
        MainWindowFixture fixture;
        // The memo is written before SetUp, so the list has a row and the open command has
        // something to open.
        fixture.WriteMemo(kNewMemosFolder, MainWindowFixture::Memo{});
        frmMain& main = fixture.SetUp();
        const QStringList mainFaults = Faults(&main);
        QVERIFY2(mainFaults.isEmpty(), qPrintable(mainFaults.join(", ")));

        // Row 0 is selected so that cmdOpenMemo opens that memo.
        fixture.ClickRow(0);
        QStringList viewer;
        // The driver must exist before the click, because Click returns only after the modal
        // viewer has closed; Escape closes it once it has been walked.
        ModalDriver read(
            [&](QDialog* window) {
                viewer = Faults(window);
                PressKey(window, Qt::Key_Escape);
            },
            QStringLiteral("frmSentMessage"));
        fixture.Click(QStringLiteral("cmdOpenMemo"));
        // Both checks are needed: the step ran, and the watchdog did not have to close a window
        // the step left open.
        QVERIFY(read.Acted() && !read.Fired());
        QVERIFY2(viewer.isEmpty(), qPrintable(viewer.join(", ")));

        QStringList compose;
        ModalDriver write(
            [&](QDialog* window) {
                compose = Faults(window);
                PressKey(window, Qt::Key_Escape);
            },
            QStringLiteral("frmNewMessage"));
        fixture.Click(QStringLiteral("cmdNewMemo"));
        QVERIFY(write.Acted() && !write.Fired());
        QVERIFY2(compose.isEmpty(), qPrintable(compose.join(", ")));
    }

    // This runs the walk on a dialog with known faults to prove each check fires, in the order
    // controls are laid out and, within a control, name, description, keyboard.
    void whatTheWalkFinds() {
        // A text box without label or name, a list without description, a button without caption.
        QDialog window;
        auto* box = new QLineEdit(&window);
        box->setObjectName(QStringLiteral("txtNothing"));
        auto* list = new QListWidget(&window);
        list->setObjectName(QStringLiteral("lstNoDescription"));
        // The list has a name, so its only fault is the missing description. The box has neither,
        // so it gets both faults.
        list->setAccessibleName(QStringLiteral("Things"));
        auto* button = new QPushButton(&window);
        button->setObjectName(QStringLiteral("cmdBlank"));
        // With no caption there is no access key either, and NoFocus removes Tab, so the button is
        // faulted for its name and for the keyboard.
        button->setFocusPolicy(Qt::NoFocus);
        auto* layout = new QVBoxLayout(&window);
        for (QWidget* control :
             {static_cast<QWidget*>(box), static_cast<QWidget*>(list), static_cast<QWidget*>(button)})
            layout->addWidget(control);
        QCOMPARE(FaultsOfShown(window),
                 (QStringList{"txtNothing: no name", "txtNothing: no description", "lstNoDescription: no description",
                              "cmdBlank: no name", "cmdBlank: not reached by the keyboard"}));
    }

    // One data row per dialog, named by its class, so a failure names the window it came from.
    void theDialogs_data() {
        QTest::addColumn<QString>("window");
        for (const char* window :
             {"frmSelectDirectory", "frmSelectUser", "frmUpdateUserInfo", "frmShowUsers", "frmOptions", "frmInputBox",
              "frmYesNo", "frmSelectMoveToFolder", "frmErrorMessage", "frmStatus", "frmMessage"})
            QTest::newRow(window) << QString::fromLatin1(window);
    }
    void theDialogs() {
        QFETCH(QString, window);
        MainWindowFixture fixture;
        // SetUp fills the user, folder and settings globals that the dialogs read when they are
        // set up.
        fixture.SetUp();
        QStringList faults;
        if (window == QLatin1String("frmSelectDirectory")) {
            frmSelectDirectory d;
            d.SetUpForm(QStringLiteral("Please enter the common directory/folder:"), QString());
            faults = FaultsOfShown(d);
        } else if (window == QLatin1String("frmSelectUser")) {
            frmSelectUser d;
            d.SetUpForm();
            faults = FaultsOfShown(d);
        } else if (window == QLatin1String("frmUpdateUserInfo")) {
            frmUpdateUserInfo d;
            d.SetUpForm(QStringLiteral("Please enter your details:"), QStringLiteral("clerk1"),
                        QStringLiteral("Clerk One"), QString(), true);
            faults = FaultsOfShown(d);
        } else if (window == QLatin1String("frmShowUsers")) {
            frmShowUsers d;
            d.SetUpForm();
            faults = FaultsOfShown(d);
        } else if (window == QLatin1String("frmOptions")) {
            frmOptions d;
            d.SetUpForm();
            faults = FaultsOfShown(d);
        } else if (window == QLatin1String("frmInputBox")) {
            frmInputBox d;
            d.SetUpForm(QStringLiteral("Please enter the name of the new folder:"), QStringLiteral("New Folder Name"),
                        QStringLiteral("Create New Folder"), modCommon::AnyTextRules(QStringLiteral("Name"), 22, false),
                        false, QString());
            faults = FaultsOfShown(d);
        } else if (window == QLatin1String("frmYesNo")) {
            frmYesNo d(nullptr, true);
            d.SetUpForm(QStringLiteral("Save it?"), QStringLiteral("Save Memo"), true);
            faults = FaultsOfShown(d);
        } else if (window == QLatin1String("frmSelectMoveToFolder")) {
            frmSelectMoveToFolder d;
            d.SetUpForm(true, kNewMemosFolder);
            faults = FaultsOfShown(d);
        } else if (window == QLatin1String("frmErrorMessage")) {
            frmErrorMessage d;
            d.SetUpForm(QStringLiteral("These did not receive it:"), {QStringLiteral("Alice Smith")});
            faults = FaultsOfShown(d);
        } else if (window == QLatin1String("frmStatus")) {
            frmStatus d;
            d.SetUpForm(QStringLiteral("Retrieving Memos - Please Wait..."), true);
            faults = FaultsOfShown(d);
        } else if (window == QLatin1String("frmMessage")) {
            frmMessage d;
            d.SetUpForm(QStringLiteral("The following error has occurred"));
            faults = FaultsOfShown(d);
        } else {
            // A row name without a branch fails the row instead of passing with no faults.
            QFAIL("no such window");
        }
        // The faults are joined into the failure message, so a failing row lists every control at
        // fault.
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(", ")));
    }
};

QTEST_MAIN(tst_Accessibility)
#include "tst_accessibility.moc"
