#pragma once

#include <QString>
#include <QStringList>
#include <utility>

class clsData;
class clsFolder;

// One memo: the values of its file, the file's name and date, and derived values.
class clsMemo {
public:
    const QString& FileName() const { return msFileName; }
    void SetFileName(QString sFileName) { msFileName = std::move(sFileName); }
    const QString& Subject() const { return msSubject; }
    void SetSubject(QString sSubject) { msSubject = std::move(sSubject); }
    // Reads the content from the memo's folder first when it has not been read yet.
    const QString& Content();
    void SetContent(QString sContent) { msContent = std::move(sContent); }
    const QString& From() const { return msFrom; }
    void SetFrom(QString sFrom);
    const QString& ToUsers() const { return msToUsers; }
    // The recipients list; its user IDs are parsed from it when asked for, so a folder of many memos
    // holds each list as one text.
    void SetToUsers(QString sToUsers);
    const QString& MemoDate() const { return msMemoDate; }
    void SetMemoDate(QString sMemoDate) { msMemoDate = std::move(sMemoDate); }
    bool Critical() const { return mbCritical; }
    void SetCritical(bool bCritical) { mbCritical = bCritical; }
    bool ReadReceipt() const { return mbReadReceipt; }
    void SetReadReceipt(bool bReadReceipt) { mbReadReceipt = bReadReceipt; }
    bool Draft() const { return mbDraft; }
    void SetDraft(bool bDraft) { mbDraft = bDraft; }
    bool NeedDecode() const { return mbNeedDecode; }
    void SetNeedDecode(bool bNeedDecode) { mbNeedDecode = bNeedDecode; }
    // The memo's file was found gone when it was read or moved: another copy of the program moved it.
    bool Gone() const { return mbGone; }
    // The last move or removal was refused because another machine holds the file open: the memo
    // stays where it is.
    bool InUse() const { return mbInUse; }
    // Whether the memo's file is still in its folder; when it is not, the user is told that another
    // copy of the program moved it, and the folder is marked to be read again.
    bool CheckStillThere();
    // The current user's folder that the memo's file lies in; nothing for a memo not in one.
    clsFolder* Folder() const { return mobjFolder; }
    void SetFolder(clsFolder* objFolder) { mobjFolder = objFolder; }

    // Sender and recipients as shown, worked out on first use and kept until ResetToFrom.
    const QString& FromExpanded();
    const QString& ToUsersExpanded();
    void ResetToFrom();

    QString GetFirstUserID();
    QString GetNextUserID();

    void SaveMemo(const QString& sUserID, const QString& sFolderName);
    // Saves the memo into a default folder of another user (a read receipt into her "[New Memos]");
    // false when that folder is not there or refuses it.
    bool DeliverMemo(const QString& sUserID, const QString& sFolderName);
    // False when the copy could not be made; sNewFileName, when given, receives the copy's name.
    bool CopyMemo(const QString& sToUserID, const QString& sToFolder, QString* sNewFileName = nullptr);
    QString DeleteMemoFile(const QString& sFolderName, qint32 lOrderNo, const QString& sToFolderName,
                           qint32 lToFolderOrderNo);
    // False when the file could not be removed (held open on another machine; the user is told).
    bool DeleteMemoFileWithoutSendingToTrash(const QString& sFolderName, qint32 lOrderNo);

private:
    void AddParameters(clsData& data);
    static QString ExpandUser(const QString& sUserID);

    QString msFileName;
    QString msSubject;
    QString msContent;
    QString msFrom;
    QString msToUsers;
    QString msMemoDate;
    bool mbCritical = false;
    bool mbReadReceipt = false;
    bool mbDraft = false;
    bool mbNeedDecode = false;
    bool mbGone = false;
    bool mbInUse = false;
    clsFolder* mobjFolder = nullptr;

    // Parsed by GetFirstUserID, for GetNextUserID.
    QStringList msRecipients;
    qsizetype mlCursor = 0;
    QString msFromExpanded;
    bool mbFromExpanded = false;
    QString msToUsersExpanded;
    bool mbToUsersExpanded = false;
    // Where SaveMemo last wrote the file, for CopyMemo.
    QString msSavedUserID;
    QString msSavedFolderName;
};
