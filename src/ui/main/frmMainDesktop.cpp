// The desktop's side of the main window: how new memos are announced, the tray icon and the watch
// on "[New Memos]" that looks for new memos between the timer's ticks.
#include "ui/main/frmMain.h"

#include "model/ModelGlobals.h"
#include "model/clsFolders.h"
#include "model/clsMemo.h"
#include "model/clsMemos.h"
#include "model/clsRaiseMemoEvents.h"
#include "startup/Settings.h"
#include "startup/StartupGlobals.h"
#include "store/clsData.h"
#include "ui/desktop/clsDesktopNotifier.h"
#include "ui/desktop/clsNewMemoWatcher.h"
#include "ui/desktop/clsTrayIcon.h"
#include "ui/main/MainWindowRules.h"

#include <QApplication>
#include <QListWidget>

namespace {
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

    mobjWatcher = new clsNewMemoWatcher([this](bool bAlways) { return CheckForNewMemosNow(bAlways); }, this);
    mobjWatcher->Watch(clsData::FolderDirectory(gsUserID, kNewMemosFolder, 0));

    if (!clsTrayIcon::Available())
        return;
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
    // After the window's own handlers, which change the folders' memos.
    connect(pobjRaiseMemoEvents, &clsRaiseMemoEvents::MemoAdded, this, &frmMain::UpdateTrayCount);
    connect(pobjRaiseMemoEvents, &clsRaiseMemoEvents::MemoDeleted, this, &frmMain::UpdateTrayCount);
    connect(lstFolders, &QListWidget::currentRowChanged, this, &frmMain::UpdateTrayCount);
    UpdateTrayCount();
}

void frmMain::UpdateTrayCount() {
    if (!mobjTray)
        return;
    clsFolder* newMemos = gobjFolders->Item(kNewMemosFolder);
    // A folder not read holds no count to show; the last one stays until it is read.
    if (newMemos && !newMemos->NeedRefresh())
        mobjTray->SetNewMemosCount(newMemos->FoldersMemos().Count());
}

void frmMain::AnnounceNewMemos(qint32 lCount, clsMemo* objFirst) {
    using modCommon::AnnounceWith;
    bool notified = false;
    if (geAnnounceNewMemos != AnnounceWith::MessageBox)
        notified = mobjNotifier->Notify(MakeNewMemosNotice(lCount, objFirst->FromExpanded(), objFirst->Subject()));
    // Where no notification service answers, the message box announces instead.
    if (!notified || geAnnounceNewMemos == AnnounceWith::Both)
        ShowNewMemosBox(modMainRules::NewMemosMessage(lCount));
}

void frmMain::ShowNewMemos() {
    BringToFront(this);
    if (QWidget* modal = QApplication::activeModalWidget()) {
        // The folder shown stays while a window opened from it is still open.
        BringToFront(modal);
        return;
    }
    const QList<QListWidgetItem*> rows = lstFolders->findItems(kNewMemosFolder, Qt::MatchExactly);
    if (!rows.isEmpty())
        lstFolders->setCurrentItem(rows.first());
}
