#include "store/clsData.h"

#include "store/FileBatch.h"
#include "store/clsDataInternal.h"

#include "common/Codepage.h"
#include "common/TextRules.h"
#include "common/modErrorHandling.h"
#include "store/Clock.h"
#include "store/DateText.h"
#include "store/DefaultFolders.h"
#include "store/FilePublish.h"
#include "store/ParamFile.h"
#include "store/Scrambler.h"
#include "store/StoreChecks.h"
#include "store/StoreContext.h"
#include "store/StoreFiles.h"
#include "store/StorePaths.h"

#include <QFile>
#include <QHash>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <utility>

using modDataInternal::FolderSharing;
using modDataInternal::MemoFileSharing;
using modDataInternal::Root;
using modDataInternal::Source;
using modErrorHandling::HandleError;
using modErrorHandling::HandleSystemError;
using modStoreFiles::DirEntry;

namespace {

// A file time in the machine's local time. Qt's own conversion reads the time-zone file again on
// every call, which costs more than reading a small memo file.
struct LocalTime {
    int Year, Month, Day, Hour, Minute, Second;
};

LocalTime ConvertToLocalTime(qint64 iSecs) {
    const time_t t = static_cast<time_t>(iSecs);
    tm local{};
    if (localtime_r(&t, &local))
        return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
    const QDateTime dt = QDateTime::fromSecsSinceEpoch(iSecs).toLocalTime();
    return {dt.date().year(), dt.date().month(),  dt.date().day(),
            dt.time().hour(), dt.time().minute(), dt.time().second()};
}

// A memo's file time is asked for twice as the memo is read, for the date test and for its date
// text: the last one is kept, by each thread for itself.
LocalTime ToLocalTime(qint64 iSecs) {
    thread_local std::optional<std::pair<qint64, LocalTime>> last;
    if (!last || last->first != iSecs)
        last.emplace(iSecs, ConvertToLocalTime(iSecs));
    return last->second;
}

QString LocalDateText(qint64 iSecs) {
    const LocalTime t = ToLocalTime(iSecs);
    return modDateText::FormatDateText(t.Year, t.Month, t.Day, t.Hour, t.Minute, t.Second);
}

// Appends a part of a path in the file system's encoding; parts are mostly ASCII, which needs no
// conversion and no allocation.
void AppendNative(QByteArray& native, QStringView part) {
    for (const QChar c : part)
        if (c.unicode() >= 0x80) {
            native += QFile::encodeName(part.toString());
            return;
        }
    const qsizetype at = native.size();
    native.resize(at + part.size());
    char* out = native.data() + at;
    for (const QChar c : part)
        *out++ = static_cast<char>(c.unicode());
}

QString WithoutSlash(const QString& sDir) {
    return sDir.endsWith('/') ? sDir.chopped(1) : sDir;
}

} // namespace

clsData::clsData() : msRoot(Root()) {}
clsData::~clsData() = default;

// ---------------------------------------------------------------------------------------------
// Directories

int clsData::OpenDirectory(const QString& sDir, modStoreFiles::StoreDirectory& dir, const char* procedure) {
    QString level;
    const int err = dir.Open(Root(), sDir, level);
    // A link or a file in place of a directory of the store would lead readers and writers elsewhere.
    if (err == ENOTDIR)
        HandleError(1000, Source(procedure), false, level);
    return err;
}

void clsData::OpenOrMakeDirectory(const QString& sDir, modStoreFiles::Sharing sharing,
                                  modStoreFiles::StoreDirectory& dir, const char* procedure) {
    int err = OpenDirectory(sDir, dir, procedure);
    if (err == ENOENT) {
        const QString path = WithoutSlash(sDir);
        const QString parentPath = path.left(path.lastIndexOf('/') + 1);
        modStoreFiles::StoreDirectory parent;
        err = OpenDirectory(parentPath, parent, procedure);
        if (err == 0)
            err = modStoreFiles::MakeDirectory(parent.Fd(), path.mid(parentPath.size()), sharing);
        if (err == ENOTDIR)
            HandleError(1000, Source(procedure), false, path);
        if (err == 0)
            err = OpenDirectory(sDir, dir, procedure);
    }
    if (err != 0)
        HandleSystemError(err, Source(procedure), sDir);
}

