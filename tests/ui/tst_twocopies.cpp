// Two copies of the program signed in as one user on one store, as on a desk and a laptop. This
// process is the first copy; the second is this test program started again with "--second-copy",
// with a main window and state of its own, acting through real input on the same store. Whatever the
// second copy did first, the first copy tells its user, lists the folder as it is now, and carries on.
#include "MainWindowFixture.h"
#include "UiTestSupport.h"
#include "model/clsFolder.h"
#include "model/clsUser.h"
#include "model/clsUsers.h"
#include "startup/Settings.h"
#include "startup/StartupGlobals.h"
#include "store/StoreContext.h"
#include "ui/dialogs/modListView.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <cstring>

using Memo = MainWindowFixture::Memo;

namespace {

const QString kProjects = QStringLiteral("Projects");

int RowOf(MainWindowFixture& f, const QString& sSubject) {
    return f.Subjects().indexOf(sSubject);
}

void ClickSubject(MainWindowFixture& f, const QString& sSubject) {
    const int row = RowOf(f, sSubject);
    QVERIFY2(row >= 0, qPrintable(sSubject));
    f.ClickRow(row);
}

// What the second copy does: "delete" or "open" a memo of a folder, or "rename", "up" (move one
// place up) or "remove" (delete, empty) a folder.
int RunSecondCopy(const QString& sRoot, const QString& sAction, const QString& sFolder, const QString& sArgument) {
    MainWindowFixture f;
    modStoreContext::SetMemoStorageDirectory(sRoot);
    gobjUsers = std::make_unique<clsUsers>();
    gobjUsers->GetUsers();
    gobjUser = gobjUsers->Item(gsUserID);
    f.SetUp();
    f.ChooseFolder(sFolder);
    if (sAction == QLatin1String("up")) {
        f.Click("cmdMoveFolderUp");
        return f.Model.Ui->InfoMessages.isEmpty() ? 0 : 5;
    }
    if (sAction == QLatin1String("remove")) {
        f.Click("cmdDeleteFolder");
        return f.FolderEntries().contains(sFolder) ? 6 : 0;
    }
    if (sAction == QLatin1String("rename")) {
        ModalScript script({[sArgument](QDialog* d) { TypeAndConfirm(d, sArgument); }});
        f.Click("cmdRenameFolder");
        return script.Done() == 1 ? 0 : 1;
    }
    const int row = RowOf(f, sArgument);
    if (row < 0)
        return 2;
    f.ClickRow(row);
    if (sAction == QLatin1String("open")) {
        ModalScript script({[](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }});
        f.Click("cmdOpenMemo");
        return script.Done() == 1 ? 0 : 3;
    }
    f.Click("cmdDeleteMemo");
    return f.Model.Ui->InfoMessages.isEmpty() ? 0 : 4;
}

// Runs the second copy to its end.
void SecondCopy(MainWindowFixture& f, const QString& sAction, const QString& sFolder, const QString& sArgument) {
    QProcess copy;
    copy.setProcessChannelMode(QProcess::ForwardedChannels);
    copy.start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--second-copy"), f.Model.Store.Root(), sAction, sFolder, sArgument});
    QVERIFY(copy.waitForFinished(60000));
    QCOMPARE(copy.exitStatus(), QProcess::NormalExit);
    QCOMPARE(copy.exitCode(), 0);
}

bool ToldMovedByAnotherCopy(const MainWindowFixture& f) {
    for (const QString& message : f.Model.Ui->InfoMessages)
        if (message.contains(QStringLiteral("moved, renamed or deleted by another copy")))
            return true;
    return false;
}

// The memo files of one of the user's folder directories, as the listing shows them: every folder
// shown again gives exactly these.
QStringList Listed(MainWindowFixture& f, const QString& sFolder) {
    f.ChooseFolder(sFolder);
    QStringList shown;
    for (int i = 0; i < f.Memos()->topLevelItemCount(); ++i)
        shown << modCommon::ItemKey(f.Memos()->topLevelItem(i));
    shown.sort(Qt::CaseInsensitive);
    return shown;
}

QStringList OnDisk(MainWindowFixture& f, const QString& sFolderDirectory) {
    QStringList names = f.FilesIn(sFolderDirectory);
    names.sort(Qt::CaseInsensitive);
    return names;
}

} // namespace

