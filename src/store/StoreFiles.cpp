#include "store/StoreFiles.h"

#include "store/Clock.h"
#include "store/FilePublish.h"
#include "store/ShareAnswers.h"
#include "store/StoreContext.h"

#include <QFile>
#include <QRandomGenerator>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace modStoreFiles {
namespace {

QByteArray Native(const QString& s) {
    return QFile::encodeName(s);
}

// New directories and files take their group and other bits from the memo storage directory, and
// only as far as their use needs: members read a user directory and its account file, and add
// memos to "[New Memos]", whose sticky bit keeps them from removing or renaming one another's
// files; everything else is the owner's alone. Set-group-ID is copied, so the store's group holds.
struct StoreBits {
    bool Known = false;
    mode_t Shared = 0; // group and other permission bits of the root
    mode_t SetGid = 0;
};

StoreBits BitsOfStore() {
    StoreBits bits;
    const QString root = modStoreContext::MemoStorageDirectory();
    struct stat st {};
    if (root.isEmpty() || ::stat(Native(root).constData(), &st) != 0)
        return bits;
    bits.Known = true;
    bits.Shared = st.st_mode & (S_IRWXG | S_IRWXO);
    bits.SetGid = st.st_mode & S_ISGID;
    return bits;
}

mode_t DirectoryMode(const StoreBits& bits, Sharing sharing) {
    constexpr mode_t readSearch = S_IRGRP | S_IXGRP | S_IROTH | S_IXOTH;
    constexpr mode_t writeSearch = S_IWGRP | S_IXGRP | S_IWOTH | S_IXOTH;
    mode_t mode = S_IRWXU | bits.SetGid;
    if (sharing == Sharing::GroupReads)
        mode |= bits.Shared & readSearch;
    else if (sharing == Sharing::GroupDelivers)
        mode |= (bits.Shared & writeSearch) | S_ISVTX;
    return mode;
}

mode_t FileMode(const StoreBits& bits, Sharing sharing) {
    mode_t mode = S_IRUSR | S_IWUSR;
    if (sharing != Sharing::OwnerOnly)
        mode |= bits.Shared & (S_IRGRP | S_IROTH);
    return mode;
}

timespec ToTimespec(const QDateTime& dt) {
    const qint64 ms = dt.toMSecsSinceEpoch();
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(ms / 1000);
    ts.tv_nsec = static_cast<long>((ms % 1000) * 1000000);
    return ts;
}

int WriteAll(int fd, const QByteArray& bytes) {
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        p += n;
        left -= n;
    }
    return 0;
}

// Creates sName in the open directory exclusively and writes the bytes; on failure nothing is left
// under sName.
// A memo delivered into another member's "[New Memos]" is for her eyes: where the file system keeps
// POSIX access lists, the group's read bit gives way to a read entry for her alone.
void LetOnlyThisReaderRead(int fd, uid_t reader) {
    struct Entry {
        quint16 Tag;
        quint16 Perm;
        quint32 Id;
    };
    constexpr quint16 kUserObj = 0x01, kUser = 0x02, kGroupObj = 0x04, kMask = 0x10, kOther = 0x20;
    constexpr quint32 kNoId = 0xFFFFFFFF;
    // The kernel's layout of the "system.posix_acl_access" attribute: a version, then the entries in
    // the order of their tags, little-endian.
    const Entry entries[] = {{kUserObj, 6, kNoId},
                             {kUser, 4, quint32(reader)},
                             {kGroupObj, 0, kNoId},
                             {kMask, 4, kNoId},
                             {kOther, 0, kNoId}};
    QByteArray acl;
    auto put = [&acl](quint32 value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            acl += char((value >> (8 * i)) & 0xFF);
    };
    put(2, 4);
    for (const Entry& e : entries) {
        put(e.Tag, 2);
        put(e.Perm, 2);
        put(e.Id, 4);
    }
    // Refused where the file system has no access lists (a share): the mode bits stand then.
    (void)::fsetxattr(fd, "system.posix_acl_access", acl.constData(), size_t(acl.size()), 0);
}