// ---------------------------------------------------------------------------------------------
// Naming

QString clsData::GetFolderName(const QString& sName, qint32 lOrderNo) {
    // Defence in depth: no name may lead a path out of its directory.
    if (!modCommon::IsPlainName(sName))
        HandleSystemError(EINVAL, Source("GetFolderName"), sName);
    if (lOrderNo != 0)
        return kValidationText + QString::number(lOrderNo) + '-' + sName;
    return kValidationText + sName;
}

bool clsData::ParseUserDirectoryName(const QString& sName, QString& sUserID) {
    return modStorePaths::ParseUserDirectoryName(sName, sUserID);
}

bool clsData::ParseFolderDirectoryName(const QString& sName, QString& sFolderName, qint32& lOrderNo) {
    return modStorePaths::ParseFolderDirectoryName(sName, sFolderName, lOrderNo);
}

bool clsData::IsDefaultFolderDirectoryName(const QString& sName) {
    return modStorePaths::IsDefaultFolderDirectoryName(sName);
}

bool clsData::IsListedDirectory(const QString& sName) {
    return !modStoreFiles::IsPassedOverDirectory(sName) && !sName.startsWith(kPassedOverPrefix);
}

QString clsData::RemoveValidationTextAndOrderNo(const QString& sName, const QString& sFullPath, qint32& lOrderNo) {
    QString folderName;
    if (!ParseFolderDirectoryName(sName, folderName, lOrderNo))
        HandleError(1000, Source("RemoveValidationTextAndOrderNo"), false, sFullPath);
    return folderName;
}

QString clsData::TakeOffFileExt(const QString& sFileName) {
    return modStorePaths::TakeOffFileExt(sFileName);
}

QString clsData::UserDirectory(const QString& sUserID) {
    return Root() + GetFolderName(sUserID, 0) + '/';
}

QString clsData::FolderDirectory(const QString& sUserID, const QString& sFolderName, qint32 lOrderNo) {
    return UserDirectory(sUserID) + GetFolderName(sFolderName, lOrderNo) + '/';
}

QString clsData::MemoFilePath(const QString& sUserID, const QString& sFolderName, qint32 lOrderNo,
                              const QString& sFileName) {
    return FolderDirectory(sUserID, sFolderName, lOrderNo) + sFileName + kFileExt;
}

// ---------------------------------------------------------------------------------------------
// Parameter files

void clsData::AddParameter(const QString& sParameterName, const QString& sValue) {
    mParameters.emplace_back(sParameterName, sValue);
}

const QByteArrayView* clsData::FindParameter(QStringView sParameterName) const {
    for (const RawParameter& p : mReadParameters)
        if (modCodepage::Equals(p.Name, sParameterName))
            return &p.Value;
    return nullptr;
}

QString clsData::GetParameter(const QString& sParameterName) const {
    const QByteArrayView* value = FindParameter(sParameterName);
    if (!value)
        RaiseTamperedFileError();
    return modCodepage::Decode(*value);
}

bool clsData::HasParameter(const QString& sParameterName) const {
    return FindParameter(sParameterName) != nullptr;
}

std::vector<std::pair<QString, QString>> clsData::DecodedParameters() const {
    std::vector<std::pair<QString, QString>> parameters;
    for (const RawParameter& p : mReadParameters)
        parameters.emplace_back(modCodepage::Decode(p.Name), modCodepage::Decode(p.Value));
    return parameters;
}

bool clsData::IsYoung() const {
    return modStoreFiles::IsYoungChange(miChangedMsecs);
}

void clsData::RaiseTamperedFileError() const {
    HandleError(1010, Source("RaiseTamperedFileError"), false, FilePath());
}

