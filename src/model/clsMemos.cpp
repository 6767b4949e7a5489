#include "model/clsMemos.h"

#include "model/MemoRecord.h"
#include "model/RecipientsList.h"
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
    const MemoRecord record{sContent,     sSubject,  sFrom, sToUsers, modCommon::ParseUserString(sToUsers),
                            bReadReceipt, bCritical, bDraft};
    return Add(record, sFileName, sMemoDate);
}

clsMemo* clsMemos::Add(const MemoRecord& record, const QString& sFileName, const QString& sMemoDate) {
    auto memo = std::make_unique<clsMemo>();
    memo->SetContent(record.Content);
    memo->SetSubject(record.Subject);
    memo->SetFileName(sFileName);
    memo->SetFrom(record.From);
    memo->SetToUsers(record.ToUsers, record.Recipients);
    memo->SetMemoDate(sMemoDate);
    memo->SetReadReceipt(record.ReadReceipt);
    memo->SetCritical(record.Critical);
    memo->SetDraft(record.Draft);
    memo->SetFolder(mobjFolder);
    return mMemos.Append(sFileName, std::move(memo), QStringLiteral("clsMemos:Add Method"));
}

bool clsMemos::RetrieveMemos(const QString& sFolderName, qint32 lOrderNo, bool bCheckingForNewMemos,
                             qint32& lNoNewMemos) {
    const clsBusyScope busy;
    qint32 noMemosPassedDateTest = 0;
    clsData listing;
    // One reader for every file of the folder: one buffer, and the folder opened once.
    clsData file;
    for (QString fileName = listing.GetFirstMemo(sFolderName, lOrderNo); !fileName.isEmpty();
         fileName = listing.GetNextMemo()) {
        if (bCheckingForNewMemos && mMemos.Item(fileName))
            continue;
        bool decode = true;
        const qint32 passedBefore = noMemosPassedDateTest;
        // A file still being written is left for the next look, and does not count; one moved away
        // by another copy of the program is passed over.
        std::optional<MemoRecord> record;
        if (file.LoadDataFromFile(fileName, gsUserID, sFolderName, lOrderNo, decode, false, noMemosPassedDateTest))
            record = modMemoRecord::ReadMemoRecord(file, gsUserID);
        if (!record) {
            noMemosPassedDateTest = passedBefore;
            continue;
        }
        clsMemo* memo = Add(*record, fileName, file.GetFileDate());
        memo->SetNeedDecode(!decode);
        if (bCheckingForNewMemos)
            ++lNoNewMemos;
    }
    return !listing.Vanished();
}
