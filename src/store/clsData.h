#pragma once

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <utility>

#include "store/ParamFile.h"
#include "store/StoreFiles.h"
#include "store/StorePaths.h"
#include <vector>

namespace modStoreFiles {
class clsFileBatch;
}

// The store's reader and writer. One object serves one job: files read, a file written, one
// listing or one file operation. Every path of the store is built here.
class clsData {
public:
    clsData();
    ~clsData();
    // A parameter of the file read last: its name in the code page's bytes and its value
    // unscrambled but not decoded. Both point into the reader's buffer and hold until its next read.
    using RawParameter = modParamFile::RawParameter;

    // Parameter files. A file to write is made of the parameters added; a file read gives its own.
    void AddParameter(const QString& sParameterName, const QString& sValue);
    // The first value of that name in the file read last; ends the program with 1010 when absent.
    QString GetParameter(const QString& sParameterName) const;
    bool HasParameter(const QString& sParameterName) const;
    // The values of the named parameters (ASCII names) in one pass, each the first of its name as
    // GetParameter finds it; nothing for a name the file lacks.
    template <size_t N>
    std::array<const QByteArrayView*, N> FindParameters(const std::array<QByteArrayView, N>& names) const {
        std::array<const QByteArrayView*, N> values{};
        for (const RawParameter& parameter : mReadParameters)
            for (size_t i = 0; i < N; ++i)
                if (parameter.Name.size() == names[i].size() && !values[i] && parameter.Name == names[i]) {
                    values[i] = &parameter.Value;
                    break;
                }
        return values;
    }
    std::vector<std::pair<QString, QString>> DecodedParameters() const;
    QString SaveDataToFile(QString& sFileName, const QString& sUserID, const QString& sFolderName);
    // A new memo file written into a default folder of another user, which must be there already:
    // false when it is not, or refuses the file in any way (nothing is left behind then); otherwise
    // the memo name and its date text.
    bool DeliverDataToFile(QString& sFileName, const QString& sUserID, const QString& sFolderName, QString& sDate);
    // Reading many files with one object keeps one buffer for them all, and the memo files of one
    // folder are read through the folder opened once.
    // False when the file is empty or cut short but so new that its writer may still be at work, or
    // when an account file is missing from a user directory made a moment ago: it is then left for
    // the next look. False as well when a memo file has gone since
    // it was listed (Vanished). Every other fault of the file ends the program.
    bool LoadDataFromFile(const QString& sFileName, const QString& sUserID, const QString& sFolderName, qint32 lOrderNo,
                          bool& bDecode, bool bMustGetContent, qint32& lNoMemosPassedDateTest);
    // What reading a memo file ahead of its turn (on a worker, see LoadMemoFileAhead) leaves open
    // until the memos before it have been counted.
    struct AheadRead {
        // The file passed the date test: it counts towards the memos whose content is read at once.
        bool PassedDateTest = false;
        // Its content was read because fewer than 50 memos before it passed the test; from the 50th
        // on it waits.
        bool ContentCounted = false;
        // The content is the file's last parameter and the file is whole: reading it with the
        // content left to wait gives the same memo without content. Otherwise the file is read
        // again on the calling thread.
        bool ContentLast = false;
    };
    // LoadDataFromFile for a memo file of a folder whose count of memos passing the date test is not
    // known yet (bMustGetContent false): read as if fewer than 50 had passed, with `ahead` telling
    // how the outcome depends on the count.
    bool LoadMemoFileAhead(const QString& sFileName, const QString& sUserID, const QString& sFolderName,
                           qint32 lOrderNo, bool& bDecode, AheadRead& ahead);
    // Sets this reader up, on the calling thread, to read on a worker: it asks nothing of the process
    // from then on (the clock is read now), and an empty file, which the reader removes, is left to
    // the calling thread (NeedsCallingThread).
    void SetUpForWorker();
    // Reads the memo files names[lFirst] .. names[lFirst + lCount - 1] of the folder together, for
    // LoadMemoFileAhead to take them one by one next. Raises nothing: a file it cannot read is read
    // by LoadMemoFileAhead itself, which tells what went wrong.
    void ReadMemoFilesAhead(const std::vector<QString>& names, size_t lFirst, size_t lCount, const QString& sUserID,
                            const QString& sFolderName, qint32 lOrderNo);
    bool NeedsCallingThread() const { return mbNeedsCallingThread; }
    // For a memo file read with its content left waiting: parses the whole file again, content
    // included, and gives true. False, ending nothing, when the part from the content on is damaged
    // or cut short: the parameters read before stay as they were.
    bool ParseWaitingContent();
    QString GetFileDate() const;
    // For a reader that must leave the store as it finds it (a search): an empty memo file is then
    // reported as damaged (1010, with its path) instead of being deleted and reported with 1035.
    void SetLeaveStoreUnchanged(bool bLeave) { mbLeaveStoreUnchanged = bLeave; }
    // The file read last changed less than a minute ago: its writer may still be at work.
    bool IsYoung() const;
    [[noreturn]] void RaiseTamperedFileError() const;
    [[noreturn]] void RaiseIllegalFileError() const;

