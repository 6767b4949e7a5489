/*
 * Keeps the current user's folders in one keyed collection and keeps the order indexes of the own
 * folders with no gaps when one leaves. Default folders are appended with order 0 and their
 * directories made, while own folders come from the store's listing with the index and number it
 * reports. RenameFolder checks the new name in memory, then renames on disk, and only after that
 * changes the folder and its key. A folder found gone on disk marks every folder to be read again
 * through TellMovedByAnotherCopy.
 */
#include "model/clsFolders.h"

#include "model/ModelGlobals.h"
#include "model/clsFolder.h"
#include "model/clsUser.h"
#include "startup/StartupGlobals.h"
#include "startup/clsUserInterface.h"
#include "store/clsData.h"

#include <algorithm>

clsFolders::clsFolders() = default;
clsFolders::~clsFolders() = default;

clsFolder* clsFolders::Add(const QString& sName, qint32 lOrderIndex, qint32 lOrderNo) {
    auto folder = std::make_unique<clsFolder>();
    folder->SetName(sName);
    folder->SetOrderIndex(lOrderIndex);
    folder->SetOrderNo(lOrderNo);
    return mFolders.Append(sName, std::move(folder), QStringLiteral("clsFolders:Add Method"));
}

void clsFolders::SetUpDefaultFolders(const QString& sUserID) {
    // Each default folder is appended before Create is called, so it stays in the collection even
    // when Create reports that another copy made it first.
    for (const QString& name : {kNewMemosFolder, kReadMemosFolder, kSentMemosFolder, kDraftMemosFolder, kTrashFolder})
        Add(name, 0, 0)->Create(sUserID);
}

void clsFolders::SetUpNonDefaultFolders(const QString& sUserID) {
    clsData listing;
    qint32 orderIndex = 0;
    qint32 orderNo = 0;
    // The listing sets orderIndex and orderNo for each name it returns, and an empty name ends the
    // loop.
    for (QString name = listing.GetFirstNonDefFolder(sUserID, orderIndex, orderNo); !name.isEmpty();
         name = listing.GetNextNonDefFolder(orderIndex, orderNo))
        Add(name, orderIndex, orderNo);
}

std::unique_ptr<clsFolder> clsFolders::Remove(const QString& sName) {
    return Remove(mFolders.IndexOf(sName));
}

std::unique_ptr<clsFolder> clsFolders::Remove(int lIndex) {
    std::unique_ptr<clsFolder> removed = mFolders.Remove(lIndex);
    // When the collection gives nothing back, no order index is shifted.
    if (!removed)
        return removed;
    // Example: with own folders at indexes 1, 2 and 3, removing index 2 moves 3 down to 2.
    const qint32 gap = removed->OrderIndex();
    for (int i = 1; i <= mFolders.Count(); ++i)
        if (clsFolder* folder = mFolders.Item(i); folder->OrderIndex() > gap)
            folder->SetOrderIndex(folder->OrderIndex() - 1);
    return removed;
}

qint32 clsFolders::GetHighestOrderNo() const {
    // Starting at 0 means that with only default folders the result is 0.
    qint32 highest = 0;
    for (int i = 1; i <= mFolders.Count(); ++i)
        highest = std::max(highest, mFolders.Item(i)->OrderNo());
    return highest;
}

qint32 clsFolders::GetHighestOrderIndex() const {
    qint32 highest = 0;
    for (int i = 1; i <= mFolders.Count(); ++i)
        highest = std::max(highest, mFolders.Item(i)->OrderIndex());
    return highest;
}

bool clsFolders::RenameFolder(const QString& sFolderName, const QString& sNewFolderName, qint32 lNewOrderNo) {
    const QString source = QStringLiteral("clsFolder:RenameFolder Method");
    const int index = mFolders.IndexOf(sFolderName);
    if (index == 0)
        modErrorHandling::HandleFailure(5, source, QStringLiteral("There is no folder called '") + sFolderName + '\'');
    clsFolder* folder = mFolders.Item(index);
    // Names are compared without case, so a change of case alone skips the duplicate check and
    // keeps the old key.
    const bool newKey = folder->Name().toUpper() != sNewFolderName.toUpper();
    // A name taken by another folder is refused before anything changes on disk.
    if (newKey && mFolders.IndexOf(sNewFolderName) != 0)
        KeyedCollection<clsFolder>::FailDuplicateKey(source);
    clsData data;
    // The disk is changed first, so a failure here leaves the folder in memory unchanged.
    if (!data.RenameFolder(folder->Name(), sNewFolderName, gsUserID, folder->OrderNo(), lNewOrderNo)) {
        if (data.InUse())
            UserInterface().ShowInfoMessage(QStringLiteral("The folder ") + folder->Name() + QStringLiteral(": ") +
                                            kInUseOnAnotherMachine);
        else
            TellMovedByAnotherCopy(QStringLiteral("The folder ") + folder->Name());
        return false;
    }
    folder->SetName(sNewFolderName);
    if (lNewOrderNo != 0)
        folder->SetOrderNo(lNewOrderNo);
    if (newKey)
        mFolders.ReKey(index, sNewFolderName, source);
    return true;
}

void clsFolders::MarkAllForRefresh() {
    for (int i = 1; i <= mFolders.Count(); ++i)
        mFolders.Item(i)->SetNeedRefresh(true);
}

void TellMovedByAnotherCopy(const QString& sWhat) {
    // With no user signed in, only the notice is shown.
    if (gobjUser)
        gobjUser->UsersFolders().MarkAllForRefresh();
    UserInterface().ShowInfoMessage(sWhat + QStringLiteral(": ") + kMovedByAnotherCopy);
}