int WriteNewFile(int iDirFd, const QString& sName, const QByteArray& bytes, const QDateTime* mtime, mode_t fileMode,
                 uid_t iOnlyReader = uid_t(-1)) {
    const QByteArray name = Native(sName);
    const int fd = ::openat(iDirFd, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    int err = WriteAll(fd, bytes);
    if (fileMode != 0)
        (void)::fchmod(fd, fileMode);
    if (iOnlyReader != uid_t(-1))
        LetOnlyThisReaderRead(fd, iOnlyReader);
    if (::close(fd) != 0 && err == 0)
        err = errno;
    // Dated once closed: a share may give a file the time of its last write when it is closed.
    if (err == 0 && mtime) {
        const timespec t = ToTimespec(*mtime);
        const timespec times[2] = {t, t};
        (void)modPublish::Calls().SetTimes(iDirFd, name.constData(), times);
    }
    if (err != 0)
        ::unlinkat(iDirFd, name.constData(), 0);
    return err;
}

QString TempName() {
    return QLatin1String(modPublish::kTempPrefix) + QString::number(QRandomGenerator::system()->generate64(), 16);
}

QString WithSlash(const QString& sDir) {
    return sDir.endsWith('/') ? sDir : sDir + '/';
}

mode_t FileModeFor(Sharing sharing) {
    const StoreBits bits = BitsOfStore();
    return bits.Known ? FileMode(bits, sharing) : 0;
}

FileTimes TimesOf(const struct stat& st) {
    // In UTC: a local time costs a time-zone lookup per file, and most readers never need one.
    return {QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000, Qt::UTC),
            qint64(st.st_mtim.tv_sec), qint64(st.st_ctim.tv_sec) * 1000 + st.st_ctim.tv_nsec / 1000000, st.st_dev,
            st.st_ino};
}

} // namespace

StoreDirectory::~StoreDirectory() {
    if (miFd >= 0)
        ::close(miFd);
}

namespace {
// Opened for use as a directory only: a member may pass through a directory she cannot list.
constexpr int kDirectoryFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
} // namespace

int StoreDirectory::Open(const QString& sRoot, const QString& sDir, QString& sLevel) {
    StoreDirectory root;
    root.miFd = ::open(Native(sRoot).constData(), kDirectoryFlags);
    if (root.miFd < 0) {
        if (miFd >= 0)
            ::close(miFd);
        miFd = -1;
        sLevel = sRoot;
        return errno;
    }
    return OpenBelow(root, sRoot, sDir, sLevel);
}

int StoreDirectory::OpenBelow(const StoreDirectory& root, const QString& sRoot, const QString& sDir, QString& sLevel) {
    if (miFd >= 0)
        ::close(miFd);
    miFd = -1;
    sLevel = sRoot;
    int at = root.miFd;
    for (const QString& level : sDir.mid(sRoot.size()).split('/', Qt::SkipEmptyParts)) {
        sLevel = WithSlash(sLevel) + level;
        const int fd = ::openat(at, Native(level).constData(), kDirectoryFlags | O_NOFOLLOW);
        const int err = errno;
        if (at != root.miFd)
            ::close(at);
        at = fd;
        if (fd < 0)
            return err == ELOOP ? ENOTDIR : err;
    }
    miFd = at == root.miFd ? ::fcntl(at, F_DUPFD_CLOEXEC, 0) : at;
    return miFd < 0 ? errno : 0;
}

bool IsPassedOverDirectory(const QString& sName) {
    return sName.startsWith('.') || sName == QLatin1String("lost+found");
}

bool IsYoungChange(qint64 iChangedMsecs) {
    return modClock::Now().toMSecsSinceEpoch() - iChangedMsecs < 60 * 1000;
}

bool IsYoung(const QString& sPath) {
    struct stat st {};
    if (::stat(Native(sPath).constData(), &st) != 0)
        return false;
    return IsYoungChange(qint64(st.st_ctim.tv_sec) * 1000 + st.st_ctim.tv_nsec / 1000000);
}

bool IsYoung(int iFd) {
    struct stat st {};
    if (::fstat(iFd, &st) != 0)
        return false;
    return IsYoungChange(qint64(st.st_ctim.tv_sec) * 1000 + st.st_ctim.tv_nsec / 1000000);
}

