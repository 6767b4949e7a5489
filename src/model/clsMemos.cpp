#include "model/clsMemos.h"

#include "model/RecipientsList.h"
#include "model/clsMemo.h"
#include "startup/StartupGlobals.h"
#include "store/StoreChecks.h"
#include "store/clsData.h"

namespace {

// The flags of a memo file are the words "True" and "False"; anything else was not written by us.
bool BooleanParameter(const clsData& data, const QString& sName) {
    const QString value = data.GetParameter(sName);
    if (value != QLatin1String("True") && value != QLatin1String("False"))
        data.RaiseTamperedFileError();
    return value == QLatin1String("True");
}

} // namespace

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

void clsMemos::RetrieveMemos(const QString& sFolderName, qint32 lOrderNo, bool bCheckingForNewMemos,
                             qint32& lNoNewMemos) {
    gbBusy = true;
    qint32 noMemosPassedDateTest = 0;
    clsData listing;
    for (QString fileName = listing.GetFirstMemo(sFolderName, lOrderNo); !fileName.isEmpty();
         fileName = listing.GetNextMemo()) {
        if (bCheckingForNewMemos && mMemos.Item(fileName))
            continue;
        clsData file;
        bool decode = true;
        const qint32 passedBefore = noMemosPassedDateTest;
        // A file still being written is left for the next look, and does not count.
        if (!file.LoadDataFromFile(fileName, gsUserID, sFolderName, lOrderNo, decode, false, noMemosPassedDateTest)) {
            noMemosPassedDateTest = passedBefore;
            continue;
        }
        const QString from = file.GetParameter(QStringLiteral("From"));
        const QString toUsers = file.GetParameter(QStringLiteral("To"));
        // User IDs read from a file may later build paths (replies, read receipts).
        const QStringList recipients = modCommon::ParseUserString(toUsers);
        bool plainNames = modCommon::IsPlainName(from);
        for (const QString& userID : recipients)
            plainNames = plainNames && modCommon::IsPlainName(userID);
        if (!plainNames)
            file.RaiseTamperedFileError();
        const bool ownMemo =
            from.compare(gsUserID, Qt::CaseInsensitive) == 0 || recipients.contains(gsUserID, Qt::CaseInsensitive);
        if (!ownMemo)
            file.RaiseIllegalFileError();

        clsMemo* memo =
            Add(file.GetParameter(QStringLiteral("Content")), file.GetParameter(QStringLiteral("Subject")), fileName,
                from, toUsers, file.GetFileDate(), BooleanParameter(file, QStringLiteral("ReadReceipt")),
                BooleanParameter(file, QStringLiteral("Critical")), BooleanParameter(file, QStringLiteral("Draft")));
        memo->SetNeedDecode(!decode);
        if (bCheckingForNewMemos)
            ++lNoNewMemos;
    }
    gbBusy = false;
}
