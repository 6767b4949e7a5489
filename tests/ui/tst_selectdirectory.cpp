/*
 * Tests the memo storage directory chooser form and the startup code that settles which directory
 * to use. Each test builds a tree under a QTemporaryDir and opens a FakeUserInterfaceScope. That
 * scope records the info messages and directory requests that would have been shown, and it hands
 * out queued directory answers. The test drives the form through its text box, buttons, key
 * presses or direct slot calls, then checks msDirectorySelected, the text box, the tree and the
 * recorded messages. In data rows, "@" stands for the temporary path, which is only known at run
 * time; a local lambda substitutes it before any comparison.
 */
#include "UiTestSupport.h"
#include "startup/Settings.h"
#include "startup/clsApp.h"
#include "support/TestSupport.h"
#include "ui/startup/frmSelectDirectory.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

namespace {
// Registry entry that holds the memo storage directory; the tests seed it with SetRegistryEntry
// and read it back with GetRegistryEntry.
const QString kRegKey = QStringLiteral("Memo Storage Directory");

// The three prompts are compared whole against DirectoryRequests, so their wording must match the
// application's text character for character.
const QString kCommandLineMessage = QStringLiteral(
    "The directory/folder specified in the command line cannot be accessed currently and so will not be used - "
    "Please enter the common directory/folder where all users are to store their memos - This directory/folder "
    "needs to be accessible to all users of your group:");
const QString kRegistryMessage = QStringLiteral(
    "The directory/folder for storing all users' memos cannot be accessed currently - Either the computer with this "
    "directory/folder is down, the file path to the directory/folder has been changed, or the directory/folder has "
    "been moved to another location - If the computer is down, press CANCEL and wait until the computer is back up "
    "- Otherwise, enter the new directory/folder location:");
const QString kFirstMessage = QStringLiteral("Please enter the common directory/folder where all users are to store "
                                             "their memos - This directory/folder needs to be accessible to all "
                                             "users of your group:");

// Every test reads and writes the path through this box, found by its object name rather than by
// layout position.
QLineEdit* Text(QWidget* w) {
    return Child<QLineEdit>(w, QStringLiteral("txtSelectedDirectory"));
}
} // namespace

