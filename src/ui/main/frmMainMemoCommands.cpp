// The buttons that act on memos and on the user's account: new memo, replies and forward, move,
// print, all users and the user's profile.
#include "ui/main/frmMain.h"

#include "model/ModelGlobals.h"
#include "model/clsFolders.h"
#include "model/clsMemos.h"
#include "model/clsRaiseMemoEvents.h"
#include "model/clsUser.h"
#include "model/clsUsers.h"
#include "startup/StartupGlobals.h"
#include "startup/clsUserInterface.h"
#include "store/StoreFiles.h"
#include "ui/dialogs/frmErrorMessage.h"
#include "ui/dialogs/frmSelectMoveToFolder.h"
#include "ui/dialogs/frmShowUsers.h"
#include "ui/dialogs/modListView.h"
#include "ui/memo/frmNewMessage.h"
#include "ui/memo/frmStatusMessage.h"
#include "ui/memo/modMemoWindows.h"

#include <QPushButton>
#include <QTreeWidget>
#include <algorithm>

void frmMain::ConnectMemoCommands() {
    connect(cmdNewMemo, &QPushButton::clicked, this, Reaching(&frmMain::cmdNewMemo_Click));
    connect(cmdOpenMemo, &QPushButton::clicked, this, Reaching(&frmMain::cmdOpenMemo_Click));
    connect(cmdReplyToSender, &QPushButton::clicked, this, Reaching(&frmMain::cmdReplyToSender_Click));
    connect(cmdReplyToAll, &QPushButton::clicked, this, Reaching(&frmMain::cmdReplyToAll_Click));
    connect(cmdForwardMemo, &QPushButton::clicked, this, Reaching(&frmMain::cmdForwardMemo_Click));
    connect(cmdMoveMemo, &QPushButton::clicked, this, Reaching(&frmMain::cmdMoveMemo_Click));
    connect(cmdPrintMemo, &QPushButton::clicked, this, Reaching(&frmMain::cmdPrintMemo_Click));
    connect(cmdShowAllUsers, &QPushButton::clicked, this, Reaching(&frmMain::cmdShowAllUsers_Click));
    connect(cmdChangeUserProfile, &QPushButton::clicked, this, Reaching(&frmMain::cmdChangeUserProfile_Click));
    connect(pobjRaiseMemoEvents, &clsRaiseMemoEvents::GoToNextMemo, this, &frmMain::pobjRaiseMemoEvents_GoToNextMemo);
    connect(pobjRaiseMemoEvents, &clsRaiseMemoEvents::GoToPreviousMemo, this,
            &frmMain::pobjRaiseMemoEvents_GoToPreviousMemo);
    connect(pobjRaiseMemoEvents, &clsRaiseMemoEvents::DeleteMemo, this, &frmMain::pobjRaiseMemoEvents_DeleteMemo);
    connect(pobjRaiseMemoEvents, &clsRaiseMemoEvents::MoveMemo, this, &frmMain::pobjRaiseMemoEvents_MoveMemo);
}

void frmMain::BringUpNewMemoScreen(bool bEditSelectedDraft, clsMemo* objMemoToBeBasedUpon, bool bReplyToSender,
                                   bool bReplyToAll, bool bForward) {
    QTreeWidgetItem* row = lvMemos->currentItem() ? lvMemos->currentItem() : SelectedMemoRow();
    clsMemo* draft = bEditSelectedDraft ? MemoOfRow(row) : nullptr;
    for (clsMemo* memo : {draft, objMemoToBeBasedUpon})
        if (memo && !memo->CheckStillThere())
            return;
    // A colleague who joined a moment ago can be written to at once; a store out of reach ends the
    // command here.
    ReadAccounts();
    frmNewMessage window(this);
    window.SetUpForm(draft);
    window.mEventsObj = pobjRaiseMemoEvents;
    // The memo replied to is read here, before the window runs: it may leave its folder meanwhile.
    if (objMemoToBeBasedUpon)
        window.SetUpReplyForward(*objMemoToBeBasedUpon, bReplyToSender, bReplyToAll, bForward);
    window.exec();
    window.mEventsObj = nullptr;
    // Once a run: a share that keeps the time of the write for every copy misdates delivered memos.
    if (modStoreFiles::ShareDropsDates() && !mbToldDatesDropped) {
        mbToldDatesDropped = true;
        modCommon::ShowInfoMessage(QStringLiteral(
            "The network drive of the memo storage directory does not keep the dates of memos copied to it - "
            "Memos delivered there show the time they were copied rather than the time they were sent"));
    }
}