namespace {
// lstat follows a link named with a trailing "/".
QByteArray EntryPath(const QString& sPath) {
    return Native(sPath.size() > 1 && sPath.endsWith('/') ? sPath.chopped(1) : sPath);
}
} // namespace

bool Exists(const QString& sPath) {
    struct stat st {};
    return ::lstat(EntryPath(sPath).constData(), &st) == 0;
}

bool ExistsAt(int iDirFd, const QString& sName) {
    struct stat st {};
    return ::fstatat(iDirFd, Native(sName).constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

bool IsDirectory(const QString& sPath) {
    struct stat st {};
    return ::lstat(EntryPath(sPath).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsEmptyRegularFile(const QString& sPath) {
    struct stat st {};
    return ::lstat(EntryPath(sPath).constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0;
}

int MakeDirectory(int iParentFd, const QString& sName, Sharing sharing) {
    const QByteArray name = Native(sName);
    if (::mkdirat(iParentFd, name.constData(), 0700) != 0) {
        if (errno != EEXIST)
            return errno;
        struct stat st {};
        const bool made = ::fstatat(iParentFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
        return made ? 0 : ENOTDIR;
    }
    const StoreBits bits = BitsOfStore();
    if (!bits.Known)
        return 0;
    // Set on the directory just made, never on whatever a link might put in its place.
    const int fd = ::openat(iParentFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        (void)::fchmod(fd, DirectoryMode(bits, sharing));
        ::close(fd);
    }
    return 0;
}

namespace {
std::atomic<bool> gbShareDropsDates{false};

// A share may report success for setting a file's time and keep the time of the write. The time is
// set again by name; where the share still keeps its own, memo dates there change on every copy.
void KeepTime(int iDirFd, const QString& sName, const QDateTime& mtime) {
    const QByteArray name = Native(sName + QStringLiteral(".KVN"));
    const timespec t = ToTimespec(mtime);
    auto kept = [&] {
        struct stat st {};
        return ::fstatat(iDirFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_mtim.tv_sec == t.tv_sec;
    };
    if (kept())
        return;
    const timespec times[2] = {t, t};
    (void)modPublish::Calls().SetTimes(iDirFd, name.constData(), times);
    if (!kept())
        gbShareDropsDates = true;
}

// Gives a file of the open directory the permissions of its place, never through a link.
void SetFileMode(int iDirFd, const QString& sName, Sharing sharing) {
    const mode_t mode = FileModeFor(sharing);
    if (mode == 0)
        return;
    const int fd = ::openat(iDirFd, Native(sName + QStringLiteral(".KVN")).constData(),
                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat st {};
    // A memo delivered by another member stays hers; only the owner may change its bits.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
        (void)::fchmod(fd, mode);
    ::close(fd);
}
} // namespace

int KeepsFileTimes(int iDirFd, bool& bKeeps) {
    bKeeps = true;
    const QByteArray temp = Native(TempName());
    const int fd = ::openat(iDirFd, temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    const bool written = ::write(fd, "x", 1) == 1;
    ::close(fd);
    // Dated as a published memo is: after it was written and closed.
    const timespec t{1000000000, 0};
    const timespec times[2] = {t, t};
    int err = written ? modPublish::Calls().SetTimes(iDirFd, temp.constData(), times) : EIO;
    struct stat st {};
    if (err == 0 && ::fstatat(iDirFd, temp.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        err = errno;
    if (err == 0)
        bKeeps = st.st_mtim.tv_sec == t.tv_sec;
    ::unlinkat(iDirFd, temp.constData(), 0);
    return err;
}

bool ShareDropsDates() {
    return gbShareDropsDates;
}

void SetShareDropsDates(bool bDrops) {
    gbShareDropsDates = bDrops;
}

int PublishNewFile(int iDirFd, const QString& sBaseName, const QByteArray& bytes, const QDateTime& mtime,
                   Sharing sharing, QString& sChosenName) {
    const QByteArray temp = Native(TempName());
    // Shared for reading only with the member whose folder it is delivered into.
    uid_t reader = uid_t(-1);
    struct stat dir {};
    if (sharing == Sharing::GroupReads && ::fstat(iDirFd, &dir) == 0)
        dir.st_uid != ::geteuid() ? void(reader = dir.st_uid) : void(sharing = Sharing::OwnerOnly);
    if (const int err = WriteNewFile(iDirFd, QFile::decodeName(temp), bytes, &mtime, FileModeFor(sharing), reader))
        return err;
    const int err = modPublish::Publish(iDirFd, temp, iDirFd, sBaseName, false, sChosenName);
    if (err != 0) {
        ::unlinkat(iDirFd, temp.constData(), 0);
        return err;
    }
    KeepTime(iDirFd, sChosenName, mtime);
    return 0;
}

int MoveFile(int iFromDirFd, const QString& sName, int iToDirFd, const QString& sBaseName, Sharing sharing,
             QString& sChosenName) {
    const QByteArray from = Native(sName + QStringLiteral(".KVN"));
    const int err = modPublish::Publish(iFromDirFd, from, iToDirFd, sBaseName, true, sChosenName);
    if (err == 0)
        SetFileMode(iToDirFd, sChosenName, sharing);
    return err;
}

int ReplaceFile(int iDirFd, const QString& sName, const QByteArray& bytes, Sharing sharing) {
    const QByteArray temp = Native(TempName());
    const QByteArray name = Native(sName);
    if (const int err = WriteNewFile(iDirFd, QFile::decodeName(temp), bytes, nullptr, FileModeFor(sharing)))
        return err;
    // A share may refuse the rename for a moment while a reader holds the old file open; some say so
    // with "access denied".
    int err = 0;
    for (int attempt = 0; attempt < 30; ++attempt) {
        if (::renameat(iDirFd, temp.constData(), iDirFd, name.constData()) == 0)
            return 0;
        err = errno;
        if (!modPublish::IsTransient(err) && err != EACCES)
            break;
        modPublish::SleepBeforeRetry();
    }
    ::unlinkat(iDirFd, temp.constData(), 0);
    return err;
}

int GetFileTimes(const QString& sPath, FileTimes& times) {
    struct stat st {};
    if (::stat(Native(sPath).constData(), &st) != 0)
        return errno;
    times = TimesOf(st);
    return 0;
}

int ReadWholeFile(const QString& sPath, QByteArray& bytes, FileTimes* times) {
    return ReadWholeFile(AT_FDCWD, Native(sPath).constData(), bytes, times);
}

int OpenWholeFile(int iDirFd, const char* name, int& iFd, qint64& iSize, FileTimes* times) {
    // What is not a regular file is refused below.
    int fd = -1;
    if (const int err = modPublish::Calls().OpenToRead(iDirFd, name, fd))
        return err == ELOOP ? kForeignEntry : err;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        return err;
    }
    if (!S_ISREG(st.st_mode) || st.st_size > kLargestFileSize) {
        ::close(fd);
        return kForeignEntry;
    }
    if (times)
        *times = TimesOf(st);
    iFd = fd;
    iSize = st.st_size;
    return 0;
}

namespace {
int ReadWholeFileOnce(int iDirFd, const char* name, QByteArray& bytes, FileTimes* times) {
    // Emptied, not released: a caller reading many files keeps one buffer for them all.
    bytes.resize(0);
    int fd = -1;
    qint64 size = 0;
    const clsReading reading;
    if (const int err = OpenWholeFile(iDirFd, name, fd, size, times))
        return err;
    // A published file no longer changes, so its size at opening is all there is to read: no read
    // is spent on finding the end, and nothing past it is ever read. A file still being written
    // where our writers cannot publish comes out cut short, and the reader gives it its moment.
    bytes.resize(size);
    qsizetype used = 0;
    while (used < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + used, static_cast<size_t>(bytes.size() - used));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int err = errno;
            ::close(fd);
            return err;
        }
        if (n == 0)
            break;
        used += n;
    }
    if (used < bytes.size())
        bytes.resize(used);
    ::close(fd);
    return 0;
}
} // namespace

int ReadWholeFile(int iDirFd, const char* name, QByteArray& bytes, FileTimes* times) {
    return RetriedOnIoError([&] { return ReadWholeFileOnce(iDirFd, name, bytes, times); });
}

int RemoveFile(int iDirFd, const QString& sName, const FileTimes* expected) {
    const QByteArray name = Native(sName);
    if (expected) {
        struct stat st {};
        if (::fstatat(iDirFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return errno;
        if (st.st_dev != expected->Device || st.st_ino != expected->Inode)
            return kReplaced;
    }
    return modPublish::Retried([&] { return ::unlinkat(iDirFd, name.constData(), 0) == 0 ? 0 : errno; });
}

bool IsLeftOver(const DirEntry& entry, qint64 iChangedMsecs) {
    const bool temp =
        entry.EntryKind == DirEntry::Kind::File && entry.Name.startsWith(QLatin1String(modPublish::kTempPrefix));
    const bool reservation = entry.EntryKind == DirEntry::Kind::Directory &&
                             entry.Name.startsWith(QLatin1String(modPublish::kReservationPrefix));
    return (temp || reservation) && modClock::Now().toMSecsSinceEpoch() - iChangedMsecs > 10 * 60 * 1000;
}

void RemoveLeftovers(int iDirFd, const std::vector<DirEntry>& entries, const char* sDroppedSuffix) {
    for (const DirEntry& e : entries) {
        if (!e.Name.startsWith('.') || e.Unrepresentable)
            continue;
        const QByteArray name = Native(e.Name) + (e.SuffixDropped ? QByteArray(sDroppedSuffix) : QByteArray());
        struct stat st {};
        if (::fstatat(iDirFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !IsLeftOver(e, TimesOf(st).ChangedMsecs))
            continue;
        // Refused where the entry is another member's and the folder not ours: that is for its owner.
        (void)::unlinkat(iDirFd, name.constData(), S_ISDIR(st.st_mode) ? AT_REMOVEDIR : 0);
    }
}

int RemoveDirectory(int iParentFd, const QString& sName) {
    const QByteArray name = Native(sName);
    const int fd = ::openat(iParentFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno == ELOOP ? ENOTDIR : errno;
    std::vector<DirEntry> entries;
    if (ReadDirectory(fd, entries) == 0) {
        for (const DirEntry& e : entries) {
            if (e.Unrepresentable)
                continue;
            const QByteArray entry = Native(e.Name);
            if (e.EntryKind == DirEntry::Kind::File && e.Name.startsWith(QLatin1String(modPublish::kTempPrefix)))
                (void)::unlinkat(fd, entry.constData(), 0);
            else if (e.EntryKind == DirEntry::Kind::Directory &&
                     e.Name.startsWith(QLatin1String(modPublish::kReservationPrefix)))
                (void)::unlinkat(fd, entry.constData(), AT_REMOVEDIR);
        }
    }
    ::close(fd);
    return ChangedWithReadersStopped(
        iParentFd, [&] { return ::unlinkat(iParentFd, name.constData(), AT_REMOVEDIR) == 0 ? 0 : errno; });
}

int RenameDirectoryNoReplace(int iParentFd, const QString& sOld, const QString& sNew) {
    if (sOld == sNew)
        return 0;
    const QByteArray from = Native(sOld);
    const QByteArray to = Native(sNew);
    struct stat st {};
    if (::fstatat(iParentFd, from.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    if (!S_ISDIR(st.st_mode))
        return ENOTDIR;
    const int err = ChangedWithReadersStopped(iParentFd, [&] {
        return modPublish::Calls().RenameNoReplace(iParentFd, from.constData(), iParentFd, to.constData());
    });
    if (err != EINVAL && err != ENOSYS && err != EOPNOTSUPP && err != EPERM)
        return err;
    // Without the no-replace rename, rename() would replace an empty directory of the new name.
    if (::fstatat(iParentFd, to.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    return ChangedWithReadersStopped(
        iParentFd, [&] { return modPublish::Calls().Rename(iParentFd, from.constData(), iParentFd, to.constData()); });
}

} // namespace modStoreFiles
