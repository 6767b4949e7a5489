// The two timers and what they drive, the memo event hub's handlers, and emptying the trash.
#include "ui/main/frmMain.h"

#include "common/TextRules.h"
#include "common/modErrorHandling.h"
#include "model/ModelGlobals.h"
#include "model/clsFolders.h"
#include "model/clsMemos.h"
#include "model/clsRaiseMemoEvents.h"
#include "model/clsUsers.h"
#include "startup/Memory.h"
#include "startup/Settings.h"
#include "startup/StartupGlobals.h"
#include "startup/clsApp.h"
#include "startup/clsUserInterface.h"
#include "store/Clock.h"
#include "store/DateText.h"
#include "store/StoreFiles.h"
#include "store/clsData.h"
#include "ui/dialogs/modWindows.h"
#include "ui/main/MainWindowRules.h"
#include "ui/memo/modMemoWindows.h"

#include <QApplication>
#include <QMessageBox>
#include <QSet>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>

namespace {
// The main window counts as enabled while no modal window is open over it.
bool MainWindowEnabled() {
    return QApplication::activeModalWidget() == nullptr;
}

bool KeepsMemosWhenIdle(const QString& sFolderName) {
    return sFolderName == gsCurrentFolder || sFolderName == kNewMemosFolder || sFolderName == kReadMemosFolder ||
           sFolderName == kSentMemosFolder;
}
} // namespace

void frmMain::ConnectHub() {
    connect(pobjRaiseMemoEvents, &clsRaiseMemoEvents::CheckForNewMail, this,
            &frmMain::pobjRaiseMemoEvents_CheckForNewMail);
    connect(pobjRaiseMemoEvents, &clsRaiseMemoEvents::MemoAdded, this, &frmMain::pobjRaiseMemoEvents_MemoAdded);
    connect(pobjRaiseMemoEvents, &clsRaiseMemoEvents::MemoDeleted, this, &frmMain::pobjRaiseMemoEvents_MemoDeleted);
}

void frmMain::KelvanoteTimer_Timer() {
    // Reading a folder is memo retrieval still while its status window shows.
    if (gbBusy || ReadingFolder())
        return;
    gbBusy = true;
    if (!gbReportingError) {
        // The next tick comes a full minute after this run has ended.
        KelvanoteTimer->stop();
        if (++glNewMemoTicks >= glNewMemoInterval) {
            glNewMemoTicks = 0;
            DoCheckForNewMemos(false);
        }
        glIdleMinutes = MainWindowEnabled() ? glIdleMinutes + 1 : 0;
        if (glIdleMinutes > 10) {
            glIdleMinutes = 0;
            IdleTrim();
        }
        KelvanoteTimer->start();
    }
    gbBusy = false;
}

void frmMain::RefreshUsersTimer_Timer() {
    if (gbBusy || ReadingFolder())
        return;
    gbBusy = true;
    if (!gbReportingError) {
        RefreshUsersTimer->stop();
        if (glRefreshUsersTicks < glRefreshUsersInterval) {
            ++glRefreshUsersTicks;
        } else if (MainWindowEnabled()) {
            modCommon::ChangePointerToHourglass();
            glRefreshUsersTicks = 1;
            ReloadAccounts();
            modCommon::ChangePointerToDefault();
        } else {
            // A modal window is open: try again a few minutes later.
            glRefreshUsersTicks = std::max(glRefreshUsersTicks - 5, 0);
        }
        RefreshUsersTimer->start();
    }
    gbBusy = false;
}

void frmMain::IdleTrim() {
    modCommon::ChangePointerToHourglass();
    for (int i = 1; i <= gobjFolders->Count(); ++i) {
        clsFolder* folder = gobjFolders->Item(i);
        if (!KeepsMemosWhenIdle(folder->Name())) {
            folder->SetFoldersMemos(nullptr);
            folder->SetNeedRefresh(true);
            continue;
        }
        clsMemos& memos = folder->FoldersMemos();
        for (int m = 1; m <= memos.Count(); ++m) {
            memos.Item(m)->SetContent(QString());
            memos.Item(m)->SetNeedDecode(true);
        }
    }
    modMemory::GiveBackFreedMemory();
    modCommon::ChangePointerToDefault();
}

