#include "store/clsData.h"

#include "common/TextRules.h"
#include "common/modErrorHandling.h"
#include "store/FilePublish.h"
#include "store/FolderNameReservation.h"
#include "store/StoreFiles.h"
#include "store/clsDataInternal.h"
#include <QFile>
#include <QHash>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

using modDataInternal::FolderSharing;
using modDataInternal::MemoFileSharing;
using modDataInternal::Root;
using modDataInternal::Source;
using modErrorHandling::HandleError;
using modErrorHandling::HandleSystemError;
using modStoreFiles::DirEntry;

// ---------------------------------------------------------------------------------------------
// File and folder operations

bool clsData::Copy(const QString& sFromUserID, const QString& sFromFolderName, const QString& sToUserID,
                   const QString& sToFolderName, const QString& sFromFileName, qint32 lFromFolderOrderNo,
                   qint32 lToFolderOrderNo, QString& sNewFileName) {
    const QString targetDir = FolderDirectory(sToUserID, sToFolderName, lToFolderOrderNo);
    modStoreFiles::StoreDirectory directory;
    // A recipient whose folder is gone, or is a link or a file, does not receive the memo; the others
    // still do, and the sender is told who did not.
    QString level;
    if (directory.Open(Root(), targetDir, level) != 0)
        return false;
    // Read as every memo file is read: through its folder, opened level by level.
    modStoreFiles::FileTimes times;
    mFile = {sFromUserID, sFromFolderName, lFromFolderOrderNo, sFromFileName};
    if (const int err = ReadFile(times)) {
        if (err == modStoreFiles::kForeignEntry)
            RaiseTamperedFileError();
        mbVanished = err == ENOENT;
        return false;
    }
    QString chosen;
    if (modStoreFiles::PublishNewFile(directory.Fd(), sFromFileName, mBytes, times.Modified,
                                      MemoFileSharing(sToFolderName, lToFolderOrderNo), chosen) != 0)
        return false;
    sNewFileName = chosen;
    return true;
}

bool clsData::CanNameMemosFor(const QString& sUserID) {
    modStoreFiles::StoreDirectory root;
    QString level;
    const long nameMax = root.Open(Root(), Root(), level) == 0 ? modPublish::NameMax(root.Fd()) : 255;
    const qsizetype id = QFile::encodeName(sUserID).size();
    constexpr qsizetype kStampSuffixExt = 14 + 6 + 4; // "-YYMMDD-HHMMSS", "~99999", ".KVN"
    return kValidationText.size() + id <= nameMax && id + kStampSuffixExt <= nameMax;
}

bool clsData::IsFolderDirectory(const QString& sUserID, const QString& sFolderName, qint32 lOrderNo) {
    modStoreFiles::StoreDirectory directory;
    QString level;
    return directory.Open(Root(), FolderDirectory(sUserID, sFolderName, lOrderNo), level) == 0;
}

bool clsData::MemoFileExists(const QString& sUserID, const QString& sFolderName, qint32 lOrderNo,
                             const QString& sFileName) {
    modStoreFiles::StoreDirectory directory;
    return OpenDirectory(FolderDirectory(sUserID, sFolderName, lOrderNo), directory, "MemoFileExists") == 0 &&
           modStoreFiles::ExistsAt(directory.Fd(), sFileName + kFileExt);
}

// A failure that another machine causes for a moment (it holds the file open) or another copy of the
// program (it moved the file first) is told to the user, never fatal; anything else is.
bool clsData::NoteRaced(int iErr, const QString& sPath, const char* procedure) {
    if (iErr == 0)
        return false;
    // A share gone leaves its folders missing: nothing was moved by another copy then.
    if ((iErr == ENOENT || iErr == modPublish::kVanished) && modErrorHandling::UnreachableIsNoStop() &&
        modErrorHandling::IsStoreUnreachable(0))
        HandleSystemError(iErr == ENOENT ? ENOENT : ENOTCONN, Source(procedure), sPath);
    if (iErr == ENOENT || iErr == modPublish::kVanished)
        mbVanished = true;
    else if (modPublish::IsTransient(iErr))
        mbInUse = true;
    else
        HandleSystemError(iErr, Source(procedure), sPath);
    return true;
}

