#include "store/StoreFiles.h"

#include "store/Clock.h"
#include "store/StoreContext.h"

#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace modStoreFiles {
namespace {

QByteArray Native(const QString& s) {
    return QFile::encodeName(s);
}

struct StoreModes {
    mode_t Dir = 0;
    mode_t File = 0;
};

// Directories and files take their permissions from the memo storage directory, so a store shared
// by a Unix group stays writable for every member. The sticky bit is never copied.
StoreModes ModesFromStore() {
    StoreModes modes;
    const QString root = modStoreContext::MemoStorageDirectory();
    if (root.isEmpty())
        return modes;
    struct stat st {};
    if (::stat(Native(root).constData(), &st) != 0)
        return modes;
    modes.Dir = st.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO | S_ISGID);
    modes.File = st.st_mode & (S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH);
    return modes;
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

// Creates sPath exclusively and writes the bytes; on failure nothing is left under sPath.
int WriteNewFile(const QString& sPath, const QByteArray& bytes, const QDateTime* mtime, mode_t fileMode) {
    const QByteArray path = Native(sPath);
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno;
    int err = WriteAll(fd, bytes);
    if (fileMode != 0)
        (void)::fchmod(fd, fileMode);
    if (err == 0 && mtime) {
        const timespec t = ToTimespec(*mtime);
        const timespec times[2] = {t, t};
        (void)::futimens(fd, times);
    }
    if (::close(fd) != 0 && err == 0)
        err = errno;
    if (err != 0)
        ::unlink(path.constData());
    return err;
}

QString TempPathIn(const QString& sDir) {
    return sDir + QLatin1String(kTempPrefix) + QString::number(QRandomGenerator::system()->generate64(), 16);
}

QString WithSlash(const QString& sDir) {
    return sDir.endsWith('/') ? sDir : sDir + '/';
}

enum class PublishWay { RenameNoReplace, LinkThenUnlink, ExclusiveCreate };

bool RefusedByFileSystem(int err) {
    return err == EINVAL || err == ENOSYS || err == EOPNOTSUPP || err == ENOTSUP || err == EPERM;
}

FileTimes TimesOf(const struct stat& st) {
    // In UTC: a local time costs a time-zone lookup per file, and most readers never need one.
    return {QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000, Qt::UTC),
            qint64(st.st_ctim.tv_sec) * 1000 + st.st_ctim.tv_nsec / 1000000};
}

} // namespace

int ReadDirectory(const QString& sPath, std::vector<DirEntry>& entries) {
    entries.clear();
    DIR* dir = ::opendir(Native(sPath).constData());
    if (!dir)
        return errno;
    const int dirFd = ::dirfd(dir);
    errno = 0;
    while (dirent* e = ::readdir(dir)) {
        const char* name = e->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        DirEntry::Kind kind = DirEntry::Kind::Other;
        unsigned char type = e->d_type;
        if (type == DT_UNKNOWN) {
            struct stat st {};
            if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0)
                type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
        }
        if (type == DT_DIR)
            kind = DirEntry::Kind::Directory;
        else if (type == DT_REG)
            kind = DirEntry::Kind::File;
        entries.push_back({QFile::decodeName(name), kind});
        errno = 0;
    }
    const int err = errno;
    ::closedir(dir);
    return err;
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

bool Exists(const QString& sPath) {
    struct stat st {};
    return ::stat(Native(sPath).constData(), &st) == 0;
}