    // Listings.
    QString GetFirstUserID();
    QString GetNextUserID();
    QString GetFirstNonDefFolder(const QString& sUserID, qint32& lOrderIndex, qint32& lOrderNo);
    QString GetNextNonDefFolder(qint32& lOrderIndex, qint32& lOrderNo);
    QString GetFirstMemo(const QString& sFolderName, qint32 lOrderNo);
    QString GetNextMemo();
    // The folder's memos by name, in listing order, checked as GetFirstMemo checks them.
    std::vector<QString> ListMemos(const QString& sFolderName, qint32 lOrderNo);

    // File and folder operations.
    bool Copy(const QString& sFromUserID, const QString& sFromFolderName, const QString& sToUserID,
              const QString& sToFolderName, const QString& sFromFileName, qint32 lFromFolderOrderNo,
              qint32 lToFolderOrderNo, QString& sNewFileName);
    QString DeleteFile(const QString& sUserID, const QString& sFolderName, const QString& sFileName,
                       qint32 lFolderOrderNo, const QString& sToFolderName, qint32 lToFolderOrderNo);
    void DeleteFileWithoutTrash(const QString& sUserID, const QString& sFolderName, const QString& sFileName,
                                qint32 lFolderOrderNo);
    // False when another copy of the program made an own folder of that name meanwhile (see Vanished).
    bool SaveFolder(const QString& sFolderName, const QString& sUserID, qint32 lOrderNo);
    void DeleteFolder(const QString& sFolderName, const QString& sUserID, qint32 lOrderNo);
    // False when the folder is gone (see Vanished).
    bool RenameFolder(const QString& sOldFolderName, const QString& sNewFolderName, const QString& sUserID,
                      qint32 lOrderNo, qint32 lNewOrderNo);

    // True when a file or folder this object was asked about has gone since it was listed: another
    // copy of the program moved it. It is skipped, never reported as tampering.
    bool Vanished() const { return mbVanished; }
    // True when a move or removal was refused for longer than a moment because another machine holds
    // the file open (a share says "busy"), or a memo file could not be read while it was: nothing
    // changed, and the user is told.
    bool InUse() const { return mbInUse; }
    // True when a folder was not removed because it is not empty: another copy of the program put a
    // memo into it meanwhile.
    bool NotEmpty() const { return mbNotEmpty; }
    // True when the account file read last was empty and not this reader's to remove: it was passed
    // over as no account.
    bool PassedOver() const { return mbPassedOver; }
    // The account files passed over since the last call, each named once a run, for the user to be
    // told.
    static QStringList TakePassedOverAccountFiles();

    // Paths of the store, each ending with "/" for a directory.
    static QString UserDirectory(const QString& sUserID);
    static QString FolderDirectory(const QString& sUserID, const QString& sFolderName, qint32 lOrderNo);
    static QString MemoFilePath(const QString& sUserID, const QString& sFolderName, qint32 lOrderNo,
                                const QString& sFileName);

    // The user directory of the user ID and every memo name it begins ("-", a stamp, a "~n" and the
    // extension) fit within the name limit of the store's file system.
    static bool CanNameMemosFor(const QString& sUserID);

    // The folder directory is there and is a real directory at every level (no link on the way).
    static bool IsFolderDirectory(const QString& sUserID, const QString& sFolderName, qint32 lOrderNo);

    // The memo file is in the folder, asked through the folder opened level by level.
    static bool MemoFileExists(const QString& sUserID, const QString& sFolderName, qint32 lOrderNo,
                               const QString& sFileName);

    // The naming rules of the store's directories: true when the name is one the program makes.
    static bool ParseUserDirectoryName(const QString& sName, QString& sUserID);
    static bool ParseFolderDirectoryName(const QString& sName, QString& sFolderName, qint32& lOrderNo);
    static bool IsDefaultFolderDirectoryName(const QString& sName);
    // False for the directories that listings pass over ("KvNtX-", dot-directories, "lost+found").
    static bool IsListedDirectory(const QString& sName);