void clsData::RaiseIllegalFileError() const {
    HandleError(1030, Source("RaiseIllegalFileError"), false, FilePath());
}

QString clsData::ReturnDate(const QString& sPath) {
    modStoreFiles::FileTimes times;
    if (const int err = modStoreFiles::GetFileTimes(sPath, times))
        HandleSystemError(err, Source("ReturnDate"), sPath);
    return LocalDateText(times.ModifiedSecs);
}

QString clsData::GetFileDate() const {
    return LocalDateText(miModifiedSecs);
}

QString clsData::FilePath() const {
    QString path = msRoot;
    if (!mFile.UserID.isEmpty())
        path += GetFolderName(mFile.UserID, 0) + '/';
    if (!mFile.FolderName.isEmpty())
        path += GetFolderName(mFile.FolderName, mFile.OrderNo) + '/';
    return path + mFile.FileName + kFileExt;
}

int clsData::OpenFolderOf(const QString& sUserID, const QString& sFolderName, qint32 lOrderNo, QString& sLevel) {
    // Files are read through their directory, opened level by level from the store's root without
    // following a link, and kept open for the next file of the same directory: a member who puts a
    // link in place of a directory leads no reader out of the store.
    if (mOpenFolder && mOpenFolder->UserID == sUserID && mOpenFolder->FolderName == sFolderName &&
        mOpenFolder->OrderNo == lOrderNo)
        return 0;
    if (mBatch)
        mBatch->Clear();
    mOpenFolder.reset();
    auto folder = std::make_unique<OpenFolder>();
    folder->UserID = sUserID;
    folder->FolderName = sFolderName;
    folder->OrderNo = lOrderNo;
    QString dir = msRoot + GetFolderName(sUserID, 0) + '/';
    if (!sFolderName.isEmpty())
        dir += GetFolderName(sFolderName, lOrderNo) + '/';
    int err = 0;
    if (!mRootDirectory.IsOpen())
        err = mRootDirectory.Open(msRoot, msRoot, sLevel);
    if (err == 0)
        err = folder->Directory.OpenBelow(mRootDirectory, msRoot, dir, sLevel);
    if (err == 0)
        mOpenFolder = std::move(folder);
    return err;
}

int clsData::ReadFile(modStoreFiles::FileTimes& times) {
    if (mFile.UserID.isEmpty())
        return modStoreFiles::ReadWholeFile(FilePath(), mBytes, &times);
    // Defence in depth, as for every path of the store: no user ID may lead out of the store.
    if (!modCommon::IsPlainName(mFile.UserID))
        HandleSystemError(EINVAL, Source("GetFolderName"), mFile.UserID);
    QString level;
    const int err = OpenFolderOf(mFile.UserID, mFile.FolderName, mFile.OrderNo, level);
    // A link or a file in place of a directory of the store would lead readers elsewhere.
    if (err == ENOTDIR)
        HandleError(1000, Source("LoadDataFromFile"), false, level);
    if (err != 0)
        return err;
    mNativeName.resize(0);
    AppendNative(mNativeName, mFile.FileName);
    AppendNative(mNativeName, kFileExt);
    const int dirFd = mOpenFolder->Directory.Fd();
    if (mBatch && mBatch->Take(dirFd, mNativeName, mBytes, times))
        return 0;
    return modStoreFiles::ReadWholeFile(dirFd, mNativeName.constData(), mBytes, &times);
}

void clsData::ReadMemoFilesAhead(const std::vector<QString>& names, size_t lFirst, size_t lCount,
                                 const QString& sUserID, const QString& sFolderName, qint32 lOrderNo) {
    // What goes wrong here is met again, and told, when each file is read.
    QString level;
    if (!modCommon::IsPlainName(sUserID) || OpenFolderOf(sUserID, sFolderName, lOrderNo, level) != 0)
        return;
    if (!mBatch)
        mBatch = std::make_unique<modStoreFiles::clsFileBatch>();
    lCount = std::min(lCount, modStoreFiles::clsFileBatch::kMostFiles);
    mAheadNames.resize(lCount);
    for (size_t i = 0; i < lCount; ++i) {
        mAheadNames[i].resize(0);
        AppendNative(mAheadNames[i], names[lFirst + i]);
        AppendNative(mAheadNames[i], kFileExt);
    }
    mBatch->Read(mOpenFolder->Directory.Fd(), mAheadNames);
}

