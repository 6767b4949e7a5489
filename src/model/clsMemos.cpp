#include "model/clsMemos.h"

#include "model/MemoRecord.h"
#include "model/clsMemo.h"
#include "startup/StartupGlobals.h"
#include "store/clsData.h"

clsMemos::clsMemos(clsFolder* objFolder) : mobjFolder(objFolder) {}
clsMemos::~clsMemos() = default;

void clsMemos::SetFolder(clsFolder* objFolder) {
    mobjFolder = objFolder;
    for (int i = 1; i <= mMemos.Count(); ++i)
        mMemos.Item(i)->SetFolder(objFolder);
}

clsMemo* clsMemos::Add(const QString& sContent, const QString& sSubject, const QString& sFileName, const QString& sFrom,
                       const QString& sToUsers, const QString& sMemoDate, bool bReadReceipt, bool bCritical,
                       bool bDraft) {
    auto memo = std::make_unique<clsMemo>();
    memo->SetContent(sContent);
    memo->SetSubject(sSubject);
    memo->SetFileName(sFileName);
    memo->SetFrom(sFrom);
    memo->SetToUsers(sToUsers);
    memo->SetMemoDate(sMemoDate);
    memo->SetReadReceipt(bReadReceipt);
    memo->SetCritical(bCritical);
    memo->SetDraft(bDraft);
    memo->SetFolder(mobjFolder);
    return mMemos.Append(sFileName, std::move(memo), QStringLiteral("clsMemos:Add Method"));
}

bool clsMemos::RetrieveMemos(const QString& sFolderName, qint32 lOrderNo, bool bCheckingForNewMemos,
                             qint32& lNoNewMemos) {
    const clsBusyScope busy;
    qint32 noMemosPassedDateTest = 0;
    clsData listing;
    for (QString fileName = listing.GetFirstMemo(sFolderName, lOrderNo); !fileName.isEmpty();
         fileName = listing.GetNextMemo()) {
        if (bCheckingForNewMemos && mMemos.Item(fileName))
            continue;
        clsData file;
        bool decode = true;
        const qint32 passedBefore = noMemosPassedDateTest;
        // A file still being written is left for the next look, and does not count; one moved away
        // by another copy of the program is passed over.
        if (!file.LoadDataFromFile(fileName, gsUserID, sFolderName, lOrderNo, decode, false, noMemosPassedDateTest) ||
            modMemoRecord::StillBeingWritten(file)) {
            noMemosPassedDateTest = passedBefore;
            continue;
        }
        const MemoRecord record = modMemoRecord::ReadMemoRecord(file, gsUserID);
        clsMemo* memo = Add(record.Content, record.Subject, fileName, record.From, record.ToUsers, file.GetFileDate(),
                            record.ReadReceipt, record.Critical, record.Draft);
        memo->SetNeedDecode(!decode);
        if (bCheckingForNewMemos)
            ++lNoNewMemos;
    }
    return !listing.Vanished();
}
