// The main window while it waits: reading a folder shows the status window for a moment and lets
// events run. Keys and clicks that reach the window meanwhile wait their turn or are refused: the
// folder highlighted, the folder listed and the folder acted on stay one and the same.
#include "MainWindowFixture.h"
#include "UiTestSupport.h"
#include "model/clsFolder.h"
#include "model/clsFolders.h"
#include "startup/StartupGlobals.h"
#include "ui/dialogs/modListView.h"
#include "ui/startup/clsProgramUserInterface.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using Memo = MainWindowFixture::Memo;

namespace {

const QStringList kOwnFolders = {QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma"),
                                 QStringLiteral("Delta")};

// Own folders, each holding one memo whose subject names it.
void FoldersWithAMemoEach(MainWindowFixture& f) {
    for (int i = 0; i < kOwnFolders.size(); ++i) {
        f.MakeOwnFolder(kOwnFolders[i], i + 1);
        f.WriteMemo(kOwnFolders[i], Dated(QStringLiteral("in ") + kOwnFolders[i], Day(i + 1)), i + 1);
    }
}

QString Highlighted(MainWindowFixture& f) {
    return f.Folders()->currentItem() ? f.Folders()->currentItem()->text() : QString();
}

// The window as the user meets it after start-up: the real screen, so reading a folder shows the
// status window for its minimum time.
struct RealScreen {
    RealScreen() {
        gbMainFormSetUp = true;
        modCommon::InstallProgramUserInterface();
    }
    ~RealScreen() { gbMainFormSetUp = false; }
};

} // namespace

class tst_mainwaits : public QObject {
    Q_OBJECT
private slots:
    // Two folder changes in quick succession: the second reaches the folder list while the first
    // folder is read.
    void quickFolderChanges_data() {
        QTest::addColumn<bool>("bKeys");
        QTest::newRow("two Down keys") << true;
        QTest::newRow("two clicks") << false;
    }
    void quickFolderChanges() {
        QFETCH(bool, bKeys);
        MainWindowFixture f;
        FoldersWithAMemoEach(f);
        f.SetUp();
        f.ChooseFolder(QStringLiteral("Alpha"));
        RealScreen screen;
        f.Folders()->setFocus();

        const auto change = [&](const QString& sTo) {
            if (bKeys)
                QTest::keyClick(f.Folders(), Qt::Key_Down);
            else
                f.ChooseFolder(sTo);
        };
        // Well within the status window's minimum time of the first change.
        QTimer::singleShot(150, [&] { change(QStringLiteral("Gamma")); });
        change(QStringLiteral("Beta"));
        QTest::qWait(600);

        const QString shown = Highlighted(f);
        QVERIFY2(shown == QStringLiteral("Beta") || shown == QStringLiteral("Gamma"), qPrintable(shown));
        QCOMPARE(gsCurrentFolder, shown);
        QCOMPARE(f.Subjects(), QStringList{QStringLiteral("in ") + shown});
        QCOMPARE(f.Button("cmdMoveFolderUp")->isEnabled(), true);
        // The command acts on the folder listed.
        f.ClickRow(0);
        f.Click("cmdDeleteMemo");
        const qint32 orderNo = static_cast<qint32>(kOwnFolders.indexOf(shown)) + 1;
        QVERIFY(f.FilesIn(QStringLiteral("KvNtO-%1-%2").arg(orderNo).arg(shown)).isEmpty());
        QCOMPARE(f.FilesIn(QStringLiteral("KvNtO-[Trash]")).size(), 1);
        QVERIFY(f.Subjects().isEmpty());
    }

    // The other copy has moved Omega up past Gamma. Choosing Omega finds it gone: the user is told
    // and the folders are listed again, while a key for the folder list arrives during the read.
    void toldOfAFolderMovedWhileKeysArrive() {
        MainWindowFixture f;
        f.MakeOwnFolder(QStringLiteral("Alpha2"), 1);
        f.WriteMemo(QStringLiteral("Alpha2"), Dated(QStringLiteral("in Alpha2"), Day(1)), 1);
        f.MakeOwnFolder(QStringLiteral("Gamma"), 2);
        f.MakeOwnFolder(QStringLiteral("Omega"), 3);
        f.WriteMemo(QStringLiteral("Omega"), Dated(QStringLiteral("in Omega"), Day(2)), 3);
        f.SetUp();
        f.ChooseFolder(QStringLiteral("Gamma"));
        const QString user = f.Model.Store.Root() + QStringLiteral("KvNtO-clerk1/");
        QVERIFY(QDir().rename(user + "KvNtO-3-Omega", user + "KvNtO-0-Omega"));
        QVERIFY(QDir().rename(user + "KvNtO-2-Gamma", user + "KvNtO-3-Gamma"));
        QVERIFY(QDir().rename(user + "KvNtO-0-Omega", user + "KvNtO-2-Omega"));

        RealScreen screen;
        ModalScript told({[](QDialog* d) { QTest::mouseClick(d->findChild<QPushButton*>("cmdOK"), Qt::LeftButton); }});
        f.Folders()->setFocus();
        QTimer::singleShot(150, [&] { QTest::keyClick(f.Folders(), Qt::Key_Up); });
        f.ChooseFolder(QStringLiteral("Omega"));
        QTRY_COMPARE(told.Done(), 1);
        QTest::qWait(600);

        QCOMPARE(f.FolderEntries().mid(5), (QStringList{"Alpha2", "Omega", "Gamma"}));
        const QString shown = Highlighted(f);
        QCOMPARE(gsCurrentFolder, shown);
        QCOMPARE(gobjFolder->Name(), shown);
        const QStringList expected =
            shown == QStringLiteral("Gamma") ? QStringList() : QStringList{QStringLiteral("in ") + shown};
        QCOMPARE(f.Subjects(), expected);
        const int row = f.Folders()->currentRow();
        QCOMPARE(f.Button("cmdMoveFolderUp")->isEnabled(), row > 5);
        QCOMPARE(f.Button("cmdMoveFolderDown")->isEnabled(), row < 7);
    }

    // What the desktop asks for while a folder is read (a notification's Open) comes after the read:
    // "[New Memos]" is then shown, highlighted and listed alike.
    void newMemosAskedForDuringARead() {
        MainWindowFixture f;
        FoldersWithAMemoEach(f);
        f.WriteMemo(kNewMemosFolder, Dated(QStringLiteral("fresh"), Day(9)));
        f.SetUp();
        RealScreen screen;
        QTimer::singleShot(150, [&] { f.Window->ShowNewMemos(); });
        f.ChooseFolder(QStringLiteral("Beta"));
        QCOMPARE(gsCurrentFolder, QStringLiteral("Beta"));
        QCOMPARE(Highlighted(f), QStringLiteral("Beta"));
        QTRY_COMPARE(gsCurrentFolder, kNewMemosFolder);
        QCOMPARE(Highlighted(f), kNewMemosFolder);
        QCOMPARE(f.Subjects(), QStringList{QStringLiteral("fresh")});
    }
};

QTEST_MAIN(tst_mainwaits)
#include "tst_mainwaits.moc"
