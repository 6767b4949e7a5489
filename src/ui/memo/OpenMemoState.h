#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>

class clsMemo;
class frmSentMessage;

// A memo named by the current user's folder that its file lies in and its file name. The memo
// windows hold memos this way, so an event that removes a memo from its folder's collection leaves
// them a name to look up, never a freed object.
struct clsMemoReference {
    QString sFolderName;
    QString sFileName;

    bool IsNone() const { return sFileName.isEmpty(); }
    // The memo in its folder's collection; nothing when it is not (or no longer) there.
    clsMemo* Memo() const;
};

// The memo being opened from the main window's list and shown in the viewer. The main window keeps
// it; the viewer reads and sets it while it asks for the next or previous memo, a delete or a move.
extern clsMemoReference gobjOpenMemo;
// The list key (file name) of the open memo when it was opened.
extern QString gsOpenMemoKey;
extern QPointer<frmSentMessage> gobjViewer;
// The folder handed to the viewer as the memo's folder: the folder shown, or "[Read Memos]" once a new
// memo has been moved there.
extern QString gsViewerFolder;
// The folder the open memo lies in now.
extern QString gsResidenceFolder;
extern QString gsViewerReturn;
// The viewer's choice of folder for a move.
extern QString gsMoveToFolder;
// 1-based list position of the memo shown.
extern qint32 glViewedIndex;
extern bool gbNavigated;
extern bool gbMovedToRead;
extern bool gbReceiptToSelf;
extern bool gbReachedDraft;
// The keys of the list's rows, in list order, when the memo shown was opened or reached. Rows come
// and go while the viewer is open (new memos arrive, a memo moves to "[Read Memos]"); the next and
// previous memos are found among these by key, not by a position that may have shifted.
extern QStringList gsNeighbourKeys;

namespace modOpenMemo {
// No memo open, no viewer, nothing navigated.
void ResetState();
} // namespace modOpenMemo