QString clsData::DeleteFile(const QString& sUserID, const QString& sFolderName, const QString& sFileName,
                            qint32 lFolderOrderNo, const QString& sToFolderName, qint32 lToFolderOrderNo) {
    QString target = sToFolderName;
    if (target.isEmpty() && sFolderName.compare(kTrashFolder, Qt::CaseInsensitive) != 0)
        target = kTrashFolder;
    if (target.isEmpty()) {
        DeleteFileWithoutTrash(sUserID, sFolderName, sFileName, lFolderOrderNo);
        return QString();
    }
    const QString sourceDir = FolderDirectory(sUserID, sFolderName, lFolderOrderNo);
    modStoreFiles::StoreDirectory source;
    modStoreFiles::StoreDirectory destination;
    int err = OpenDirectory(sourceDir, source, "DeleteFile");
    if (err == 0)
        err = OpenDirectory(FolderDirectory(sUserID, target, lToFolderOrderNo), destination, "DeleteFile");
    // One rename within the user's folders: exactly one of two copies of the program moving the memo
    // at once wins, and the memo keeps its date.
    QString newName;
    if (err == 0)
        err = modStoreFiles::MoveFile(source.Fd(), sFileName, destination.Fd(), sFileName,
                                      MemoFileSharing(target, lToFolderOrderNo), newName);
    if (err == 0)
        return newName;
    if (err == ENOENT || err == modPublish::kVanished || modPublish::IsTransient(err)) {
        NoteRaced(err, sourceDir + sFileName + kFileExt, "DeleteFile");
        return QString();
    }
    // A folder out of reach is no failed removal.
    if (modErrorHandling::IsUnreachableErrno(err))
        HandleSystemError(err, Source("DeleteFile"), sourceDir + sFileName + kFileExt);
    HandleError(1015, QStringLiteral("clsData.Delete method"), false, sFileName);
}

void clsData::DeleteFileWithoutTrash(const QString& sUserID, const QString& sFolderName, const QString& sFileName,
                                     qint32 lFolderOrderNo) {
    const QString dir = FolderDirectory(sUserID, sFolderName, lFolderOrderNo);
    modStoreFiles::StoreDirectory directory;
    int err = OpenDirectory(dir, directory, "DeleteFileWithoutTrash");
    if (err == 0)
        err = modStoreFiles::RemoveFile(directory.Fd(), sFileName + kFileExt);
    NoteRaced(err, dir + sFileName + kFileExt, "DeleteFileWithoutTrash");
}