QByteArray clsData::EncodedParameters(const QString& sDir, const char* procedure) const {
    const auto bytes = modParamFile::Write(mParameters);
    if (!bytes)
        HandleSystemError(EILSEQ, Source(procedure), sDir);
    return *bytes;
}

bool clsData::DeliverDataToFile(QString& sFileName, const QString& sUserID, const QString& sFolderName,
                                QString& sDate) {
    const QString dir = FolderDirectory(sUserID, sFolderName, 0);
    const QByteArray bytes = EncodedParameters(dir, "DeliverDataToFile");
    // Another member's folder is hers to keep as she likes: one that is gone, is no real directory or
    // refuses the file in any way does not receive it, and nothing is left behind.
    modStoreFiles::StoreDirectory directory;
    QString level;
    if (directory.Open(Root(), dir, level) != 0)
        return false;
    const QDateTime now = modClock::Now();
    QString chosen;
    if (modStoreFiles::PublishNewFile(directory.Fd(), sUserID + '-' + modDateText::FormatMemoStamp(now), bytes, now,
                                      MemoFileSharing(sFolderName, 0), chosen) != 0)
        return false;
    sFileName = chosen;
    sDate = LocalDateText(now.toSecsSinceEpoch());
    return true;
}

QString clsData::SaveDataToFile(QString& sFileName, const QString& sUserID, const QString& sFolderName) {
    QString dir = Root();
    modStoreFiles::Sharing dirSharing = modStoreFiles::Sharing::OwnerOnly;
    modStoreFiles::Sharing fileSharing = modStoreFiles::Sharing::OwnerOnly;
    if (!sUserID.isEmpty()) {
        dir += GetFolderName(sUserID, 0) + '/';
        // A user directory and its account file are read by every member.
        dirSharing = fileSharing = modStoreFiles::Sharing::GroupReads;
    }
    if (!sFolderName.isEmpty()) {
        dir += GetFolderName(sFolderName, 0) + '/';
        dirSharing = FolderSharing(sFolderName, 0);
        fileSharing = MemoFileSharing(sFolderName, 0);
    }
    modStoreFiles::StoreDirectory directory;
    OpenOrMakeDirectory(dir, dirSharing, directory, "SaveDataToFile");

    const QByteArray bytes = EncodedParameters(dir, "SaveDataToFile");

    QString path;
    if (!sFolderName.isEmpty()) {
        const QDateTime now = modClock::Now();
        const QString baseName = sUserID + '-' + modDateText::FormatMemoStamp(now);
        QString chosen;
        if (const int err = modStoreFiles::PublishNewFile(directory.Fd(), baseName, bytes, now, fileSharing, chosen))
            HandleSystemError(err, Source("SaveDataToFile"), dir + baseName + kFileExt);
        sFileName = chosen;
        path = dir + chosen + kFileExt;
    } else {
        path = dir + sFileName + kFileExt;
        if (const int err = modStoreFiles::ReplaceFile(directory.Fd(), sFileName + kFileExt, bytes, fileSharing))
            HandleSystemError(err, Source("SaveDataToFile"), path);
    }
    return ReturnDate(path);
}

bool clsData::ContentMayWait(const QString& sFolderName, qint64 iSize, bool bMustGetContent,
                             qint32& lNoMemosPassedDateTest) {
    if (bMustGetContent || lNoMemosPassedDateTest < 0)
        return false;
    if (sFolderName == kTrashFolder || lNoMemosPassedDateTest >= 50)
        return true;
    const bool recentFolder =
        sFolderName == kNewMemosFolder || sFolderName == kReadMemosFolder || sFolderName == kSentMemosFolder;
    const qint64 limit = recentFolder ? 7 : 28;
    if (!mToday.isValid())
        mToday = modClock::Today();
    const LocalTime modified = ToLocalTime(miModifiedSecs);
    if (QDate(modified.Year, modified.Month, modified.Day).daysTo(mToday) > limit)
        return true;
    ++lNoMemosPassedDateTest;
    return iSize > 4000;
}

