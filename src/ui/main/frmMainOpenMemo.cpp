// Opening the selected memo: a draft in the compose window, any other memo in the viewer; marking a
// new memo as read with its receipt; and the viewer's next, previous, delete and move.
#include "ui/main/frmMain.h"

#include "model/ModelGlobals.h"
#include "model/clsFolders.h"
#include "model/clsMemos.h"
#include "model/clsRaiseMemoEvents.h"
#include "model/modReadReceipt.h"
#include "startup/StartupGlobals.h"
#include "startup/clsUserInterface.h"
#include "ui/dialogs/modListView.h"
#include "ui/memo/OpenMemoState.h"
#include "ui/memo/frmSentMessage.h"

#include <QScopeGuard>
#include <QTreeWidget>

namespace {
bool IsNewMemos(const QString& sFolderName) {
    return sFolderName.compare(kNewMemosFolder, Qt::CaseInsensitive) == 0;
}
} // namespace

void frmMain::cmdOpenMemo_Click() {
    glIdleMinutes = 0;
    modOpenMemo::ResetState();
    do {
        gbNavigated = false;
        gbMovedToRead = false;
        gbReceiptToSelf = false;
        FindOutWhereMemoToReside();
        clsMemo* memo = gobjOpenMemo.Memo();
        if (!memo)
            break;
        if (memo->Draft()) {
            gobjOpenMemo = clsMemoReference();
            BringUpNewMemoScreen(true, nullptr, false, false, false);
        } else {
            if (!memo->CheckStillThere() || !CheckIfNewMemo())
                break;
            frmSentMessage viewer(this);
            gobjViewer = &viewer;
            // Also where the store goes out of reach while the viewer is set up.
            const auto forget = qScopeGuard([] { gobjViewer = nullptr; });
            viewer.mobjSelectedMemo = gobjOpenMemo;
            viewer.msSelectedMemoFolder = gsViewerFolder;
            const bool shown = viewer.SetUpForm(true);
            viewer.mEventsObj = pobjRaiseMemoEvents;
            if (shown)
                viewer.exec();
            viewer.mEventsObj = nullptr;
            gsViewerReturn = viewer.msReturnMessage;
            gobjViewer = nullptr;
            // The memo replied to or forwarded is the one the viewer showed last.
            clsMemo* shownMemo = gobjOpenMemo.Memo();
            if (gsViewerReturn == frmSentMessage::kReplyToSender && shownMemo) {
                BringUpNewMemoScreen(false, shownMemo, true, false, false);
            } else if (gsViewerReturn == frmSentMessage::kReplyToAll && shownMemo) {
                BringUpNewMemoScreen(false, shownMemo, false, true, false);
            } else if (gsViewerReturn == frmSentMessage::kForward && shownMemo) {
                BringUpNewMemoScreen(false, shownMemo, false, false, true);
            } else if (gsViewerReturn == frmSentMessage::kHasBecomeDraft) {
                gobjOpenMemo = clsMemoReference();
                BringUpNewMemoScreen(true, nullptr, false, false, false);
            }
        }
        gobjOpenMemo = clsMemoReference();
        RefreshControls();
    } while (gbNavigated);
    modOpenMemo::ResetState();
    RefreshControls();
    RefreshIfMovedByAnotherCopy();
}

void frmMain::FindOutWhereMemoToReside() {
    if (IsNewMemos(gsCurrentFolder)) {
        gsResidenceFolder = kReadMemosFolder;
        // Loaded before the memo moves in, so the memo joins the collection.
        ReadFolder(gobjFolders->Item(kReadMemosFolder));
    } else {
        gsResidenceFolder = gsCurrentFolder;
    }
    gsViewerFolder = gsCurrentFolder;
    QTreeWidgetItem* row = SelectedMemoRow() ? SelectedMemoRow() : lvMemos->currentItem();
    gsOpenMemoKey = row ? modCommon::ItemKey(row) : QString();
    gobjOpenMemo = clsMemoReference{gobjFolder ? gobjFolder->Name() : QString(), gsOpenMemoKey};
    // The rows around the memo, by key, to step from once its own row has gone.
    gsNeighbourKeys.clear();
    for (int i = 0; i < lvMemos->topLevelItemCount(); ++i)
        gsNeighbourKeys << modCommon::ItemKey(lvMemos->topLevelItem(i));
}