class tst_SelectDirectory : public QObject {
    Q_OBJECT
private slots:
    // Each row gives a path below the temporary directory and the start of the info message OK
    // must show. "foreign" holds a Documents sub-directory the form does not accept as its own.
    // "store" holds a sub-directory the form does accept, so entering that sub-directory instead
    // of store itself is refused.
    void okChecksTheDirectory_data() {
        QTest::addColumn<QString>("relative"); // below the temporary directory; "-" for an empty box
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << "-" << QStringLiteral("Please enter a directory/folder");
        QTest::newRow("missing") << "missing"
                                 << QStringLiteral("The directory/folder entered does not exist - please enter "
                                                   "another directory/folder");
        QTest::newRow("foreign sub-directories")
            << "foreign"
            << QStringLiteral("The directory/folder entered cannot be used for Kelvanote as there are "
                              "sub-directories/folders in this directory/folder which were not created "
                              "by Kelvanote");
        QTest::newRow("inside a store") << "store/KvNtO-clerk1"
                                        << QStringLiteral("You have entered a sub-directory/folder within the common "
                                                          "directory/folder and not the common directory/folder "
                                                          "itself - Please try again");
    }
    // After a refused OK the window stays open and nothing is selected. Focus also goes back to
    // the text box with all of its text selected, ready to be typed over.
    void okChecksTheDirectory() {
        QFETCH(QString, relative);
        QFETCH(QString, message);
        QTemporaryDir dir;
        // mkpath builds every missing level, so foreign/ and store/<sub>/ exist afterwards; a
        // false result means the tree could not be made and the row would test nothing.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("foreign/Documents")));
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("store/KvNtO-clerk1/[New Memos]")));
        FakeUserInterfaceScope ui;
        frmSelectDirectory window;
        window.SetUpForm(QStringLiteral("Choose"), QString());
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // "-" in the row maps to an empty box. Any other value becomes an absolute path below the
        // temporary directory.
        Text(&window)->setText(relative == QLatin1String("-") ? QString() : dir.path() + '/' + relative);
        Child<QPushButton>(&window, QStringLiteral("cmdOK"))->click();
        QCOMPARE(ui->InfoMessages.size(), 1);
        // Only the start of the message is checked, and the full text is printed when the check
        // fails.
        QVERIFY2(ui->InfoMessages[0].startsWith(message), qPrintable(ui->InfoMessages[0]));
        QVERIFY(window.isVisible());
        QVERIFY(window.msDirectorySelected.isEmpty());
        QCOMPARE(QApplication::focusWidget(), Text(&window));
        // Selected text equal to the whole text means every character is selected.
        QCOMPARE(Text(&window)->selectedText(), Text(&window)->text());
    }

    // A directory whose only sub-directory is one the form accepts is taken as a store. Both
    // spellings, with and without the trailing slash, settle on exactly one trailing slash:
    // "@/store" and "@/store/" both give "@/store/".
    void okAcceptsAnEmptyDirectoryOrAStore() {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("store/KvNtO-clerk1")));
        FakeUserInterfaceScope ui;
        for (const QString& path : {dir.path() + QStringLiteral("/store"), dir.path() + QStringLiteral("/store/")}) {
            frmSelectDirectory window;
            window.SetUpForm(QStringLiteral("Choose"), QString());
            window.show();
            Text(&window)->setText(path);
            // Enter reaches the window wherever the focus is.
            window.findChild<QTreeView*>(QStringLiteral("dirDirectory"))->setFocus();
            PressKey(&window, Qt::Key_Return);
            QCOMPARE(window.result(), int(QDialog::Accepted));
            QCOMPARE(window.msDirectorySelected, dir.path() + QStringLiteral("/store/"));
        }
        // Checked after both passes: neither spelling produced any message.
        QVERIFY(ui->InfoMessages.isEmpty());
    }

    // An empty "selected" means the path is refused with "message". An empty "message" means no
    // message at all. HOME is pointed at @/share for these rows, so "~" expands there.
    void pastedPathsAreCleaned_data() {
        QTest::addColumn<QString>("pasted"); // "@" stands for the temporary directory; "~" is @/share here
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("message");
        QTest::newRow("trailing line break and blanks") << "@/share\n  "
                                                        << "@/share/" << QString();
        QTest::newRow("leading blanks") << "  @/share/"
                                        << "@/share/" << QString();
        QTest::newRow("home directory") << "~"
                                        << "@/share/" << QString();
        QTest::newRow("home directory with a slash and a line break") << "~/\n"
                                                                      << "@/share/" << QString();
        // The ".." and the doubled slash are folded away, so "@/share/../share//" ends up as
        // "@/share/".
        QTest::newRow("dot-dot and doubled slashes") << "@/share/../share//"
                                                     << "@/share/" << QString();
        // notes.txt is created as a plain file by the test, so it exists but is not a directory.
        QTest::newRow("a file") << "@/notes.txt"
                                << ""
                                << "The path entered names a file, not a directory/folder - please enter another "
                                   "directory/folder";
        // "~/gone\n" loses its line break and expands to @/share/gone, which is never created.
        QTest::newRow("missing below home") << "~/gone\n"
                                            << ""
                                            << "The directory/folder entered does not exist - please enter another "
                                               "directory/folder";
    }
    void pastedPathsAreCleaned() {
        QFETCH(QString, pasted);
        QFETCH(QString, selected);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("share")));
        QFile file(dir.path() + QStringLiteral("/notes.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // HOME is saved and then redirected so that "~" resolves inside the temporary tree. It is
        // restored before the QCOMPAREs, because a failing QCOMPARE returns from the test at once.
        const QByteArray home = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(dir.path() + QStringLiteral("/share")));
        // The lambda takes its argument by value, so replace() rewrites a copy; every "@" in the
        // row becomes the temporary path.
        auto at = [&](QString s) { return s.replace('@', dir.path()); };
        FakeUserInterfaceScope ui;
        frmSelectDirectory window;
        window.SetUpForm(QStringLiteral("Choose"), QString());
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // With an empty proposal the box starts out holding "/" (see
        // setUpShowsTheRootOrTheProposal). Clearing it first makes the pasted text the box's whole
        // content.
        Text(&window)->clear();
        Paste(Text(&window), at(pasted));
        PressKey(&window, Qt::Key_Return);
        qputenv("HOME", home);
        QCOMPARE(window.msDirectorySelected, at(selected));
        // A row with no message expects an empty list; otherwise exactly that one message.
        QCOMPARE(ui->InfoMessages, message.isEmpty() ? QStringList() : QStringList{message});
    }

    // A relative entry is resolved against the current directory when OK is handled. The slot is
    // called directly, without showing the window. The current directory is put back before
    // comparing so that later tests are not affected.
    void relativePathBecomesAbsolute() {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("share")));
        const QString before = QDir::currentPath();
        QDir::setCurrent(dir.path());
        FakeUserInterfaceScope ui;
        frmSelectDirectory window;
        window.SetUpForm(QStringLiteral("Choose"), QString());
        Text(&window)->setText(QStringLiteral("share"));
        window.cmdOK_Click();
        QDir::setCurrent(before);
        QCOMPARE(window.msDirectorySelected, dir.path() + QStringLiteral("/share/"));
    }

    // With no proposal the box shows "/". A proposal is shown as given and fully selected. The
    // caption given to SetUpForm becomes the message label, not the window title.
    void setUpShowsTheRootOrTheProposal() {
        FakeUserInterfaceScope ui;
        frmSelectDirectory window;
        window.SetUpForm(QStringLiteral("Please enter the common directory"), QString());
        QCOMPARE(window.windowTitle(), QStringLiteral("Kelvanote - Select Memo Storage Directory/Folder"));
        QCOMPARE(Child<QLabel>(&window, QStringLiteral("lblMessage"))->text(),
                 QStringLiteral("Please enter the common directory"));
        QCOMPARE(Text(&window)->text(), QStringLiteral("/"));
        frmSelectDirectory proposed;
        proposed.SetUpForm(QStringLiteral("m"), QStringLiteral("/srv/memos/"));
        QCOMPARE(Text(&proposed)->text(), QStringLiteral("/srv/memos/"));
        QCOMPARE(Text(&proposed)->selectedText(), QStringLiteral("/srv/memos/"));
    }

    // Moving the tree's current index copies that directory's path into the box, without a
    // trailing slash.
    void treeFillsTheTextBox() {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("share")));
        FakeUserInterfaceScope ui;
        frmSelectDirectory window;
        window.SetUpForm(QStringLiteral("m"), QString());
        auto* tree = Child<QTreeView>(&window, QStringLiteral("dirDirectory"));
        auto* model = qobject_cast<QFileSystemModel*>(tree->model());
        tree->setCurrentIndex(model->index(dir.path() + QStringLiteral("/share")));
        QCOMPARE(Text(&window)->text(), dir.path() + QStringLiteral("/share"));
    }

    // When the proposal exists, the tree opens on it. When part of it is missing, the tree opens
    // on the deepest level that exists: "a/gone/deeper/" stops at "a". "a/b/c" exists but is never
    // proposed.
    void theTreeOpensAtTheProposal_data() {
        QTest::addColumn<QString>("proposal");
        QTest::addColumn<QString>("treeAt");
        QTest::newRow("a directory") << "a/b/"
                                     << "a/b";
        QTest::newRow("a directory gone") << "a/gone/deeper/"
                                          << "a";
    }
    void theTreeOpensAtTheProposal() {
        QFETCH(QString, proposal);
        QFETCH(QString, treeAt);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("a/b/c")));
        FakeUserInterfaceScope ui;
        frmSelectDirectory window;
        window.SetUpForm(QStringLiteral("m"), dir.path() + '/' + proposal);
        auto* tree = Child<QTreeView>(&window, QStringLiteral("dirDirectory"));
        auto* model = qobject_cast<QFileSystemModel*>(tree->model());
        QCOMPARE(model->filePath(tree->currentIndex()), dir.path() + '/' + treeAt);
        // The place box starts at the home directory when the temporary tree lies below home, and
        // at "/" otherwise.
        QCOMPARE(Child<QComboBox>(&window, QStringLiteral("drvDrive"))->currentData().toString(),
                 dir.path().startsWith(QDir::homePath() + '/') ? QDir::homePath() : QStringLiteral("/"));
        // The proposal itself stays in the box, as the caller gave it.
        QCOMPARE(Text(&window)->text(), dir.path() + '/' + proposal);
    }

    // The proposal lies among many directories: the tree, filling while the window shows, keeps it in
    // sight.
    void theProposalIsScrolledIntoView() {
        // Names are zero-padded to three digits (d000 to d299), so alphabetical order matches
        // numeric order and d250 lies far below the first screenful.
        QTemporaryDir dir;
        for (int i = 0; i < 300; ++i)
            QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("d%1").arg(i, 3, 10, QLatin1Char('0'))));
        FakeUserInterfaceScope ui;
        frmSelectDirectory window;
        window.SetUpForm(QStringLiteral("m"), dir.path() + QStringLiteral("/d250/"));
        window.show();
        // Exposure is enough here: the test inspects scrolling and needs no keyboard focus.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* tree = Child<QTreeView>(&window, QStringLiteral("dirDirectory"));
        auto* model = qobject_cast<QFileSystemModel*>(tree->model());
        QCOMPARE(model->filePath(tree->currentIndex()), dir.path() + QStringLiteral("/d250"));
        // Every row above it has arrived, and it is still in sight.
        QTRY_VERIFY(model->rowCount(model->index(dir.path())) == 300);
        QTest::qWait(500);
        // If the check fails, the row's top coordinate is printed to show how far out of view it
        // lies.
        QVERIFY2(tree->viewport()->rect().contains(tree->visualRect(tree->currentIndex())),
                 qPrintable(QStringLiteral("row at %1").arg(tree->visualRect(tree->currentIndex()).top())));
    }

    // The first place is always "/", and Places() includes home. Two places are added: the
    // temporary directory, and an entry labelled "/gone" whose data names a path that does not
    // exist. Choosing the missing one shows a message, returns the box to the previous place and
    // leaves the text box unchanged.
    void placeThatCannotBeListedGoesBack() {
        QTemporaryDir dir;
        FakeUserInterfaceScope ui;
        frmSelectDirectory window;
        window.SetUpForm(QStringLiteral("m"), QString());
        auto* places = Child<QComboBox>(&window, QStringLiteral("drvDrive"));
        QCOMPARE(places->itemData(0).toString(), QStringLiteral("/"));
        QVERIFY(frmSelectDirectory::Places().contains(QDir::homePath()));
        places->addItem(dir.path(), dir.path());
        places->addItem(QStringLiteral("/gone"), dir.path() + QStringLiteral("/gone"));
        places->setCurrentIndex(places->count() - 2);
        // The change slot is called by hand because setCurrentIndex alone is not relied on to
        // trigger it in this test.
        window.drvDrive_Change();
        QCOMPARE(Text(&window)->text(), dir.path());
        places->setCurrentIndex(places->count() - 1);
        window.drvDrive_Change();
        QCOMPARE(ui->InfoMessages,
                 QStringList{QStringLiteral("There are no directories available from this directory/folder - "
                                            "If could be because no disk or CD is in the drive")});
        QCOMPARE(places->currentData().toString(), dir.path());
        QCOMPARE(Text(&window)->text(), dir.path());
    }

    // Cancel, Escape and the close box are each tried after typing "/". None of them may leave a
    // directory selected, even though "/" would otherwise be a valid entry.
    void cancelEscapeAndCloseChooseNothing() {
        FakeUserInterfaceScope ui;
        for (int way = 0; way < 3; ++way) {
            // The driver receives the dialog once exec() has opened it modally, and ends the
            // dialog in the way selected by the loop counter.
            ModalDriver driver([way](QDialog* d) {
                Text(d)->setText(QStringLiteral("/"));
                if (way == 0)
                    Child<QPushButton>(d, QStringLiteral("cmdCancel"))->click();
                else if (way == 1)
                    PressKey(d, Qt::Key_Escape);
                else
                    d->close();
            });
            frmSelectDirectory window;
            window.SetUpForm(QStringLiteral("m"), QString());
            window.exec();
            QVERIFY(!driver.Fired());
            QVERIFY(window.msDirectorySelected.isEmpty());
        }
    }

    // Where the memo storage directory comes from.
    void memoStorageDirectory_data() {
        // Columns: the command-line argument; the registry value beforehand; the queued answer to
        // a directory prompt (empty cancels); the expected return value; the prompt and proposal
        // that were asked; the settled directory; the registry value afterwards.
        QTest::addColumn<QString>("commandLine"); // "@" stands for the temporary directory
        QTest::addColumn<QString>("registry");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<QString>("directory");
        QTest::addColumn<QString>("registryAfter");
        QTest::newRow("command line without slash") << "@/store"
                                                    << ""
                                                    << "" << true << QStringList{} << "@/store/"
                                                    << "@/store/";
        // A missing command-line directory is proposed with a slash added ("@/gone" becomes
        // "@/gone/"). Cancelling leaves the existing registry value untouched.
        QTest::newRow("command line missing, cancelled")
            << "@/gone"
            << "@/store/"
            << "" << false << QStringList{kCommandLineMessage, "@/gone/"} << ""
            << "@/store/";
        QTest::newRow("command line missing, chosen")
            << "@/gone"
            << ""
            << "@/other/" << true << QStringList{kCommandLineMessage, "@/gone/"} << "@/other/"
            << "@/other/";
        QTest::newRow("registry used as it is") << ""
                                                << "@/store/"
                                                << "" << true << QStringList{} << "@/store/"
                                                << "@/store/";
        QTest::newRow("registry gets its slash") << ""
                                                 << "@/store"
                                                 << "" << true << QStringList{} << "@/store/"
                                                 << "@/store/";
        // When the registry directory is unreachable and the prompt is cancelled, the registry
        // keeps its old value exactly as it was, still without the slash.
        QTest::newRow("registry unreachable, cancelled")
            << ""
            << "@/gone"
            << "" << false << QStringList{kRegistryMessage, "@/gone/"} << ""
            << "@/gone";
        QTest::newRow("registry unreachable, chosen")
            << ""
            << "@/gone/"
            << "@/other/" << true << QStringList{kRegistryMessage, "@/gone/"} << "@/other/"
            << "@/other/";
        // On a first start there is nothing to propose, so the proposal recorded is empty.
        QTest::newRow("first start") << ""
                                     << ""
                                     << "@/other/" << true << QStringList{kFirstMessage, ""} << "@/other/"
                                     << "@/other/";
        QTest::newRow("first start, cancelled") << ""
                                                << ""
                                                << "" << false << QStringList{kFirstMessage, ""} << ""
                                                << "";
    }
    void memoStorageDirectory() {
        QFETCH(QString, commandLine);
        QFETCH(QString, registry);
        QFETCH(QString, answer);
        QFETCH(bool, result);
        QFETCH(QStringList, asked);
        QFETCH(QString, directory);
        QFETCH(QString, registryAfter);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("store")));
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("other")));
        auto at = [&](QString s) { return s.replace('@', dir.path()); };
        FakeUserInterfaceScope screen;
        (*screen).DirectoryAnswers.enqueue(at(answer));
        modCommon::SetRegistryEntry(kRegKey, at(registry));
        const ProcessStateScope state;
        clsApp app;
        // GetMemoStorageDirectory only settles the directory; the registry check right after
        // confirms it writes nothing yet.
        QCOMPARE(app.GetMemoStorageDirectory(at(commandLine)), result);
        // Nothing is remembered before the accounts have been read from the directory.
        QCOMPARE(modCommon::GetRegistryEntry(kRegKey), at(registry));
        // The registry is written only through RememberMemoStorageDirectory, and only called when
        // the directory was settled, which is how the cancelled rows keep their old value.
        if (result)
            app.RememberMemoStorageDirectory();
        QStringList expected;
        for (const QString& s : asked)
            expected << at(s);
        QCOMPARE((*screen).DirectoryRequests, expected);
        QCOMPARE(app.MemoStorageDirectory(), at(directory));
        QCOMPARE(modCommon::GetRegistryEntry(kRegKey), at(registryAfter));
    }

    // A relative command-line path is made absolute against the current directory and given a
    // trailing slash, both in the application and in the registry. The current directory is
    // restored before the checks run.
    void relativeCommandLineIsStoredAbsolute() {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("store")));
        const QString before = QDir::currentPath();
        QDir::setCurrent(dir.path());
        FakeUserInterfaceScope ui;
        modCommon::SetRegistryEntry(kRegKey, QString());
        clsApp app;
        const bool settled = app.GetMemoStorageDirectory(QStringLiteral("store"));
        app.RememberMemoStorageDirectory();
        QDir::setCurrent(before);
        QVERIFY(settled);
        QCOMPARE(app.MemoStorageDirectory(), dir.path() + QStringLiteral("/store/"));
        QCOMPARE(modCommon::GetRegistryEntry(kRegKey), dir.path() + QStringLiteral("/store/"));
    }
};

QTEST_MAIN(tst_SelectDirectory)
#include "tst_selectdirectory.moc"