bool clsData::LoadDataFromFile(const QString& sFileName, const QString& sUserID, const QString& sFolderName,
                               qint32 lOrderNo, bool& bDecode, bool bMustGetContent, qint32& lNoMemosPassedDateTest) {
    if (!LoadFile(sFileName, sUserID, sFolderName, lOrderNo))
        return false;
    const bool contentMayWait = ContentMayWait(sFolderName, mBytes.size(), bMustGetContent, lNoMemosPassedDateTest);
    return ParseLoadedFile(contentMayWait, bDecode);
}

bool clsData::LoadMemoFileAhead(const QString& sFileName, const QString& sUserID, const QString& sFolderName,
                                qint32 lOrderNo, bool& bDecode, AheadRead& ahead) {
    ahead = {};
    if (!LoadFile(sFileName, sUserID, sFolderName, lOrderNo))
        return false;
    // As if no memo before it had passed the date test: the count goes to 1 when this one passes.
    qint32 passed = 0;
    const bool contentMayWait = ContentMayWait(sFolderName, mBytes.size(), false, passed);
    ahead.PassedDateTest = passed == 1;
    ahead.ContentCounted = ahead.PassedDateTest && !contentMayWait;
    const bool read = ParseLoadedFile(contentMayWait, bDecode);
    if (ahead.ContentCounted) {
        const auto content = std::find_if(mReadParameters.begin(), mReadParameters.end(),
                                          [](const RawParameter& p) { return p.Name == QByteArrayView("Content"); });
        ahead.ContentLast = read && content != mReadParameters.end() && content + 1 == mReadParameters.end();
    }
    return read;
}

void clsData::SetUpForWorker() {
    mbOnWorker = true;
    if (!mToday.isValid())
        mToday = modClock::Today();
}