bool frmMain::CheckIfNewMemo() {
    glViewedIndex = lvMemos->indexOfTopLevelItem(MemoRow(gsOpenMemoKey)) + 1;
    if (!IsNewMemos(gsCurrentFolder))
        return true;
    clsMemo* memo = gobjOpenMemo.Memo();
    if (!memo)
        return false;
    // What the receipt needs is taken before the move, which leaves this memo object behind.
    clsMemo opened = *memo;
    opened.Content();
    if (opened.Gone())
        return false;

    // The memo opened, by its key, moves first: a receipt that cannot be written must not keep it in
    // "[New Memos]" for ever.
    QString newFileName;
    const auto watch = connect(pobjRaiseMemoEvents, &clsRaiseMemoEvents::MemoAdded, this,
                               [&newFileName](clsMemo* objAddedMemo, const QString& sFolderName, bool) {
                                   if (sFolderName == kReadMemosFolder)
                                       newFileName = objAddedMemo->FileName();
                               });
    QString toFolder = kReadMemosFolder;
    QString fileName = gsOpenMemoKey;
    const bool left = DeleteMemoItem(nullptr, toFolder, fileName, QString());
    disconnect(watch);
    // Only the copy of the program whose move succeeded writes the receipt: the sender gets one.
    if (!left || newFileName.isEmpty()) {
        gobjOpenMemo = clsMemoReference();
        return false;
    }
    gobjOpenMemo = clsMemoReference{kReadMemosFolder, newFileName};
    gsViewerFolder = kReadMemosFolder;
    gbMovedToRead = true;

    if (opened.ReadReceipt()) {
        clsMemo receipt;
        if (!modReadReceipt::SendReadReceipt(opened, receipt)) {
            modCommon::ShowInfoMessage(QStringLiteral("The read receipt for this memo could not be sent to ") +
                                       opened.FromExpanded() +
                                       QStringLiteral(" as their account does not exist anymore"));
        } else if (opened.From().compare(gsUserID, Qt::CaseInsensitive) == 0) {
            pobjRaiseMemoEvents->RaiseMemoAddedEvent(&receipt, kNewMemosFolder, false);
            gbReceiptToSelf = true;
        }
    }
    return true;
}

QTreeWidgetItem* frmMain::NeighbourRow(int iDirection) const {
    if (QTreeWidgetItem* shown = MemoRow(gsOpenMemoKey)) {
        const int index = lvMemos->indexOfTopLevelItem(shown) + iDirection;
        return index >= 0 && index < lvMemos->topLevelItemCount() ? lvMemos->topLevelItem(index) : nullptr;
    }
    // The memo's row has gone (read, deleted or moved): the nearest of its old neighbours still listed.
    const qsizetype from = gsNeighbourKeys.indexOf(gsOpenMemoKey);
    if (from < 0)
        return nullptr;
    for (qsizetype i = from + iDirection; i >= 0 && i < gsNeighbourKeys.size(); i += iDirection)
        if (QTreeWidgetItem* row = MemoRow(gsNeighbourKeys[i]))
            return row;
    return nullptr;
}

void frmMain::GoToNeighbour(int iDirection) {
    gbNavigated = false;
    if (QTreeWidgetItem* row = NeighbourRow(iDirection)) {
        lvMemos->clearSelection();
        lvMemos->setCurrentItem(row);
        row->setSelected(true);
        modCommon::SetDropHighlight(lvMemos, row);
        glViewedIndex = lvMemos->indexOfTopLevelItem(row) + 1;
        gbNavigated = true;
    }
    gobjOpenMemo = clsMemoReference();
    RefreshControls();
    if (!gbNavigated)
        return;
    gbMovedToRead = false;
    gbReceiptToSelf = false;
    FindOutWhereMemoToReside();
    clsMemo* memo = gobjOpenMemo.Memo();
    if (memo && memo->Draft()) {
        gbReachedDraft = true;
        return;
    }
    // A memo that another copy moved meanwhile ends the viewer, with the notice.
    if (!memo || !memo->CheckStillThere() || !CheckIfNewMemo()) {
        gbNavigated = false;
        gobjOpenMemo = clsMemoReference();
    }
    if (gobjViewer) {
        gobjViewer->mobjSelectedMemo = gobjOpenMemo;
        gobjViewer->msSelectedMemoFolder = gsViewerFolder;
    }
}

void frmMain::pobjRaiseMemoEvents_GoToNextMemo() {
    GoToNeighbour(1);
}

void frmMain::pobjRaiseMemoEvents_GoToPreviousMemo() {
    GoToNeighbour(-1);
}

void frmMain::pobjRaiseMemoEvents_DeleteMemo() {
    QString toFolder;
    QString fileName = gobjOpenMemo.sFileName;
    if (!gobjOpenMemo.Memo())
        return;
    if (DeleteMemoItem(nullptr, toFolder, fileName, gsResidenceFolder) && gsCurrentFolder != kNewMemosFolder)
        --glViewedIndex;
}

void frmMain::pobjRaiseMemoEvents_MoveMemo() {
    QString toFolder = gsMoveToFolder;
    QString fileName = gobjOpenMemo.sFileName;
    if (!gobjOpenMemo.Memo() || toFolder.isEmpty())
        return;
    if (DeleteMemoItem(nullptr, toFolder, fileName, gsResidenceFolder) && gsCurrentFolder != kNewMemosFolder)
        --glViewedIndex;
}
