/*
 * Manages one folder on disk and the memos it holds. Create and RemoveDirectory go through clsData
 * and tell the user when the operation does not take effect. FoldersMemos makes the memo
 * collection on first use. RefreshMemos rereads the whole folder only while mbNeedRefresh is set.
 * CheckForNewMessages calls RetrieveMemos with its flag set and returns the count that
 * RetrieveMemos reports. If either read meets clsStoreUnreachable, it restores the pointer, and
 * the status screen if one was opened, rethrows, and leaves mbNeedRefresh set so that the next
 * look reads the folder whole.
 */
#include "model/clsFolder.h"

#include "common/modErrorHandling.h"
#include "model/clsFolders.h"
#include "model/clsMemos.h"
#include "startup/StartupGlobals.h"
#include "startup/clsUserInterface.h"
#include "store/clsData.h"

namespace {
// Above this many memos these folders slow the program down; the user is told so.
constexpr int kManyMemos = 100;
} // namespace

clsFolder::clsFolder() = default;
clsFolder::~clsFolder() = default;

clsMemos& clsFolder::FoldersMemos() {
    // Made on first use and owned here; the collection learns its folder through the constructor.
    if (!mobjFoldersMemos)
        mobjFoldersMemos = std::make_unique<clsMemos>(this);
    return *mobjFoldersMemos;
}

void clsFolder::SetFoldersMemos(std::unique_ptr<clsMemos> objMemos) {
    mobjFoldersMemos = std::move(objMemos);
    // A null collection is accepted, and FoldersMemos then makes an empty one on its next call.
    if (mobjFoldersMemos)
        mobjFoldersMemos->SetFolder(this);
}

bool clsFolder::Create(const QString& sUserID) {
    // A false result from SaveFolder is shown to the user as a name clash.
    if (clsData().SaveFolder(msName, sUserID, mlOrderNo))
        return true;
    UserInterface().ShowInfoMessage(QStringLiteral("There is already a folder called '") + msName + '\'');
    return false;
}

bool clsFolder::RemoveDirectory() {
    clsData data;
    // The outcome comes back as flags on the data object, tested below in order: in use, not
    // empty, vanished. Only the first that holds is shown to the user.
    data.DeleteFolder(msName, gsUserID, mlOrderNo);
    if (data.InUse())
        UserInterface().ShowInfoMessage(QStringLiteral("The folder ") + msName + QStringLiteral(": ") +
                                        kInUseOnAnotherMachine);
    else if (data.NotEmpty())
        UserInterface().ShowInfoMessage(QStringLiteral("The folder ") + msName +
                                        QStringLiteral(" still holds a memo that another copy of Kelvanote running "
                                                       "under your user ID has put there - The folder has not been "
                                                       "deleted, and its memos will be listed"));
    else if (data.Vanished())
        TellMovedByAnotherCopy(QStringLiteral("The folder ") + msName);
    // True only when none of the three flags is set.
    return !data.InUse() && !data.Vanished() && !data.NotEmpty();
}

clsMemos& clsFolder::RefreshMemos() {
    clsMemos& memos = FoldersMemos();
    // Held memos are returned unchanged until something sets mbNeedRefresh.
    if (!mbNeedRefresh)
        return memos;
    UserInterface().ChangePointerToHourglass();
    // Captured once, so the status screen is closed only if it was opened, even if gbMainFormSetUp
    // changes during the read.
    const bool statusShown = gbMainFormSetUp;
    if (statusShown)
        UserInterface().ShowStatusScreen(QStringLiteral("Retrieving Memos - Please Wait..."));
    qint32 noNewMemos = 0;
    // A re-read starts afresh: what was held may have moved meanwhile, and is on disk once if at all.
    memos.Clear();
    bool found = false;
    try {
        found = memos.RetrieveMemos(msName, mlOrderNo, false, noNewMemos);
    } catch (const modErrorHandling::clsStoreUnreachable&) {
        // The store went out of reach during the read: what was read is no whole folder, and the
        // next look reads it all again.
        memos.Clear();
        UserInterface().ChangePointerToDefault();
        if (statusShown)
            UserInterface().CloseStatusScreen();
        // mbNeedRefresh is still set at this point, so the next call rereads the folder.
        throw;
    }
    mbNeedRefresh = false;
    // A false result from RetrieveMemos marks the folder as gone.
    mbGone = !found;
    UserInterface().ChangePointerToDefault();
    if (statusShown)
        UserInterface().CloseStatusScreen();
    if (!found)
        TellMovedByAnotherCopy(QStringLiteral("The folder ") + msName);

    // Only these three folders get the warning, and only above kManyMemos: 101 memos warn, 100 do
    // not.
    const bool warnedFolder = msName == kNewMemosFolder || msName == kReadMemosFolder || msName == kSentMemosFolder;
    if (warnedFolder && memos.Count() > kManyMemos)
        UserInterface().ShowInfoMessage(
            QStringLiteral("Kelvanote does not run efficiently when there are too many memos in either [New Memos], "
                           "[Read Memos] or [Sent Memos] - There are currently ") +
            QString::number(memos.Count()) + QStringLiteral(" memos in the ") + msName +
            QStringLiteral(" folder - Please either delete memos from this folder or move memos into another folder "
                           "(you can create a new folder by clicking Create New Folder)"));
    return memos;
}

qint32 clsFolder::CheckForNewMessages() {
    UserInterface().ChangePointerToHourglass();
    qint32 noNewMemos = 0;
    try {
        FoldersMemos().RetrieveMemos(msName, mlOrderNo, true, noNewMemos);
    } catch (const modErrorHandling::clsStoreUnreachable&) {
        // Read whole at the next look.
        mbNeedRefresh = true;
        UserInterface().ChangePointerToDefault();
        throw;
    }
    UserInterface().ChangePointerToDefault();
    return noNewMemos;
}