class tst_twocopies : public QObject {
    Q_OBJECT
private slots:
    // Every command that can meet a memo that the other copy moved away: a notice, no stop, nothing
    // opened, and the folders listed as they are on disk afterwards.
    void commandsOnAMemoTheOtherCopyMoved_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("folderDirectory");
        QTest::addColumn<QString>("otherCopy");
        QTest::addColumn<QString>("command");
        const QString read = kReadMemosFolder;
        const QString readDir = QStringLiteral("KvNtO-[Read Memos]");
        for (const char* command : {"cmdOpenMemo", "cmdDeleteMemo", "cmdMoveMemo", "cmdPrintMemo", "cmdReplyToSender",
                                    "cmdReplyToAll", "cmdForwardMemo"})
            QTest::newRow(command) << read << readDir << "delete" << command;
        QTest::newRow("open a new memo the other copy opened") << kNewMemosFolder << "KvNtO-[New Memos]"
                                                               << "open"
                                                               << "cmdOpenMemo";
        QTest::newRow("move from an own folder") << kProjects << "KvNtO-1-Projects"
                                                 << "delete"
                                                 << "cmdMoveMemo";
        QTest::newRow("reopen a draft") << kDraftMemosFolder << "KvNtO-[Draft Memos]"
                                        << "delete"
                                        << "cmdOpenMemo";
        QTest::newRow("delete in the trash") << kTrashFolder << "KvNtO-[Trash]"
                                             << "delete"
                                             << "cmdDeleteMemo";
    }
    void commandsOnAMemoTheOtherCopyMoved() {
        QFETCH(QString, folder);
        QFETCH(QString, folderDirectory);
        QFETCH(QString, otherCopy);
        QFETCH(QString, command);
        MainWindowFixture f;
        f.MakeOwnFolder(kProjects, 1);
        const qint32 orderNo = folder == kProjects ? 1 : 0;
        Memo stale = Dated(QStringLiteral("Stale"), Day(3));
        stale.Draft = folder == kDraftMemosFolder;
        f.WriteMemo(folder, stale, orderNo);
        f.WriteMemo(folder, Dated(QStringLiteral("Stays"), Day(4)), orderNo);
        f.SetUp();
        f.ChooseFolder(folder);
        QCOMPARE(f.Memos()->topLevelItemCount(), 2);
        // The user sorts by subject; the order stays through the refresh.
        f.ClickHeader(2);
        const Qt::SortOrder order = f.Memos()->header()->sortIndicatorOrder();

        SecondCopy(f, otherCopy, folder, QStringLiteral("Stale"));
        ClickSubject(f, QStringLiteral("Stale"));
        int windowsOpened = 0;
        {
            // Whatever window would open for the memo is counted and closed.
            ModalScript script({[&](QDialog* d) {
                if (d->objectName() == QLatin1String("frmSelectMoveToFolder")) {
                    auto* list = d->findChild<QListWidget*>(QStringLiteral("lstFolders"));
                    list->setCurrentRow(0);
                    Press(d, QStringLiteral("cmdOK"));
                    return;
                }
                ++windowsOpened;
                QTest::keyClick(d, Qt::Key_Escape);
            }});
            f.Click(command);
        }
        QCOMPARE(windowsOpened, 0);
        QVERIFY2(ToldMovedByAnotherCopy(f), qPrintable(f.Model.Ui->InfoMessages.join('|')));
        // The list was read again: the memo the other copy moved is gone from it, the sort kept.
        QCOMPARE(f.Subjects(), QStringList{QStringLiteral("Stays")});
        QCOMPARE(f.Memos()->header()->sortIndicatorSection(), 2);
        QCOMPARE(f.Memos()->header()->sortIndicatorOrder(), order);

        // Every folder shown again holds exactly what is on disk: no memo twice, no stop.
        const QList<QPair<QString, QString>> folders{{folder, folderDirectory},
                                                     {kTrashFolder, QStringLiteral("KvNtO-[Trash]")},
                                                     {kReadMemosFolder, QStringLiteral("KvNtO-[Read Memos]")},
                                                     {kProjects, QStringLiteral("KvNtO-1-Projects")}};
        for (const auto& [name, directory] : folders)
            QCOMPARE(Listed(f, name), OnDisk(f, directory));
        for (const auto& [name, directory] : folders)
            QCOMPARE(Listed(f, name), OnDisk(f, directory));
    }

    // A new memo with a receipt that both copies open: the copy whose move out of "[New Memos]"
    // succeeded writes the one receipt.
    void oneReceiptWhenBothCopiesOpenANewMemo() {
        MainWindowFixture f;
        Memo asked = Dated(QStringLiteral("Receipt please"), Day(3));
        asked.ReadReceipt = true;
        f.WriteMemo(kNewMemosFolder, asked);
        QDir bobNew(f.Model.Store.Root() + QStringLiteral("KvNtO-bob2/KvNtO-[New Memos]"));
        f.SetUp();
        f.ChooseFolder(kNewMemosFolder);
        SecondCopy(f, QStringLiteral("open"), kNewMemosFolder, QStringLiteral("Receipt please"));
        const int receiptsAfterSecondCopy = int(bobNew.entryList(QDir::Files).size());
        QCOMPARE(receiptsAfterSecondCopy, 1);
        ClickSubject(f, QStringLiteral("Receipt please"));
        {
            ModalScript script({[](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }});
            f.Click("cmdOpenMemo");
            QCOMPARE(script.Done(), 0);
        }
        QVERIFY(ToldMovedByAnotherCopy(f));
        QCOMPARE(int(bobNew.entryList(QDir::Files).size()), receiptsAfterSecondCopy);
        QCOMPARE(OnDisk(f, QStringLiteral("KvNtO-[Read Memos]")).size(), 1);
    }

    // The viewer's next and previous reach a memo that the other copy moved meanwhile: the viewer
    // closes with the notice.
    void viewerStepsOntoAMemoTheOtherCopyMoved_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("staleRow");
        QTest::newRow("next") << "cmdNext" << 2;
        QTest::newRow("previous") << "cmdPrevious" << 0;
        QTest::newRow("delete, then the next") << "cmdDeleteMemo" << 2;
    }
    void viewerStepsOntoAMemoTheOtherCopyMoved() {
        QFETCH(QString, button);
        QFETCH(int, staleRow);
        MainWindowFixture f;
        for (int day : {3, 4, 5})
            f.WriteMemo(kReadMemosFolder, Dated(QStringLiteral("Memo %1").arg(day), Day(day)));
        f.SetUp();
        f.ChooseFolder(kReadMemosFolder);
        const QString stale = f.Subjects().value(staleRow);
        // The viewer shows the memo in the middle of the list.
        f.ClickRow(1);
        bool closed = false;
        {
            ModalScript script({[&](QDialog* d) {
                SecondCopy(f, QStringLiteral("delete"), kReadMemosFolder, stale);
                QTest::mouseClick(d->findChild<QPushButton*>(button), Qt::LeftButton);
                closed = !d->isVisible();
            }});
            f.Click("cmdOpenMemo");
            QCOMPARE(script.Done(), 1);
        }
        QVERIFY(closed);
        QVERIFY(ToldMovedByAnotherCopy(f));
        QVERIFY(!f.Subjects().contains(stale));
        QCOMPARE(Listed(f, kReadMemosFolder), OnDisk(f, QStringLiteral("KvNtO-[Read Memos]")));
        QCOMPARE(Listed(f, kTrashFolder), OnDisk(f, QStringLiteral("KvNtO-[Trash]")));
    }

    // A colleague whose account was made after this copy started can be written to at once.
    void aColleagueWhoJustJoinedIsInTheToList() {
        MainWindowFixture f;
        f.SetUp();
        clsUser joined;
        joined.SetUserID(QStringLiteral("dan4"));
        joined.SetFullName(QStringLiteral("Dan Four"));
        joined.SetPassword(QStringLiteral("secret"));
        joined.SetDateCreated(QStringLiteral("09:05:03 7/Dec/1999"));
        joined.SaveUserInfo();
        f.Model.Store.MakeUser(QStringLiteral("dan4"));
        QStringList names;
        {
            ModalScript script({[&](QDialog* d) {
                auto* to = d->findChild<QListWidget*>(QStringLiteral("lstTo"));
                for (int i = 0; to && i < to->count(); ++i)
                    names << to->item(i)->text();
                QTest::keyClick(d, Qt::Key_Escape);
            }});
            f.Click("cmdNewMemo");
            QCOMPARE(script.Done(), 1);
        }
        QVERIFY2(names.contains(QStringLiteral("Dan Four")), qPrintable(names.join('|')));
    }

    // The network drive goes away under a running copy and comes back: the user is told once, nothing
    // is taken for tampering, and the next check after its return works as before.
    void theStoreGoesAwayAndComesBack() {
        MainWindowFixture f;
        f.WriteMemo(kNewMemosFolder, Dated(QStringLiteral("Before"), Day(3)));
        frmMain& window = f.SetUp();
        const QString root = f.Model.Store.Root();
        const QString aside = root.chopped(1) + QStringLiteral("-unmounted");
        auto tick = [&] {
            glNewMemoTicks = glNewMemoInterval;
            window.KelvanoteTimer_Timer();
            glRefreshUsersTicks = glRefreshUsersInterval;
            window.RefreshUsersTimer_Timer();
        };
        // Unmounted: the mount point is an empty directory.
        QVERIFY(QDir().rename(root, aside));
        QVERIFY(QDir().mkdir(root));
        tick();
        tick();
        QCOMPARE(f.Model.Ui->InfoMessages.size(), 1);
        QVERIFY(f.Model.Ui->InfoMessages[0].contains(QStringLiteral("cannot be reached")));
        // Gone altogether.
        QVERIFY(QDir().rmdir(root));
        tick();
        QCOMPARE(f.Model.Ui->InfoMessages.size(), 1);
        // Back again, with a memo that arrived meanwhile.
        QVERIFY(QDir().rename(aside, root));
        f.WriteMemo(kNewMemosFolder, Dated(QStringLiteral("While away"), Day(4)));
        {
            ModalScript announcement({[](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }});
            tick();
        }
        QCOMPARE(f.Model.Ui->InfoMessages.size(), 1);
        QVERIFY(f.Subjects().contains(QStringLiteral("While away")));
    }

    // The other copy moved a folder up: once this copy is told, the folder highlighted is the one
    // listed, proposed for a rename, placed by the folder buttons and deleted.
    void aFolderTheOtherCopyMovedUp() {
        MainWindowFixture f;
        f.MakeOwnFolder(QStringLiteral("Alpha2"), 1);
        f.WriteMemo(QStringLiteral("Alpha2"), Dated(QStringLiteral("in Alpha2"), Day(1)), 1);
        f.MakeOwnFolder(QStringLiteral("Gamma"), 2);
        f.MakeOwnFolder(QStringLiteral("Omega"), 3);
        f.WriteMemo(QStringLiteral("Omega"), Dated(QStringLiteral("in Omega"), Day(2)), 3);
        f.SetUp();
        f.ChooseFolder(QStringLiteral("Gamma"));
        SecondCopy(f, QStringLiteral("up"), QStringLiteral("Omega"), QString());
        f.ChooseFolder(QStringLiteral("Omega"));
        QVERIFY(ToldMovedByAnotherCopy(f));
        QCOMPARE(f.FolderEntries().mid(5), (QStringList{"Alpha2", "Omega", "Gamma"}));
        QCOMPARE(f.Folders()->currentItem()->text(), QStringLiteral("Omega"));
        QCOMPARE(gsCurrentFolder, QStringLiteral("Omega"));
        QCOMPARE(f.Subjects(), QStringList{"in Omega"});
        QVERIFY(f.Button("cmdMoveFolderUp")->isEnabled());
        QVERIFY(f.Button("cmdMoveFolderDown")->isEnabled());
        QString proposed;
        {
            ModalScript script({[&](QDialog* d) {
                proposed = d->findChild<QLineEdit*>(QStringLiteral("txtFieldValue"))->text();
                Press(d, QStringLiteral("cmdCancel"));
            }});
            f.Click("cmdRenameFolder");
        }
        QCOMPARE(proposed, QStringLiteral("Omega"));

        f.ChooseFolder(QStringLiteral("Gamma"));
        QVERIFY(f.Subjects().isEmpty());
        QVERIFY(!f.Button("cmdMoveFolderDown")->isEnabled());
        f.Click("cmdDeleteFolder");
        QCOMPARE(f.FolderEntries().mid(5), (QStringList{"Alpha2", "Omega"}));
        QVERIFY(f.FilesIn(QStringLiteral("KvNtO-[Trash]")).isEmpty());
        QCOMPARE(f.FilesIn(QStringLiteral("KvNtO-1-Alpha2")).size(), 1);
        QCOMPARE(f.FilesIn(QStringLiteral("KvNtO-2-Omega")).size(), 1);
    }

    // A memo moved to a folder that the other copy has deleted: the folder leaves the list at once,
    // and the memo stays where it was.
    void moveIntoAFolderTheOtherCopyDeleted() {
        MainWindowFixture f;
        f.MakeOwnFolder(kProjects, 1);
        f.WriteMemo(kProjects, Dated(QStringLiteral("Plan"), Day(1)), 1);
        f.MakeOwnFolder(QStringLiteral("Archive"), 2);
        f.SetUp();
        f.ChooseFolder(kProjects);
        SecondCopy(f, QStringLiteral("remove"), QStringLiteral("Archive"), QString());
        ClickSubject(f, QStringLiteral("Plan"));
        {
            ModalScript script({[](QDialog* d) {
                auto* list = d->findChild<QListWidget*>(QStringLiteral("lstFolders"));
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                  list->visualItemRect(list->findItems("Archive", Qt::MatchExactly).first()).center());
                Press(d, QStringLiteral("cmdOK"));
            }});
            f.Click("cmdMoveMemo");
            QCOMPARE(script.Done(), 1);
        }
        QVERIFY(ToldMovedByAnotherCopy(f));
        QVERIFY(!f.FolderEntries().contains(QStringLiteral("Archive")));
        QCOMPARE(f.Folders()->currentItem()->text(), kProjects);
        QCOMPARE(f.Subjects(), QStringList{"Plan"});
        QCOMPARE(f.FilesIn(QStringLiteral("KvNtO-1-Projects")).size(), 1);
    }

    // Deleting a folder into which the other copy has just put a memo: the folder stays, with that
    // memo listed, and the user is told so in one message.
    void deleteAFolderTheOtherCopyPutAMemoInto() {
        MainWindowFixture f;
        f.MakeOwnFolder(QStringLiteral("Gamma"), 1);
        f.WriteMemo(QStringLiteral("Gamma"), Dated(QStringLiteral("Early"), Day(1)), 1);
        f.SetUp();
        f.ChooseFolder(QStringLiteral("Gamma"));
        f.WriteMemo(QStringLiteral("Gamma"), Dated(QStringLiteral("Late"), Day(2)), 1);
        {
            ModalScript script({[](QDialog* d) { Press(d, QStringLiteral("cmdYes")); }});
            f.Click("cmdDeleteFolder");
            QCOMPARE(script.Done(), 1);
        }
        QCOMPARE(f.Model.Ui->InfoMessages,
                 QStringList{"The folder Gamma still holds a memo that another copy of Kelvanote running under your "
                             "user ID has put there - The folder has not been deleted, and its memos will be listed"});
        QCOMPARE(f.Folders()->currentItem()->text(), QStringLiteral("Gamma"));
        QCOMPARE(f.Subjects(), QStringList{"Late"});
        QCOMPARE(f.FilesIn(QStringLiteral("KvNtO-[Trash]")).size(), 1);
    }

    // Both copies rename one folder: the second to act is told, and sees the folders as they are.
    void conflictingFolderRenames() {
        MainWindowFixture f;
        f.MakeOwnFolder(kProjects, 1);
        f.SetUp();
        f.ChooseFolder(kProjects);
        SecondCopy(f, QStringLiteral("rename"), kProjects, QStringLiteral("Work"));
        {
            ModalScript script({[](QDialog* d) { TypeAndConfirm(d, QStringLiteral("Plans")); }});
            f.Click("cmdRenameFolder");
        }
        QVERIFY(ToldMovedByAnotherCopy(f));
        QVERIFY(f.FolderEntries().contains(QStringLiteral("Work")));
        QVERIFY(!f.FolderEntries().contains(QStringLiteral("Plans")));
        QVERIFY(!f.FolderEntries().contains(kProjects));
        QVERIFY(f.Model.Store.Exists(QStringLiteral("KvNtO-clerk1/KvNtO-1-Work")));
        QVERIFY(!f.Model.Store.Exists(QStringLiteral("KvNtO-clerk1/KvNtO-1-Plans")));
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc == 6 && std::strcmp(argv[1], "--second-copy") == 0)
        return RunSecondCopy(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                             QString::fromLocal8Bit(argv[4]), QString::fromLocal8Bit(argv[5]));
    tst_twocopies test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_twocopies.moc"
