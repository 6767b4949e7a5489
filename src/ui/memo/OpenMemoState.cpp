/*
 * Defines the open-memo state shared by the main window and the viewer, and resolves a
 * folder-and-file reference to the memo now held in the current user's folders. ResetState returns
 * every piece of that state to its empty value.
 */
#include "ui/memo/OpenMemoState.h"

#include "model/ModelGlobals.h"
#include "model/clsFolder.h"
#include "model/clsFolders.h"
#include "model/clsMemos.h"
#include "model/clsUser.h"
#include "ui/memo/frmSentMessage.h"

clsMemoReference gobjOpenMemo;
QString gsOpenMemoKey;
QPointer<frmSentMessage> gobjViewer;
QString gsViewerFolder;
QString gsResidenceFolder;
QString gsViewerReturn;
QString gsMoveToFolder;
qint32 glViewedIndex = 0;
bool gbNavigated = false;
bool gbMovedToRead = false;
bool gbReceiptToSelf = false;
bool gbReachedDraft = false;
QStringList gsNeighbourKeys;

clsMemo* clsMemoReference::Memo() const {
    if (IsNone() || !gobjUser)
        return nullptr;
    // Looked up afresh on each call, so a missing folder or file gives nullptr.
    clsFolder* folder = gobjUser->UsersFolders().Item(sFolderName);
    return folder ? folder->FoldersMemos().Item(sFileName) : nullptr;
}

namespace modOpenMemo {

void ResetState() {
    // A default reference has an empty file name, so IsNone holds afterwards.
    gobjOpenMemo = clsMemoReference();
    gsOpenMemoKey.clear();
    gobjViewer = nullptr;
    gsViewerFolder.clear();
    gsResidenceFolder.clear();
    gsViewerReturn.clear();
    gsMoveToFolder.clear();
    glViewedIndex = 0;
    gbNavigated = false;
    gbMovedToRead = false;
    gbReceiptToSelf = false;
    gbReachedDraft = false;
    gsNeighbourKeys.clear();
}

} // namespace modOpenMemo
