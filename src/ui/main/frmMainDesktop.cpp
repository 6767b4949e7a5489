// The desktop's side of the main window: how new memos are announced, the tray icon and the watch
// on "[New Memos]" that looks for new memos between the timer's ticks.
#include "ui/main/frmMain.h"

#include "model/ModelGlobals.h"
#include "model/clsFolders.h"
#include "model/clsMemo.h"
#include "model/clsMemos.h"
#include "model/clsRaiseMemoEvents.h"
#include "model/clsUsers.h"
#include "startup/Settings.h"
#include "startup/StartupGlobals.h"
#include "startup/clsApp.h"
#include "store/StoreFiles.h"
#include "store/clsData.h"
#include "ui/desktop/clsDesktopNotifier.h"
#include "ui/desktop/clsNewMemoWatcher.h"
#include "ui/desktop/clsTrayIcon.h"
#include "ui/main/MainWindowRules.h"
#include "ui/memo/modMemoWindows.h"

#include <QApplication>
#include <QListWidget>
#include <QTimer>

namespace {
// How often a desktop without a tray is looked at again for one.
constexpr int kTrayWatchMsecs = 2000;

void BringToFront(QWidget* window) {
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}
} // namespace

void frmMain::SetUpDesktop() {
    mobjNotifier = new clsDesktopNotifier(this);
    connect(mobjNotifier, &clsDesktopNotifier::OpenRequested, this, &frmMain::ShowNewMemos);
    // The service did not answer in time: the box announces instead, unless it has already.
    connect(mobjNotifier, &clsDesktopNotifier::NotShown, this, [this](qint32 lCount) {
        if (geAnnounceNewMemos != modCommon::AnnounceWith::Both)
            ShowNewMemosBox(lCount);
    });

    mobjWatcher = new clsNewMemoWatcher([this](bool bAlways) { return CheckForNewMemosNow(bAlways); }, this);
    mobjWatcher->Watch(clsData::FolderDirectory(gsUserID, kNewMemosFolder, 0));

    // One count for a run of changes (a folder of memos deleted), after they are made.
    mTrayCountTimer = new QTimer(this);
    mTrayCountTimer->setSingleShot(true);
    mTrayCountTimer->setInterval(0);
    connect(mTrayCountTimer, &QTimer::timeout, this, &frmMain::CountNewMemosForTray);
    connect(pobjRaiseMemoEvents, &clsRaiseMemoEvents::MemoAdded, this, &frmMain::UpdateTrayCount);
    connect(pobjRaiseMemoEvents, &clsRaiseMemoEvents::MemoDeleted, this, &frmMain::UpdateTrayCount);
    connect(lstFolders, &QListWidget::currentRowChanged, this, &frmMain::UpdateTrayCount);

    if (!clsTrayIcon::Available()) {
        // The panel may start after the program (both started at log-in): its tray is looked for
        // until it is there.
        mTrayWatch = new QTimer(this);
        mTrayWatch->setInterval(kTrayWatchMsecs);
        connect(mTrayWatch, &QTimer::timeout, this, [this] {
            if (!clsTrayIcon::Available())
                return;
            mTrayWatch->stop();
            MakeTrayIcon();
        });
        mTrayWatch->start();
        return;
    }
    MakeTrayIcon();
}

void frmMain::MakeTrayIcon() {
    mobjTray = new clsTrayIcon(this);
    connect(mobjTray, &clsTrayIcon::RaiseRequested, this, [this] { BringToFront(this); });
    connect(mobjTray, &clsTrayIcon::CheckRequested, this, [this] { mobjWatcher->RequestCheck(true); });
    connect(mobjTray, &clsTrayIcon::ExitRequested, this, [this] {
        // Ending under an open window would drop what it holds (a memo being written): the user
        // is shown that window instead, as the main window's own Exit is out of reach then.
        if (QWidget* modal = QApplication::activeModalWidget()) {
            BringToFront(modal);
            return;
        }
        cmdExit_Click();
    });
    CountNewMemosForTray();
}

void frmMain::UpdateTrayCount() {
    if (mobjTray)
        mTrayCountTimer->start();
}

void frmMain::CountNewMemosForTray() {
    // Counted in the directory: another copy of the program signed in as this user opens and moves
    // memos that this copy's list still holds. Unreachable, the last count stays.
    const QString root = gobjApp ? gobjApp->MemoStorageDirectory() : QString();
    if (!mobjTray || !modStoreFiles::IsStoreReachable(root, gobjUsers && gobjUsers->Count() > 0))
        return;
    qint32 count = 0;
    if (modMemoWindows::RunReachingStore(
            [&count] { count = static_cast<qint32>(clsData().ListMemos(kNewMemosFolder, 0).size()); }, false))
        mobjTray->SetNewMemosCount(count);
}

void frmMain::AnnounceNewMemos(qint32 lCount, clsMemo* objFirst) {
    using modCommon::AnnounceWith;
    bool notified = false;
    if (geAnnounceNewMemos != AnnounceWith::MessageBox)
        notified = mobjNotifier->Notify(lCount, objFirst->FromExpanded(), objFirst->Subject());
    // Where no notification service answers, the message box announces instead.
    if (!notified || geAnnounceNewMemos == AnnounceWith::Both)
        ShowNewMemosBox(lCount);
}

void frmMain::ShowNewMemos() {
    BringToFront(this);
    // Shown once the folder being read is shown: choosing now would change the folder mid-read.
    if (ReadingFolder()) {
        mbShowNewMemosPending = true;
        return;
    }
    if (QWidget* modal = QApplication::activeModalWidget()) {
        // The folder shown stays while a window opened from it is still open.
        BringToFront(modal);
        return;
    }
    const QList<QListWidgetItem*> rows = lstFolders->findItems(kNewMemosFolder, Qt::MatchExactly);
    if (!rows.isEmpty())
        lstFolders->setCurrentItem(rows.first());
}