bool clsData::IsDirectoryAt(int iDirFd, const QString& sName) {
    struct stat st {};
    return ::fstatat(iDirFd, QFile::encodeName(sName).constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISDIR(st.st_mode);
}

bool clsData::OwnFolderNameTaken(int iUserDirFd, const QString& sFolderName, const QString& sExceptDirName) {
    std::vector<DirEntry> entries;
    if (modStoreFiles::ReadDirectory(iUserDirFd, entries) != 0)
        return false;
    const QString folded = modText::CaseFolded(sFolderName);
    for (const DirEntry& e : entries) {
        QString name;
        qint32 orderNo = 0;
        if (e.EntryKind == DirEntry::Kind::Directory && e.Name != sExceptDirName &&
            ParseFolderDirectoryName(e.Name, name, orderNo) && modText::CaseFolded(name) == folded)
            return true;
    }
    return false;
}

bool clsData::SaveFolder(const QString& sFolderName, const QString& sUserID, qint32 lOrderNo) {
    if (lOrderNo == 0) {
        modStoreFiles::StoreDirectory directory;
        OpenOrMakeDirectory(FolderDirectory(sUserID, sFolderName, lOrderNo), FolderSharing(sFolderName, lOrderNo),
                            directory, "SaveFolder");
        return true;
    }
    // Another copy of the program may make a folder of this name under another number at this very
    // moment: two folders of one name would stop every later start.
    const QString userDir = UserDirectory(sUserID);
    const QString dirName = GetFolderName(sFolderName, lOrderNo);
    modStoreFiles::StoreDirectory user;
    int err = OpenDirectory(userDir, user, "SaveFolder");
    clsFolderNameReservation reservation;
    if (err == 0)
        err = reservation.Take(user.Fd(), sFolderName);
    if (err == EEXIST || (err == 0 && OwnFolderNameTaken(user.Fd(), sFolderName, dirName))) {
        mbVanished = true;
        return false;
    }
    if (err == 0)
        err = modStoreFiles::MakeDirectory(user.Fd(), dirName, FolderSharing(sFolderName, lOrderNo));
    if (err == ENOTDIR)
        HandleError(1000, Source("SaveFolder"), false, userDir + dirName);
    if (err != 0)
        HandleSystemError(err, Source("SaveFolder"), userDir + dirName);
    return true;
}

void clsData::DeleteFolder(const QString& sFolderName, const QString& sUserID, qint32 lOrderNo) {
    const QString userDir = UserDirectory(sUserID);
    modStoreFiles::StoreDirectory directory;
    int err = OpenDirectory(userDir, directory, "DeleteFolder");
    if (err == 0)
        err = modStoreFiles::RemoveDirectory(directory.Fd(), GetFolderName(sFolderName, lOrderNo));
    if (err == ENOTDIR)
        HandleError(1000, Source("DeleteFolder"), false, FolderDirectory(sUserID, sFolderName, lOrderNo));
    // A memo that another copy of the program moved into it meanwhile keeps it; removed or renamed
    // by another copy in the meantime, it has vanished.
    if (err == ENOTEMPTY || err == EEXIST)
        mbNotEmpty = true;
    else
        NoteRaced(err, FolderDirectory(sUserID, sFolderName, lOrderNo), "DeleteFolder");
}

bool clsData::RenameFolder(const QString& sOldFolderName, const QString& sNewFolderName, const QString& sUserID,
                           qint32 lOrderNo, qint32 lNewOrderNo) {
    if (lNewOrderNo == 0)
        lNewOrderNo = lOrderNo;
    const QString oldName = GetFolderName(sOldFolderName, lOrderNo);
    const QString newName = GetFolderName(sNewFolderName, lNewOrderNo);
    // A folder renamed to what it is already called stays where it is.
    if (oldName == newName)
        return true;
    const QString userDir = UserDirectory(sUserID);
    modStoreFiles::StoreDirectory directory;
    int err = OpenDirectory(userDir, directory, "RenameFolder");
    if (err == ENOENT)
        HandleError(1020, QStringLiteral("clsData.RenameFolder method"), false, QString());
    // A new name that another copy of the program gave a folder meanwhile, under another number, is
    // taken as well.
    const bool newFolderName = modText::CaseFolded(sOldFolderName) != modText::CaseFolded(sNewFolderName);
    clsFolderNameReservation reservation;
    if (err == 0 && newFolderName)
        err = reservation.Take(directory.Fd(), sNewFolderName);
    if (err == 0 && newFolderName && OwnFolderNameTaken(directory.Fd(), sNewFolderName, oldName))
        err = EEXIST;
    if (err == 0)
        err = modStoreFiles::RenameDirectoryNoReplace(directory.Fd(), oldName, newName);
    if (err == 0)
        return true;
    if (err == ENOTDIR)
        HandleError(1000, Source("RenameFolder"), false, userDir + oldName);
    // The folder has gone, or another copy of the program took the new name first: both are that
    // copy's folder commands, and the folder list is read again.
    if (err == EEXIST || err == ENOTEMPTY) {
        mbVanished = true;
        return false;
    }
    NoteRaced(err, userDir + oldName, "RenameFolder");
    return false;
}
