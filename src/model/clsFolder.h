#pragma once

#include "store/DefaultFolders.h"

#include <QString>
#include <memory>

class clsMemos;

// Told when another copy of the program, signed in as the same user, moved what the user acted on.
inline const QString kMovedByAnotherCopy =
    QStringLiteral("This has been moved, renamed or deleted by another copy of Kelvanote running under your user ID - "
                   "The list will be refreshed");

// Told when a share refuses to move or remove a file that another machine holds open.
inline const QString kInUseOnAnotherMachine =
    QStringLiteral("This is in use on another machine and has not been moved or deleted - Please try again in a "
                   "moment");

// One of the current user's folders, holding its memos once they have been read.
class clsFolder {
public:
    clsFolder();
    ~clsFolder();

    const QString& Name() const { return msName; }
    void SetName(const QString& sName) { msName = sName; }
    // 0 for a default folder; otherwise the number in its directory name.
    qint32 OrderNo() const { return mlOrderNo; }
    void SetOrderNo(qint32 lOrderNo) { mlOrderNo = lOrderNo; }
    // 0 for a default folder; otherwise its position 1..n among the user's own folders as shown.
    qint32 OrderIndex() const { return mlOrderIndex; }
    void SetOrderIndex(qint32 lOrderIndex) { mlOrderIndex = lOrderIndex; }
    bool NeedRefresh() const { return mbNeedRefresh; }
    void SetNeedRefresh(bool bNeedRefresh) { mbNeedRefresh = bNeedRefresh; }

    // Created empty when first read without one set. Setting nothing drops the memos.
    clsMemos& FoldersMemos();
    void SetFoldersMemos(std::unique_ptr<clsMemos> objMemos);

    // False when another copy of the program made a folder of this name meanwhile (the user is told).
    bool Create(const QString& sUserID);
    // False when another copy of the program removed or changed the folder first (the user is told).
    bool RemoveDirectory();
    // Reads the folder when it is marked for it, giving it exactly the memos on disk.
    clsMemos& RefreshMemos();
    // The last read found the folder gone: another copy of the program renamed or removed it.
    bool Gone() const { return mbGone; }
    qint32 CheckForNewMessages();

private:
    QString msName;
    qint32 mlOrderNo = 0;
    qint32 mlOrderIndex = 0;
    bool mbNeedRefresh = true;
    bool mbGone = false;
    std::unique_ptr<clsMemos> mobjFoldersMemos;
};
