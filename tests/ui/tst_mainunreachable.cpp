// The main window while the share of the memo storage directory is gone: every command says so, changes
// nothing, and the program carries on; once the share is back the commands work again.
#include "MainWindowFixture.h"
#include "UiTestSupport.h"

#include "model/ModelGlobals.h"
#include "model/clsFolders.h"
#include "model/clsMemo.h"
#include "model/clsMemos.h"
#include "store/FilePublish.h"
#include "support/TestSupport.h"
#include "ui/dialogs/modScriptedAnswers.h"
#include "ui/find/frmFind.h"
#include "ui/memo/modMemoWindows.h"
#include "ui/startup/modStartUp.h"

#include <QDialog>
#include <QDirIterator>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <functional>

namespace {
using Command = std::function<void(MainWindowFixture&)>;

// Every entry under the store root with its size: what a command may have changed.
QStringList StoreContents(const MainWindowFixture& f) {
    const QString root = f.Model.Store.Root();
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry = it.nextFileInfo();
        entries << entry.filePath().mid(root.size()) + ' ' + QString::number(entry.isDir() ? 0 : entry.size());
    }
    entries.sort();
    return entries;
}

// "[Read Memos]" with two memos shown, the first selected, and an own folder "Projects" with one.
void ReadMemosShown(MainWindowFixture& f) {
    f.MakeOwnFolder(QStringLiteral("Projects"), 1);
    f.MakeOwnFolder(QStringLiteral("Plans"), 2);
    f.WriteMemo(QStringLiteral("Projects"), Dated(QStringLiteral("P1"), Day(1)), 1);
    for (int i : {1, 2})
        f.WriteMemo(kReadMemosFolder, Dated(QStringLiteral("R%1").arg(i), Day(i)));
    f.SetUp();
    f.ChooseFolder(kReadMemosFolder);
    f.ClickRow(0);
}

void PlayCalls(const std::function<void(modPublish::SystemCalls&)>& play) {
    modPublish::ResetCalls();
    modPublish::Calls().PauseBeforeRetry = [] {};
    play(modPublish::Calls());
}

struct CallsReset {
    ~CallsReset() { modPublish::ResetCalls(); }
};
} // namespace

class tst_mainunreachable : public QObject {
    Q_OBJECT
private slots:
    void init() { InstallThrowingPresenter(); }

    // Each command through real input while the share is gone.
    void aCommandMeetsTheShareGone_data() {
        QTest::addColumn<Command>("command");
        QTest::newRow("choose a folder") << Command([](MainWindowFixture& f) { f.ChooseFolder("Projects"); });
        QTest::newRow("create a folder") << Command([](MainWindowFixture& f) {
            modScriptedAnswers::QueueInputBox(QStringLiteral("Ideas"));
            f.Click("cmdCreateNewFolder");
        });
        QTest::newRow("delete memo button") << Command([](MainWindowFixture& f) { f.Click("cmdDeleteMemo"); });
        QTest::newRow("delete key") << Command([](MainWindowFixture& f) { f.KeyRelease(Qt::Key_Delete); });
        QTest::newRow("move memo") << Command([](MainWindowFixture& f) {
            modScriptedAnswers::QueueMoveToFolder(QStringLiteral("Projects"));
            f.Click("cmdMoveMemo");
        });
        QTest::newRow("open memo") << Command([](MainWindowFixture& f) { f.Click("cmdOpenMemo"); });
        QTest::newRow("double click") << Command([](MainWindowFixture& f) {
            QTreeWidgetItem* row = f.Memos()->topLevelItem(0);
            QTest::mouseDClick(f.Memos()->viewport(), Qt::LeftButton, Qt::NoModifier,
                               f.Memos()->visualItemRect(row).center());
        });
        QTest::newRow("reply") << Command([](MainWindowFixture& f) { f.Click("cmdReplyToSender"); });
        QTest::newRow("forward") << Command([](MainWindowFixture& f) { f.Click("cmdForwardMemo"); });
        QTest::newRow("print") << Command([](MainWindowFixture& f) { f.Click("cmdPrintMemo"); });
    }
    void aCommandMeetsTheShareGone() {
        QFETCH(Command, command);
        MainWindowFixture f;
        ReadMemosShown(f);
        // Content not read yet, as after a while idle.
        for (int i = 1; i <= gobjMemos->Count(); ++i) {
            gobjMemos->Item(i)->SetContent(QString());
            gobjMemos->Item(i)->SetNeedDecode(true);
        }
        const QStringList before = StoreContents(f);
        f.Model.Ui->InfoMessages.clear();
        FatalError fatal;
        {
            const ShareGoneScope gone(f.Model.Store);
            fatal = CatchFatal([&] { command(f); });
        }
        QCOMPARE(fatal.Number, -1);
        QVERIFY(f.Window->isVisible());
        QCOMPARE(f.Model.Ui->InfoMessages.filter("cannot be reached").size(), 1);
        QCOMPARE(StoreContents(f), before);
        QCOMPARE(gsCurrentFolder, kReadMemosFolder);
        QCOMPARE(f.Folders()->currentItem()->text(), kReadMemosFolder);
        QCOMPARE(f.Subjects(), (QStringList{"R1", "R2"}));
        QCOMPARE(gobjFolders->Count(), f.Folders()->count());

        // Back again: the folder reads whole and the memo goes to the trash.
        f.ChooseFolder("Projects");
        QCOMPARE(f.Subjects(), QStringList{"P1"});
        f.ChooseFolder(kReadMemosFolder);
        f.ClickRow(0);
        f.Click("cmdDeleteMemo");
        QCOMPARE(f.Subjects(), QStringList{"R2"});
        QCOMPARE(f.FilesIn("KvNtO-[Trash]").size(), 1);
    }