bool IsDirectory(const QString& sPath) {
    struct stat st {};
    return ::stat(Native(sPath).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

int MakeDirectory(const QString& sPath) {
    const QByteArray path = Native(sPath);
    if (::mkdir(path.constData(), 0777) != 0)
        return errno;
    const StoreModes modes = ModesFromStore();
    if (modes.Dir != 0)
        (void)::chmod(path.constData(), modes.Dir);
    return 0;
}

int PublishNewFile(const QString& sDir, const QString& sBaseName, const QByteArray& bytes, const QDateTime& mtime,
                   QString& sChosenName) {
    const QString dir = WithSlash(sDir);
    const mode_t fileMode = ModesFromStore().File;
    const QString temp = TempPathIn(dir);
    const QByteArray tempPath = Native(temp);
    if (const int err = WriteNewFile(temp, bytes, &mtime, fileMode))
        return err;

    PublishWay way = PublishWay::RenameNoReplace;
    for (int n = 0; n < 100000; ++n) {
        const QString name = n == 0 ? sBaseName : sBaseName + '~' + QString::number(n);
        const QByteArray target = Native(dir + name + QStringLiteral(".KVN"));
        if (way == PublishWay::RenameNoReplace) {
            if (::renameat2(AT_FDCWD, tempPath.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0) {
                sChosenName = name;
                return 0;
            }
            if (errno == EEXIST)
                continue;
            if (!RefusedByFileSystem(errno))
                break;
            way = PublishWay::LinkThenUnlink;
        }
        if (way == PublishWay::LinkThenUnlink) {
            if (::link(tempPath.constData(), target.constData()) == 0) {
                ::unlink(tempPath.constData());
                sChosenName = name;
                return 0;
            }
            if (errno == EEXIST)
                continue;
            if (!RefusedByFileSystem(errno))
                break;
            way = PublishWay::ExclusiveCreate;
        }
        // Shares that refuse both: write the memo name directly; readers give it its moment.
        const int err = WriteNewFile(dir + name + QStringLiteral(".KVN"), bytes, &mtime, fileMode);
        if (err == EEXIST)
            continue;
        ::unlink(tempPath.constData());
        if (err == 0)
            sChosenName = name;
        return err;
    }
    const int err = errno != 0 ? errno : EEXIST;
    ::unlink(tempPath.constData());
    return err;
}

int ReplaceFile(const QString& sPath, const QByteArray& bytes) {
    const QString dir = sPath.left(sPath.lastIndexOf('/') + 1);
    const QString temp = TempPathIn(dir);
    if (const int err = WriteNewFile(temp, bytes, nullptr, ModesFromStore().File))
        return err;
    // A share may refuse the rename for a moment while a reader holds the old file open.
    int err = 0;
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (::rename(Native(temp).constData(), Native(sPath).constData()) == 0)
            return 0;
        err = errno;
        if (err != EBUSY && err != EACCES && err != ETXTBSY)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ::unlink(Native(temp).constData());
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
    const int fd = ::open(Native(sPath).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        return err;
    }
    if (times)
        *times = TimesOf(st);
    // A published file no longer changes, so its size at opening is all there is to read: no read
    // is spent on finding the end. A file still being written where our writers cannot publish
    // comes out cut short, and the reader gives it its moment. An empty one is read to its end.
    const qsizetype expected = st.st_size;
    bytes.resize(expected > 0 ? expected : 4096);
    qsizetype used = 0;
    while (expected == 0 || used < expected) {
        if (used == bytes.size())
            bytes.resize(bytes.size() * 2);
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
    bytes.resize(used);
    ::close(fd);
    return 0;
}

int RemoveFile(const QString& sPath) {
    return ::unlink(Native(sPath).constData()) == 0 ? 0 : errno;
}

int RemoveDirectory(const QString& sPath) {
    std::vector<DirEntry> entries;
    if (ReadDirectory(sPath, entries) == 0) {
        for (const DirEntry& e : entries)
            if (e.EntryKind == DirEntry::Kind::File && e.Name.startsWith(QLatin1String(kTempPrefix)))
                RemoveFile(WithSlash(sPath) + e.Name);
    }
    return ::rmdir(Native(sPath).constData()) == 0 ? 0 : errno;
}

int RenameDirectoryNoReplace(const QString& sOld, const QString& sNew) {
    const QByteArray from = Native(sOld);
    const QByteArray to = Native(sNew);
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (!RefusedByFileSystem(errno))
        return errno;
    // Without the no-replace rename, rename() would replace an empty directory of the new name.
    if (Exists(sNew))
        return EEXIST;
    return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

} // namespace modStoreFiles