bool frmMain::LookWithinReach(const std::function<void()>& command) {
    const QString root = gobjApp ? gobjApp->MemoStorageDirectory() : QString();
    // The root is looked at first; the share may still go between that look and the reads.
    const bool reachable = modStoreFiles::IsStoreReachable(root, gobjUsers && gobjUsers->Count() > 0) &&
                           modMemoWindows::RunReachingStore(command, false);
    // Said once for each time the share goes away; the next check looks again.
    if (!reachable && !mbToldUnreachable)
        modCommon::ShowInfoMessage(QStringLiteral("The memo storage directory ") + root +
                                   QStringLiteral(" cannot be reached at the moment (the network drive may be "
                                                  "disconnected) - Kelvanote will look again at the next check"));
    mbToldUnreachable = !reachable;
    return reachable;
}

void frmMain::ReloadAccounts() {
    // The accounts held stay while the store cannot be reached.
    LookWithinReach([this] { ReadAccounts(); });
}

void frmMain::ReadAccounts() {
    auto users = std::make_unique<clsUsers>();
    users->GetUsers();
    clsUser* own = users->Item(gsUserID);
    if (!own)
        modErrorHandling::HandleError(1025, QStringLiteral("RefreshUsersTimer method"), false, QString());
    // The account is the new collection's entry from now on, holding the same folders, so nothing
    // points into the collection that goes.
    own->SetUsersFolders(gobjUser->TakeUsersFolders());
    gobjUser = own;
    gobjUsers = std::move(users);
    RefreshMemosWithNewNames();
}

void frmMain::RefreshMemosWithNewNames() {
    modCommon::ChangePointerToHourglass();
    for (int i = 1; i <= gobjFolders->Count(); ++i) {
        clsFolder* folder = gobjFolders->Item(i);
        if (folder->NeedRefresh())
            continue;
        clsMemos& memos = folder->FoldersMemos();
        for (int m = 1; m <= memos.Count(); ++m)
            memos.Item(m)->ResetToFrom();
    }
    if (gobjMemos) {
        for (int m = 1; m <= gobjMemos->Count(); ++m) {
            clsMemo* memo = gobjMemos->Item(m);
            if (QTreeWidgetItem* row = MemoRow(memo->FileName()))
                row->setText(1, GetToFrom(memo));
        }
        FitMemoColumns();
    }
    modCommon::ChangePointerToDefault();
}

void frmMain::DoCheckForNewMemos(bool bAlwaysNotifyUsers) {
    // A check ended by the store going out of reach leaves "[New Memos]" to be read whole next time.
    LookWithinReach([this, bAlwaysNotifyUsers] { CheckNewMemosInStore(bAlwaysNotifyUsers); });
}

void frmMain::CheckNewMemosInStore(bool bAlwaysNotifyUsers) {
    clsFolder* newMemos = gobjFolders->Item(kNewMemosFolder);
    clsMemos& memos = newMemos->FoldersMemos();
    const int before = memos.Count();
    qint32 found = 0;
    clsMemo* firstFound = nullptr;
    if (newMemos->NeedRefresh() && before > 0) {
        // Another copy of the program has opened or moved memos held here: the folder is read whole
        // again, and what it did not hold before is new.
        QSet<QString> held;
        for (int i = 1; i <= before; ++i)
            held.insert(modText::CaseFolded(memos.Item(i)->FileName()));
        ReadFolder(newMemos);
        for (int i = 1; i <= memos.Count(); ++i) {
            if (held.contains(modText::CaseFolded(memos.Item(i)->FileName())))
                continue;
            if (++found == 1)
                firstFound = memos.Item(i);
        }
        if (gobjFolder == newMemos)
            RefreshMemoList();
        RefreshControls();
    } else {
        found = newMemos->CheckForNewMessages();
        // The check has read every file the collection lacked: the folder's memos are all there now.
        newMemos->SetNeedRefresh(false);
        for (int i = before + 1; i <= before + found; ++i)
            pobjRaiseMemoEvents->RaiseMemoAddedEvent(memos.Item(i), kNewMemosFolder, true);
        firstFound = memos.Item(before + 1);
    }
    UpdateTrayCount();
    if (found <= 0)
        return;
    if (bAlwaysNotifyUsers || gbMailNotification)
        AnnounceNewMemos(found, firstFound);
}