    // The folder commands while the share is gone; the store and the folder list stay as they were.
    void aFolderCommandMeetsTheShareGone_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("asksName");
        QTest::newRow("rename") << "cmdRenameFolder" << true;
        QTest::newRow("delete") << "cmdDeleteFolder" << false;
        QTest::newRow("move up") << "cmdMoveFolderUp" << false;
        QTest::newRow("move down") << "cmdMoveFolderDown" << false;
    }
    void aFolderCommandMeetsTheShareGone() {
        QFETCH(QString, button);
        QFETCH(bool, asksName);
        MainWindowFixture f;
        ReadMemosShown(f);
        f.MakeOwnFolder(QStringLiteral("Zeta"), 3);
        f.Restart();
        f.ChooseFolder("Plans");
        const QStringList folders = f.FolderEntries();
        const QStringList before = StoreContents(f);
        f.Model.Ui->InfoMessages.clear();
        FatalError fatal;
        {
            const ShareGoneScope gone(f.Model.Store);
            if (asksName)
                modScriptedAnswers::QueueInputBox(QStringLiteral("Ideas"));
            fatal = CatchFatal([&] { f.Click(button); });
        }
        QCOMPARE(fatal.Number, -1);
        QCOMPARE(f.Model.Ui->InfoMessages.filter("cannot be reached").size(), 1);
        QCOMPARE(StoreContents(f), before);
        QCOMPARE(f.FolderEntries(), folders);
        QCOMPARE(gsCurrentFolder, QStringLiteral("Plans"));
        QCOMPARE(f.Folders()->currentItem()->text(), QStringLiteral("Plans"));

        f.Click("cmdMoveFolderUp");
        QCOMPARE(f.FolderEntries().mid(5), (QStringList{"Plans", "Projects", "Zeta"}));
        f.Restart();
        QCOMPARE(f.FolderEntries().mid(5), (QStringList{"Plans", "Projects", "Zeta"}));
    }

    // The share goes while a folder is read: nothing of it is listed as if whole, the folder shown stays,
    // and the next click reads it all.
    void theShareLostDuringAFolderRead() {
        MainWindowFixture f;
        for (int i = 1; i <= 4; ++i)
            f.WriteMemo(kReadMemosFolder, Dated(QStringLiteral("R%1").arg(i), Day(i)));
        f.SetUp();
        const CallsReset reset;
        static int opened;
        opened = 0;
        PlayCalls([](modPublish::SystemCalls& calls) {
            calls.OpenToRead = [](int d, const char* n, int& fd) {
                if (++opened > 2)
                    return int(EIO);
                fd = ::openat(d, n, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
                return fd < 0 ? errno : 0;
            };
        });
        f.Model.Ui->InfoMessages.clear();
        const FatalError fatal = CatchFatal([&] { f.ChooseFolder(kReadMemosFolder); });
        QCOMPARE(fatal.Number, -1);
        QCOMPARE(f.Model.Ui->InfoMessages.filter("cannot be reached").size(), 1);
        QCOMPARE(gsCurrentFolder, kNewMemosFolder);
        QCOMPARE(f.Folders()->currentItem()->text(), kNewMemosFolder);
        QVERIFY(f.Subjects().isEmpty());
        const QStringList pointer = f.Model.Ui->Log.filter(QRegularExpression("^(hourglass|default)$"));
        QVERIFY(!pointer.isEmpty() && pointer.last() == QStringLiteral("default"));
        QCOMPARE(f.Model.Ui->Log.count("close status"), f.Model.Ui->Log.filter("status: ").size());

        modPublish::ResetCalls();
        f.ChooseFolder(kReadMemosFolder);
        QCOMPARE(f.Subjects(), (QStringList{"R1", "R2", "R3", "R4"}));
    }

    // The share goes between the two renames that exchange two folders' places: the first is taken back,
    // and the folders keep their places and numbers.
    void theShareLostBetweenTheTwoRenamesOfAMove() {
        MainWindowFixture f;
        f.MakeOwnFolder(QStringLiteral("A"), 1);
        f.MakeOwnFolder(QStringLiteral("B"), 2);
        f.SetUp();
        f.ChooseFolder("B");
        const QStringList before = StoreContents(f);
        const CallsReset reset;
        static int renames;
        renames = 0;
        PlayCalls([](modPublish::SystemCalls& calls) {
            const auto rename = [](int f, const char* a, int t, const char* b) {
                if (++renames == 2)
                    return int(ENOTCONN);
                return ::renameat2(f, a, t, b, RENAME_NOREPLACE) == 0 ? 0 : errno;
            };
            calls.Rename = rename;
            calls.RenameNoReplace = rename;
        });
        f.Model.Ui->InfoMessages.clear();
        const FatalError fatal = CatchFatal([&] { f.Click("cmdMoveFolderUp"); });
        QCOMPARE(fatal.Number, -1);
        QCOMPARE(f.Model.Ui->InfoMessages.filter("cannot be reached").size(), 1);
        QCOMPARE(StoreContents(f), before);
        QCOMPARE(f.FolderEntries().mid(5), (QStringList{"A", "B"}));

        modPublish::ResetCalls();
        f.Click("cmdMoveFolderUp");
        QCOMPARE(f.FolderEntries().mid(5), (QStringList{"B", "A"}));
        f.Restart();
        QCOMPARE(f.FolderEntries().mid(5), (QStringList{"B", "A"}));
    }
    // The search meets the share gone: it stops with the notice and the window stays.
    void theSearchMeetsTheShareGone() {
        MainWindowFixture f;
        f.WriteMemo(kReadMemosFolder, Dated(QStringLiteral("Budget"), Day(1)));
        f.SetUp();
        QTest::keyClick(f.Window.get(), Qt::Key_F, Qt::ControlModifier);
        auto* find = f.Window->findChild<frmFind*>(QStringLiteral("frmFind"));
        QVERIFY(find && find->isVisible());
        auto* words = Child<QLineEdit>(find, "txtWords");
        f.Model.Ui->InfoMessages.clear();
        {
            const ShareGoneScope gone(f.Model.Store);
            const FatalError fatal = CatchFatal([&] {
                QTest::keyClicks(words, QStringLiteral("budget"));
                QTRY_VERIFY(!find->Searching());
            });
            QCOMPARE(fatal.Number, -1);
        }
        QCOMPARE(f.Model.Ui->InfoMessages.filter("cannot be reached").size(), 1);
        QCOMPARE(Child<QTreeWidget>(find, "lvResults")->topLevelItemCount(), 0);

        QTest::keyClick(words, Qt::Key_Backspace);
        QTest::keyClick(words, Qt::Key_T);
        QTRY_VERIFY(!find->Searching());
        QCOMPARE(Child<QTreeWidget>(find, "lvResults")->topLevelItemCount(), 1);
    }

    // A window that a command opened, whose button's handler reaches the store with no catch of its own:
    // the program's application object tells the user, and the window and the command go on.
    void aWindowTheCommandOpenedMeetsTheShareGone() {
        MainWindowFixture f;
        ReadMemosShown(f);
        QDialog dialog(f.Window.get());
        auto* refresh = new QPushButton(QStringLiteral("Refresh"), &dialog);
        connect(refresh, &QPushButton::clicked, &dialog,
                [] { gobjFolders->Item(QStringLiteral("Projects"))->RefreshMemos(); });
        f.Model.Ui->InfoMessages.clear();
        bool stillShown = false;
        QTimer::singleShot(0, &dialog, [&] {
            QTest::mouseClick(refresh, Qt::LeftButton);
            stillShown = dialog.isVisible();
            dialog.reject();
        });
        bool completed = false;
        {
            const ShareGoneScope gone(f.Model.Store);
            const FatalError fatal =
                CatchFatal([&] { completed = modMemoWindows::RunReachingStore([&] { dialog.exec(); }); });
            QCOMPARE(fatal.Number, -1);
        }
        QVERIFY(completed);
        QVERIFY(stillShown);
        QCOMPARE(f.Model.Ui->InfoMessages.filter("cannot be reached").size(), 1);
    }

    // Another machine holds the folder open while it is renamed: the user is told so, the folder keeps
    // its name, and the program goes on.
    void renamingAFolderHeldOpenElsewhere() {
        MainWindowFixture f;
        f.MakeOwnFolder(QStringLiteral("Projects"), 1);
        f.SetUp();
        f.ChooseFolder("Projects");
        const CallsReset reset;
        PlayCalls([](modPublish::SystemCalls& calls) {
            calls.RenameNoReplace = [](int, const char*, int, const char*) { return int(EBUSY); };
        });
        f.Model.Ui->InfoMessages.clear();
        modScriptedAnswers::QueueInputBox(QStringLiteral("Plans"));
        const FatalError fatal = CatchFatal([&] { f.Click("cmdRenameFolder"); });
        QCOMPARE(fatal.Number, -1);
        QCOMPARE(f.Model.Ui->InfoMessages.filter("in use on another machine").size(), 1);
        QCOMPARE(f.FolderEntries().mid(5), QStringList{"Projects"});
        QVERIFY(f.Model.Store.Exists(QStringLiteral("KvNtO-clerk1/KvNtO-1-Projects")));
    }
};

// The program's own application object, which catches what a window's handler lets through.
int main(int argc, char* argv[]) {
    modStartUp::clsApplication app(argc, argv);
    QApplication::setAttribute(Qt::AA_Use96Dpi, true);
    tst_mainunreachable test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_mainunreachable.moc"