    static inline const QString& kValidationText = modStorePaths::kValidationText;
    static inline const QString& kPassedOverPrefix = modStorePaths::kPassedOverPrefix;
    static inline const QString& kFileExt = modStorePaths::kFileExt;

private:
    friend class tst_clsData;

    static QString GetFolderName(const QString& sName, qint32 lOrderNo);
    static QString RemoveValidationTextAndOrderNo(const QString& sName, const QString& sFullPath, qint32& lOrderNo);
    static QString TakeOffFileExt(const QString& sFileName);
    static void NotePassedOverAccountFile(const QString& sPath);
    QByteArray EncodedParameters(const QString& sDir, const char* procedure) const;
    // The full paths of the names in sDir, for a message that names all of them.
    static QString NamedPaths(const QString& sDir, const QStringList& names);
    static QString ReturnDate(const QString& sPath);
    static int OpenDirectory(const QString& sDir, modStoreFiles::StoreDirectory& dir, const char* procedure);
    static void OpenOrMakeDirectory(const QString& sDir, modStoreFiles::Sharing sharing,
                                    modStoreFiles::StoreDirectory& dir, const char* procedure);
    void AddFolder(const QString& sName, qint32 lOrderNo);
    // Sets Vanished or InUse for an error that another program caused and gives true; ends the
    // program for any other error; false for none.
    bool NoteRaced(int iErr, const QString& sPath, const char* procedure);
    static bool IsDirectoryAt(int iDirFd, const QString& sName);
    // An own folder of that name (letter case ignored) other than the directory sExceptDirName.
    static bool OwnFolderNameTaken(int iUserDirFd, const QString& sFolderName, const QString& sExceptDirName);
    bool ContentMayWait(const QString& sFolderName, qint64 iSize, bool bMustGetContent, qint32& lNoMemosPassedDateTest);
    using ReadOutcome = modParamFile::Outcome;
    int ReadFile(modStoreFiles::FileTimes& times);
    // Opens the directory of the folder (of the user directory for an empty folder name) as the one
    // files are read through; 0 or the errno, with the level that failed.
    int OpenFolderOf(const QString& sUserID, const QString& sFolderName, qint32 lOrderNo, QString& sLevel);
    // The first half of LoadDataFromFile: reads the file into the buffer; false when it is to be
    // passed over (see LoadDataFromFile).
    bool LoadFile(const QString& sFileName, const QString& sUserID, const QString& sFolderName, qint32 lOrderNo);
    // The second half: parses what was read, the content left out when it may wait.
    bool ParseLoadedFile(bool bContentMayWait, bool& bDecode);
    ReadOutcome ParseParameters(bool bContentMayWait, bool& bDecode);
    const QByteArrayView* FindParameter(QStringView sParameterName) const;
    // The path of the file read or copied last, for messages.
    QString FilePath() const;

    std::vector<std::pair<QString, QString>> mParameters; // to write
    // Taken when the reader is made, so that a reader on a worker asks nothing of the process.
    QString msRoot;

    // The file read or copied last.
    struct FileRef {
        QString UserID;
        QString FolderName;
        qint32 OrderNo = 0;
        QString FileName;
    } mFile;
    struct OpenFolder {
        QString UserID;
        QString FolderName;
        qint32 OrderNo = 0;
        modStoreFiles::StoreDirectory Directory;
    };
    std::unique_ptr<OpenFolder> mOpenFolder;
    // The store's root, opened at the first file read through a folder and kept for the next ones.
    modStoreFiles::StoreDirectory mRootDirectory;
    QByteArray mNativeName;
    QByteArray mBytes;
    // Files read ahead together, and their names.
    std::unique_ptr<modStoreFiles::clsFileBatch> mBatch;
    std::vector<QByteArray> mAheadNames;
    QByteArray mPlain;
    std::vector<RawParameter> mReadParameters;
    qint64 miModifiedSecs = 0;
    qint64 miChangedMsecs = 0;
    QDate mToday;

    std::vector<QString> msEntries;
    std::vector<qint32> mlOrderNos;
    std::vector<bool> mbTaken;
    size_t mlCursor = 0;
    // Account listing: for each entry, the names it clashes with as reported (empty: it stands).
    std::vector<QStringList> msNamedWith;
    bool mbVanished = false;
    bool mbInUse = false;
    bool mbNotEmpty = false;
    bool mbPassedOver = false;
    bool mbLeaveStoreUnchanged = false;
    bool mbOnWorker = false;
    bool mbNeedsCallingThread = false;
};
