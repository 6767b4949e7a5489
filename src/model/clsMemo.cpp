#include "model/clsMemo.h"

#include "common/TextRules.h"
#include "common/modErrorHandling.h"
#include "model/ModelGlobals.h"
#include "model/RecipientsList.h"
#include "model/clsFolder.h"
#include "model/clsFolders.h"
#include "model/clsUser.h"
#include "model/clsUsers.h"
#include "startup/StartupGlobals.h"
#include "startup/clsUserInterface.h"
#include "store/clsData.h"

namespace {

QString BooleanText(bool b) {
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

clsFolder* CurrentUsersFolder(const QString& sFolderName) {
    return gobjUser ? gobjUser->UsersFolders().Item(sFolderName) : nullptr;
}

} // namespace

const QString& clsMemo::Content() {
    if (!mbNeedDecode)
        return msContent;
    if (!mobjFolder)
        modErrorHandling::HandleFailure(91, QStringLiteral("clsMemo:Content Property Get"),
                                        QStringLiteral("Object variable or With block variable not set"));
    UserInterface().ChangePointerToHourglass();
    clsData data;
    bool decode = true;
    qint32 noDeferral = -1;
    // The file was read whole up to its content before; one that is cut short now was changed.
    const bool read = data.LoadDataFromFile(msFileName, gsUserID, mobjFolder->Name(), mobjFolder->OrderNo(), decode,
                                            true, noDeferral);
    if (!read && !data.Vanished() && !data.InUse())
        data.RaiseTamperedFileError();
    UserInterface().ChangePointerToDefault();
    if (data.InUse()) {
        // Read at the next asking, once the other machine has let go of it.
        UserInterface().ShowInfoMessage(QStringLiteral("The memo: ") + kInUseOnAnotherMachine);
        return msContent;
    }
    msContent = read ? data.GetParameter(QStringLiteral("Content")) : QString();
    mbNeedDecode = false;
    if (!read) {
        mbGone = true;
        mobjFolder->SetNeedRefresh(true);
        TellMovedByAnotherCopy(QStringLiteral("The memo"));
    }
    return msContent;
}

bool clsMemo::CheckStillThere() {
    if (!mbGone && mobjFolder &&
        clsData::MemoFileExists(gsUserID, mobjFolder->Name(), mobjFolder->OrderNo(), msFileName))
        return true;
    // Every file looks gone where the share itself has gone: that is no move by another copy.
    if (modErrorHandling::UnreachableIsNoStop() && modErrorHandling::IsStoreUnreachable(0))
        throw modErrorHandling::clsStoreUnreachable{0, clsData::UserDirectory(gsUserID)};
    if (!mbGone) {
        mbGone = true;
        if (mobjFolder)
            mobjFolder->SetNeedRefresh(true);
        TellMovedByAnotherCopy(QStringLiteral("The memo"));
    }
    return false;
}

void clsMemo::SetFrom(QString sFrom) {
    msFrom = std::move(sFrom);
    mbFromExpanded = false;
}

void clsMemo::SetToUsers(QString sToUsers) {
    msToUsers = std::move(sToUsers);
    msRecipients.clear();
    mlCursor = 0;
    mbToUsersExpanded = false;
}

QString clsMemo::ExpandUser(const QString& sUserID) {
    const clsUser* account = gobjUsers ? gobjUsers->Item(sUserID) : nullptr;
    if (account)
        return gobjUsers->ShownName(*account);
    // Made at its full size at once: a list of memos from people without an account makes many.
    const QString userID = modText::ForTerminal(sUserID);
    QString shown;
    shown.reserve(userID.size() + 2);
    return shown.append(u'<').append(userID).append(u'>');
}

const QString& clsMemo::FromExpanded() {
    if (!mbFromExpanded) {
        msFromExpanded = ExpandUser(msFrom);
        mbFromExpanded = true;
    }
    return msFromExpanded;
}

const QString& clsMemo::ToUsersExpanded() {
    if (!mbToUsersExpanded) {
        // Joined by hand: a single name is shared, not copied.
        msToUsersExpanded.clear();
        const QStringList recipients = modCommon::ParseUserString(msToUsers);
        for (qsizetype i = 0; i < recipients.size(); ++i) {
            if (i > 0)
                msToUsersExpanded += QLatin1String(", ");
            msToUsersExpanded += ExpandUser(recipients[i]);
        }
        mbToUsersExpanded = true;
    }
    return msToUsersExpanded;
}

void clsMemo::ResetToFrom() {
    mbFromExpanded = false;
    mbToUsersExpanded = false;
}

QString clsMemo::GetFirstUserID() {
    msRecipients = modCommon::ParseUserString(msToUsers);
    mlCursor = 0;
    return msRecipients.value(mlCursor);
}

QString clsMemo::GetNextUserID() {
    if (mlCursor < msRecipients.size())
        ++mlCursor;
    return msRecipients.value(mlCursor);
}

void clsMemo::AddParameters(clsData& data) {
    data.AddParameter(QStringLiteral("Critical"), BooleanText(mbCritical));
    data.AddParameter(QStringLiteral("Draft"), BooleanText(mbDraft));
    data.AddParameter(QStringLiteral("From"), msFrom);
    data.AddParameter(QStringLiteral("ReadReceipt"), BooleanText(mbReadReceipt));
    data.AddParameter(QStringLiteral("Subject"), msSubject);
    data.AddParameter(QStringLiteral("To"), msToUsers);
    // Readers that leave the content unread stop at it, so it must come last.
    data.AddParameter(QStringLiteral("Content"), Content());
}

void clsMemo::SaveMemo(const QString& sUserID, const QString& sFolderName) {
    const QString userID = modCommon::AccountUserID(sUserID.isEmpty() ? gsUserID : sUserID);
    const QString folderName = !sFolderName.isEmpty() ? sFolderName : mbDraft ? kDraftMemosFolder : kSentMemosFolder;
    clsData data;
    AddParameters(data);
    QString fileName;
    msMemoDate = data.SaveDataToFile(fileName, userID, folderName);
    msFileName = fileName;
    msSavedUserID = userID;
    msSavedFolderName = folderName;
}

bool clsMemo::DeliverMemo(const QString& sUserID, const QString& sFolderName) {
    const QString userID = modCommon::AccountUserID(sUserID);
    clsData data;
    AddParameters(data);
    QString fileName;
    QString date;
    if (!data.DeliverDataToFile(fileName, userID, sFolderName, date))
        return false;
    msMemoDate = date;
    msFileName = fileName;
    msSavedUserID = userID;
    msSavedFolderName = sFolderName;
    return true;
}

bool clsMemo::CopyMemo(const QString& sToUserID, const QString& sToFolder, QString* sNewFileName) {
    if (msSavedFolderName.isEmpty())
        return false;
    QString newFileName;
    const bool copied = clsData().Copy(msSavedUserID, msSavedFolderName, modCommon::AccountUserID(sToUserID), sToFolder,
                                       msFileName, 0, 0, newFileName);
    if (sNewFileName)
        *sNewFileName = copied ? newFileName : QString();
    return copied;
}

QString clsMemo::DeleteMemoFile(const QString& sFolderName, qint32 lOrderNo, const QString& sToFolderName,
                                qint32 lToFolderOrderNo) {
    clsData data;
    const QString newFileName =
        data.DeleteFile(gsUserID, sFolderName, msFileName, lOrderNo, sToFolderName, lToFolderOrderNo);
    mbInUse = data.InUse();
    if (mbInUse) {
        UserInterface().ShowInfoMessage(QStringLiteral("The memo: ") + kInUseOnAnotherMachine);
        return msFileName;
    }
    msFileName = newFileName;
    // The memo follows its file, so a content not read yet is found in the new folder.
    const QString target = sToFolderName.isEmpty() ? kTrashFolder : sToFolderName;
    mobjFolder = msFileName.isEmpty() ? nullptr : CurrentUsersFolder(target);
    if (data.Vanished()) {
        mbGone = true;
        // Another copy of the program moved it first: both folders have changed, and where the memo
        // went is not known.
        for (const QString& name : {sFolderName, target})
            if (clsFolder* folder = CurrentUsersFolder(name))
                folder->SetNeedRefresh(true);
        TellMovedByAnotherCopy(QStringLiteral("The memo"));
    }
    return msFileName;
}

bool clsMemo::DeleteMemoFileWithoutSendingToTrash(const QString& sFolderName, qint32 lOrderNo) {
    // The same user's program elsewhere may have moved or deleted the file already: gone is gone.
    clsData data;
    data.DeleteFileWithoutTrash(gsUserID, sFolderName, msFileName, lOrderNo);
    mbInUse = data.InUse();
    if (mbInUse)
        return false;
    mobjFolder = nullptr;
    return true;
}
