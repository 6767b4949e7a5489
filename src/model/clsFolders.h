#pragma once

#include "model/KeyedCollection.h"
#include "model/clsFolder.h"

#include <QString>
#include <memory>

// The current user's folders, keyed by name: the five default folders, then the own folders as found
// on disk (by order number), then those created during the run. Moving a folder up or down changes
// order numbers and indexes, never the collection order.
class clsFolders {
public:
    clsFolders();
    ~clsFolders();

    // Appends a folder; no directory is made.
    clsFolder* Add(const QString& sName, qint32 lOrderIndex, qint32 lOrderNo);
    void SetUpDefaultFolders(const QString& sUserID);
    void SetUpNonDefaultFolders(const QString& sUserID);

    clsFolder* Item(const QString& sName) const { return mFolders.Item(sName); }
    clsFolder* Item(int lIndex) const { return mFolders.Item(lIndex); }
    int Count() const { return mFolders.Count(); }
    // Removes from the collection only, and closes the gap in the order indexes.
    std::unique_ptr<clsFolder> Remove(const QString& sName);
    std::unique_ptr<clsFolder> Remove(int lIndex);

    qint32 GetHighestOrderNo() const;
    qint32 GetHighestOrderIndex() const;
    // A new name, a new order number (0 keeps it), or both, on disk and in memory; the folder keeps
    // its position in the collection. False (and said) when another copy of the program has renamed
    // or removed the folder meanwhile; the folders then need to be read again.
    bool RenameFolder(const QString& sFolderName, const QString& sNewFolderName, qint32 lNewOrderNo);

    // Every folder is read again when next used: another copy of the program has moved something, and
    // where to is not known.
    void MarkAllForRefresh();

private:
    KeyedCollection<clsFolder> mFolders;
};

// The current user's folders are told that another copy of the program changed them (see
// MarkAllForRefresh), and the user with the notice sText: sWhat is "The memo" or "The folder X".
void TellMovedByAnotherCopy(const QString& sWhat);
