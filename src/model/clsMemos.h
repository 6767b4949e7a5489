#pragma once

#include "model/KeyedCollection.h"
#include "model/MemoRecord.h"
#include "model/clsMemo.h"

#include <QString>
#include <memory>

class clsFolder;

// The memos of one of the current user's folders, keyed by file name, in the order they were added.
class clsMemos {
public:
    explicit clsMemos(clsFolder* objFolder = nullptr);
    ~clsMemos();

    // The folder whose memos these are; every memo of the collection lies in it.
    clsFolder* Folder() const { return mobjFolder; }
    void SetFolder(clsFolder* objFolder);

    clsMemo* Add(const QString& sContent, const QString& sSubject, const QString& sFileName, const QString& sFrom,
                 const QString& sToUsers, const QString& sMemoDate, bool bReadReceipt, bool bCritical, bool bDraft);
    // Taken by value: a record read for the collection is handed over, not copied.
    clsMemo* Add(MemoRecord record, QString sFileName, QString sMemoDate);
    // Reads the current user's folder into the collection; in checking mode only the files not held
    // yet, counting them in lNoNewMemos. Files that another copy of the program moves away meanwhile
    // are passed over; false when the folder itself has gone that way.
    bool RetrieveMemos(const QString& sFolderName, qint32 lOrderNo, bool bCheckingForNewMemos, qint32& lNoNewMemos);

    clsMemo* Item(const QString& sFileName) const { return mMemos.Item(sFileName); }
    clsMemo* Item(int lIndex) const { return mMemos.Item(lIndex); }
    int Count() const { return mMemos.Count(); }
    // From the collection only, not from disk.
    void Clear() { mMemos.Clear(); }
    std::unique_ptr<clsMemo> Remove(const QString& sFileName) { return mMemos.Remove(sFileName); }
    std::unique_ptr<clsMemo> Remove(int lIndex) { return mMemos.Remove(lIndex); }

private:
    clsFolder* mobjFolder;
    KeyedCollection<clsMemo> mMemos;
};