bool frmMain::CheckForNewMemosNow(bool bAlwaysNotifyUsers) {
    if (gbBusy || ReadingFolder())
        return false;
    gbBusy = true;
    if (!gbReportingError)
        DoCheckForNewMemos(bAlwaysNotifyUsers);
    gbBusy = false;
    return true;
}

void frmMain::ShowNewMemosBox(qint32 lCount) {
    // Memos that arrive while the box is shown are counted in it, not announced by another box.
    if (mNewMemosBox) {
        mlNewMemosBoxCount += lCount;
        mNewMemosBox->setText(modMainRules::NewMemosMessage(mlNewMemosBoxCount));
        return;
    }
    // Above every window, also above a dialog open in this program, until it is closed.
    QMessageBox box(QMessageBox::Information, modWindows::Caption(QStringLiteral("New Memos")),
                    modMainRules::NewMemosMessage(lCount), QMessageBox::Ok, modWindows::ModalParent());
    box.setObjectName(QStringLiteral("msgNewMemos"));
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    // The task bar flashes only while the box is there to be seen.
    QTimer::singleShot(0, &box, [&box] { QApplication::alert(&box); });
    mNewMemosBox = &box;
    mlNewMemosBoxCount = lCount;
    box.exec();
    mNewMemosBox = nullptr;
}

void frmMain::pobjRaiseMemoEvents_CheckForNewMail() {
    DoCheckForNewMemos(true);
}

void frmMain::pobjRaiseMemoEvents_MemoAdded(clsMemo* objAddedMemo, const QString& sFolderName,
                                            bool bIgnoreRefreshingFolder) {
    if (!bIgnoreRefreshingFolder) {
        clsFolder* folder = gobjFolders->Item(sFolderName);
        // A folder not read yet finds the memo in its directory when it is read; a memo already
        // held (reported twice) is not added again.
        if (folder && !folder->NeedRefresh() && !folder->FoldersMemos().Item(objAddedMemo->FileName()))
            folder->FoldersMemos().Add(objAddedMemo->Content(), objAddedMemo->Subject(), objAddedMemo->FileName(),
                                       objAddedMemo->From(), objAddedMemo->ToUsers(), objAddedMemo->MemoDate(),
                                       objAddedMemo->ReadReceipt(), objAddedMemo->Critical(), objAddedMemo->Draft());
    }
    if (gobjFolder && gobjFolder->Name() == sFolderName)
        AddMemoToList(objAddedMemo);
    RefreshControls();
}

void frmMain::pobjRaiseMemoEvents_MemoDeleted(const QString& sFileName, const QString& sFolderName) {
    // Gone from the collection even where the folder is to be read again: a later check for new
    // memos must not find it held.
    if (clsFolder* folder = gobjFolders->Item(sFolderName))
        folder->FoldersMemos().Remove(sFileName);
    if (gobjFolder && gobjFolder->Name() == sFolderName)
        RemoveMemoRow(sFileName);
    RefreshControls();
}

void frmMain::EmptyTrash() {
    clsMemos& memos = gobjFolders->Item(kTrashFolder)->RefreshMemos();
    const QDateTime now = modClock::Now();
    for (int i = memos.Count(); i >= 1; --i) {
        clsMemo* memo = memos.Item(i);
        // The status-change time of a file in the trash tells when it was put there.
        modStoreFiles::FileTimes times;
        if (modStoreFiles::GetFileTimes(clsData::MemoFilePath(gsUserID, kTrashFolder, 0, memo->FileName()), times) != 0)
            continue; // moved away by another copy of the program meanwhile
        const QDateTime entered = QDateTime::fromMSecsSinceEpoch(times.ChangedMsecs);
        // Removed without a word where another copy of the program emptied the trash first; one
        // held open elsewhere waits for the next start.
        if (modMainRules::TrashMemoExpired(modDateText::ParseDateText(memo->MemoDate()), entered, now,
                                           glTrashInterval) &&
            memo->DeleteMemoFileWithoutSendingToTrash(kTrashFolder, 0))
            memos.Remove(i);
    }
}