void frmMain::cmdNewMemo_Click() {
    glIdleMinutes = 0;
    BringUpNewMemoScreen(false, nullptr, false, false, false);
    RefreshControls();
}

void frmMain::cmdReplyToSender_Click() {
    glIdleMinutes = 0;
    if (clsMemo* memo = MemoOfRow(SelectedMemoRow()))
        BringUpNewMemoScreen(false, memo, true, false, false);
    RefreshControls();
    RefreshIfMovedByAnotherCopy();
}

void frmMain::cmdReplyToAll_Click() {
    glIdleMinutes = 0;
    if (clsMemo* memo = MemoOfRow(SelectedMemoRow()))
        BringUpNewMemoScreen(false, memo, false, true, false);
    RefreshControls();
    RefreshIfMovedByAnotherCopy();
}

void frmMain::cmdForwardMemo_Click() {
    glIdleMinutes = 0;
    if (clsMemo* memo = MemoOfRow(SelectedMemoRow()))
        BringUpNewMemoScreen(false, memo, false, false, true);
    RefreshControls();
    RefreshIfMovedByAnotherCopy();
}

void frmMain::cmdMoveMemo_Click() {
    glIdleMinutes = 0;
    const qint32 selected = GetSelMemoSount();
    if (selected == 0)
        return;
    const int position = selected == 1 ? lvMemos->indexOfTopLevelItem(SelectedMemoRow()) + 1 : 0;
    const QString destination = modCommon::GetMoveToFolder(selected == 1, gsCurrentFolder);
    if (destination.isEmpty()) {
        RefreshControls();
        return;
    }
    clsInfoMessage skipped;
    bool noMore = false;
    for (QTreeWidgetItem* row = FindFirstSelMemo(noMore); !noMore; row = FindNextSelMemo(noMore)) {
        const clsMemo* memo = MemoOfRow(row);
        if (memo && memo->Draft()) {
            skipped.AddItem(row->text(2));
            continue;
        }
        QString toFolder = destination;
        QString fileName;
        // A row that has left the list leaves the one that moved up into its place next.
        if (DeleteMemoItem(row, toFolder, fileName, QString()))
            --mlSelIndex;
    }
    if (skipped.Count() > 0)
        skipped.DisplayMessage(QStringLiteral("The following memos were not moved as they are draft memos:"));
    if (selected == 1 && lvMemos->topLevelItemCount() > 0)
        SelectMemoRow(std::min(position, lvMemos->topLevelItemCount()));
    RefreshControls();
    RefreshIfMovedByAnotherCopy();
}

void frmMain::cmdPrintMemo_Click() {
    glIdleMinutes = 0;
    frmStatusMessage printing(this);
    int jobs = 0;
    bool noMore = false;
    for (QTreeWidgetItem* row = FindFirstSelMemo(noMore); !noMore; row = FindNextSelMemo(noMore)) {
        clsMemo* memo = MemoOfRow(row);
        if (memo && memo->CheckStillThere()) {
            printing.AddPrintJob(memo->Subject(), memo->Content(), memo->Critical(), memo->FromExpanded(),
                                 memo->ToUsersExpanded(), memo->MemoDate());
            ++jobs;
        }
    }
    if (jobs > 0)
        printing.exec();
    RefreshControls();
    RefreshIfMovedByAnotherCopy();
}

void frmMain::cmdShowAllUsers_Click() {
    glIdleMinutes = 0;
    frmShowUsers window(this);
    window.SetUpForm();
    window.exec();
}

void frmMain::cmdChangeUserProfile_Click() {
    glIdleMinutes = 0;
    gobjUser->AllowUserToEnterInfo(false);
    // The account is read again whether the dialog was confirmed or not; it keeps its folders.
    const QString userID = gobjUser->UserID();
    std::unique_ptr<clsFolders> folders = gobjUser->TakeUsersFolders();
    std::unique_ptr<clsUser> before = gobjUsers->Remove(userID);
    // Where the account cannot be read again (gone, or the store out of reach) the one held stays, with
    // its folders.
    clsUser* reread = nullptr;
    modMemoWindows::RunReachingStore([&reread, &userID] { reread = gobjUsers->Add(userID); });
    if (!reread)
        reread = gobjUsers->AddUserToCollection(std::move(before), userID);
    reread->SetUsersFolders(std::move(folders));
    gobjUser = reread;
    gobjFolders = &gobjUser->UsersFolders();
    UpdateMainFormCaption();
    RefreshMemosWithNewNames();
    RefreshControls();
}