bool clsData::LoadFile(const QString& sFileName, const QString& sUserID, const QString& sFolderName, qint32 lOrderNo) {
    mReadParameters.clear();
    mbVanished = false;
    mbInUse = false;
    mbNeedsCallingThread = false;
    mbPassedOver = false;
    mFile = {sUserID, sFolderName, lOrderNo, sFileName};
    modStoreFiles::FileTimes times;
    if (const int err = ReadFile(times)) {
        if (err == modStoreFiles::kForeignEntry)
            RaiseTamperedFileError();
        // A share answers a memo file that another machine is moving, or holds open, with an I/O
        // error for as long as that lasts, at times past the reader's own tries: gone by now, it was
        // moved; still there, it is left for the next look. Neither ends the program.
        if (err == EIO && !sUserID.isEmpty() && !sFolderName.isEmpty() && mOpenFolder) {
            const int there = modPublish::Calls().Exists(mOpenFolder->Directory.Fd(), mNativeName.constData());
            // A share that answers file after file so has gone: no file is held open anywhere, and
            // the folder is not what is left of it. Told where a command is ready to hear it.
            const bool lost = (there != 0 && there != ENOENT) || modStoreFiles::ShareSeemsLost();
            if (lost && modErrorHandling::UnreachableIsNoStop())
                HandleSystemError(modErrorHandling::IsUnreachableErrno(there) ? there : err, Source("LoadDataFromFile"),
                                  FilePath());
            mbVanished = there == ENOENT;
            mbInUse = !mbVanished;
            return false;
        }
        // A memo file that a listing named and that is gone now was moved by another copy of the
        // program; the listing has already stopped at a name it could not account for.
        if (err == ENOENT && !sFolderName.isEmpty()) {
            mbVanished = true;
            return false;
        }
        if (err == ENOENT) {
            // An account whose user directory was made a moment ago may still be waiting for its
            // file. Asked only when the file is missing, so reading the accounts costs no extra call.
            if (sFolderName.isEmpty() && !sUserID.isEmpty() && mOpenFolder &&
                modStoreFiles::IsYoung(mOpenFolder->Directory.Fd()))
                return false;
            HandleError(1005, Source("LoadDataFromFile"), false, FilePath());
        }
        HandleSystemError(err, Source("LoadDataFromFile"), FilePath());
    }
    miModifiedSecs = times.ModifiedSecs;
    miChangedMsecs = times.ChangedMsecs;
    if (mBytes.isEmpty()) {
        // Asked only of a file that is empty or cut short: reading the clock costs a time-zone lookup.
        if (IsYoung())
            return false;
        // A search leaves the store as it is: the file is reported where it stands.
        if (mbLeaveStoreUnchanged)
            RaiseTamperedFileError();
        // Removing it changes the store: done on the calling thread, in its turn.
        if (mbOnWorker) {
            mbNeedsCallingThread = true;
            return false;
        }
        // The very file that was read goes, through the directory it was read from; a file put in its
        // place meanwhile stays. The store audit only looks, and another member's file is not ours to
        // remove.
        int err = EPERM;
        if (!modStoreContext::IsLookOnly() && mOpenFolder) {
            err = modStoreFiles::RemoveFile(mOpenFolder->Directory.Fd(), mFile.FileName + kFileExt, &times);
            if (err != 0 && err != ENOENT && err != EACCES && err != EPERM && err != modStoreFiles::kReplaced)
                HandleSystemError(err, Source("LoadDataFromFile"), FilePath());
        }
        if (sFolderName.isEmpty()) {
            // Only its owner can write an account file, so an empty one that this reader may not remove
            // is passed over as no account: it harms its owner alone, whose program removes it. One
            // removed or replaced by someone else meanwhile is looked at again next time.
            if (err != 0) {
                mbPassedOver = err == EACCES || err == EPERM;
                if (mbPassedOver)
                    NotePassedOverAccountFile(FilePath());
                return false;
            }
            modErrorHandling::HandleFailure(1035, Source("LoadDataFromFile"),
                                            modErrorHandling::IncompleteAccountFileText(FilePath()));
        }
        HandleError(1035, Source("LoadDataFromFile"), false, QString());
    }
    return true;
}

bool clsData::ParseLoadedFile(bool bContentMayWait, bool& bDecode) {
    bDecode = true;
    const ReadOutcome outcome = ParseParameters(bContentMayWait, bDecode);
    if (outcome == ReadOutcome::CutShort && IsYoung())
        return false;
    if (outcome != ReadOutcome::Complete)
        RaiseTamperedFileError();
    return true;
}

bool clsData::ParseWaitingContent() {
    // The same bytes are unscrambled to the same places again: the parameters kept still hold.
    const std::vector<RawParameter> before = mReadParameters;
    mReadParameters.clear();
    bool decode = true;
    if (ParseParameters(false, decode) == ReadOutcome::Complete)
        return true;
    mReadParameters = before;
    return false;
}

clsData::ReadOutcome clsData::ParseParameters(bool bContentMayWait, bool& bDecode) {
    return modParamFile::Parse(mBytes, mPlain, mReadParameters, bContentMayWait, bDecode);
}

namespace {
std::mutex gPassedOverMutex;
QStringList gPassedOverAccountFiles; // each once
qsizetype glPassedOverTold = 0;
} // namespace

void clsData::NotePassedOverAccountFile(const QString& sPath) {
    const std::lock_guard lock(gPassedOverMutex);
    if (!gPassedOverAccountFiles.contains(sPath))
        gPassedOverAccountFiles.append(sPath);
}

QStringList clsData::TakePassedOverAccountFiles() {
    const std::lock_guard lock(gPassedOverMutex);
    const QStringList untold = gPassedOverAccountFiles.mid(glPassedOverTold);
    glPassedOverTold = gPassedOverAccountFiles.size();
    return untold;
}
