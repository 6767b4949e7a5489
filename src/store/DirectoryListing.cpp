#include "store/StoreFiles.h"

#include "store/ShareAnswers.h"

#include <QFile>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

// Reading a directory's entries: names decoded, kinds told, in the order asked for.
namespace modStoreFiles {

namespace {

// A name from the file system as text; plain ASCII, the usual case, needs no conversion. Whether
// it is plain ASCII without capitals is seen on the way, while the name is at hand.
// Bytes that are not text in the file system's encoding, shown as \xHH.
QString EscapedName(const char* name, qsizetype length) {
    QString shown;
    for (qsizetype i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c >= 0x80 || c < 0x20)
            shown += QStringLiteral("\\x%1").arg(int(c), 2, 16, QLatin1Char('0'));
        else
            shown += QLatin1Char(char(c));
    }
    return shown;
}

QString DecodeName(const char* name, qsizetype length, bool& bCaseFolded, bool& bUnrepresentable) {
    // Without branches, so the compiler can look at many bytes at a time.
    unsigned char allBits = 0;
    unsigned char capital = 0;
    for (qsizetype i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        allBits |= c;
        capital |= static_cast<unsigned char>(static_cast<unsigned char>(c - 'A') < 26);
    }
    bCaseFolded = allBits < 0x80 && !capital;
    bUnrepresentable = false;
    if (allBits >= 0x80) {
        const QByteArray bytes(name, length);
        QString decoded = QFile::decodeName(bytes);
        // Opened again by its text, the name must give the same bytes, or it names another entry.
        if (QFile::encodeName(decoded) == bytes)
            return decoded;
        bUnrepresentable = true;
        return EscapedName(name, length);
    }
    return QString::fromLatin1(name, length);
}

std::atomic<bool> gbListingsReversed{false};

// Takes over dir and closes it.
int ReadOpenDirectory(DIR* dir, std::vector<DirEntry>& entries, const char* sDropSuffix) {
    entries.clear();
    const int dirFd = ::dirfd(dir);
    const size_t suffixLength = sDropSuffix ? std::strlen(sDropSuffix) : 0;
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
        size_t length = std::strlen(name);
        const bool dropped = suffixLength > 0 && length > suffixLength &&
                             std::memcmp(name + length - suffixLength, sDropSuffix, suffixLength) == 0;
        if (dropped)
            length -= suffixLength;
        bool caseFolded = false;
        bool unrepresentable = false;
        QString decoded = DecodeName(name, qsizetype(length), caseFolded, unrepresentable);
        if (unrepresentable && dropped) // shown whole, as it stands in the directory
            decoded = EscapedName(name, qsizetype(length + suffixLength));
        entries.push_back({std::move(decoded), kind, dropped && !unrepresentable, caseFolded, unrepresentable,
                           unrepresentable ? QByteArray(name) : QByteArray()});
        errno = 0;
    }
    const int err = errno;
    ::closedir(dir);
    if (gbListingsReversed)
        std::reverse(entries.begin(), entries.end());
    return err;
}

} // namespace

void SetListingsReversed(bool bReversed) {
    gbListingsReversed = bReversed;
}

int ReadDirectory(const QString& sPath, std::vector<DirEntry>& entries) {
    entries.clear();
    DIR* dir = ::opendir(QFile::encodeName(sPath).constData());
    if (!dir)
        return errno;
    return ReadOpenDirectory(dir, entries, nullptr);
}

namespace {
int ReadDirectoryOnce(int iDirFd, std::vector<DirEntry>& entries, const char* sDropSuffix) {
    entries.clear();
    const int fd = ::openat(iDirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        const int err = errno;
        ::close(fd);
        return err;
    }
    return ReadOpenDirectory(dir, entries, sDropSuffix);
}
} // namespace

int ReadDirectory(int iDirFd, std::vector<DirEntry>& entries, const char* sDropSuffix) {
    return RetriedOnIoError([&] { return ReadDirectoryOnce(iDirFd, entries, sDropSuffix); });
}

} // namespace modStoreFiles
