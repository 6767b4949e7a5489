#include "store/FileSystemKind.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <sys/vfs.h>

namespace modFileSystemKind {

namespace {

struct KnownType {
    unsigned long Magic;
    const char* Name;
    const char* Reason; // null for a local file system
};

// statfs f_type values (linux/magic.h and the file systems' own headers). Anything not listed is
// taken for local: the list names what is known to be remote or in user space.
constexpr KnownType kKnownTypes[] = {
    {0x65735546UL, "FUSE", "a FUSE file system, whose program decides what modes and times it shows"},
    {0x517BUL, "SMB", "a network file system (SMB)"},
    {0xFF534D42UL, "SMB/CIFS", "a network file system (SMB/CIFS)"},
    {0xFE534D42UL, "SMB2", "a network file system (SMB2)"},
    {0x6969UL, "NFS", "a network file system (NFS)"},
    {0x01021997UL, "9P", "a network file system (9P)"},
    {0x00C36400UL, "Ceph", "a network file system (Ceph)"},
    {0x5346414FUL, "AFS", "a network file system (AFS)"},
    {0x6B414653UL, "AFS", "a network file system (AFS)"},
    {0x73757245UL, "Coda", "a network file system (Coda)"},
    {0x564CUL, "NCP", "a network file system (NCP)"},
    {0x01161970UL, "GFS2", "a cluster file system (GFS2)"},
    {0x7461636FUL, "OCFS2", "a cluster file system (OCFS2)"},
    {0xEF53UL, "ext4", nullptr},
    {0x58465342UL, "XFS", nullptr},
    {0x9123683EUL, "Btrfs", nullptr},
    {0x01021994UL, "tmpfs", nullptr},
    {0x794C7630UL, "overlay", nullptr},
    {0xF2F52010UL, "F2FS", nullptr},
    {0x2FC12FC1UL, "ZFS", nullptr},
};

// The mount table's type of the mount that holds sPath: the entry with the longest mount point
// that contains it ("fuse.sshfs", "cifs", ...).
QString MountTypeOf(const QString& sPath) {
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray path = QFile::encodeName(QFileInfo(sPath).canonicalFilePath());
    QByteArray best;
    QString type;
    // Fields: id parent major:minor root mount-point options [optional...] - type source super-options
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype dash = fields.indexOf("-");
        if (fields.size() < 5 || dash < 0 || dash + 1 >= fields.size())
            continue;
        // The table writes space, tab, newline and backslash as octal escapes.
        QByteArray mountPoint = fields[4];
        mountPoint.replace("\\040", " ").replace("\\011", "\t").replace("\\012", "\n").replace("\\134", "\\");
        const bool contains = path == mountPoint || mountPoint == "/" ||
                              (path.startsWith(mountPoint) && path.at(mountPoint.size()) == '/');
        if (contains && mountPoint.size() >= best.size()) {
            best = mountPoint;
            type = QString::fromUtf8(fields[dash + 1]);
        }
    }
    return type;
}

} // namespace

FileSystemKind ClassifyType(unsigned long ulFsType, const QString& sMountType) {
    for (const KnownType& known : kKnownTypes) {
        if (known.Magic != ulFsType)
            continue;
        QString name = QString::fromLatin1(known.Name);
        if (!sMountType.isEmpty() && sMountType != name)
            name += QStringLiteral(" (") + sMountType + ')';
        return {known.Reason ? Kind::NetworkOrFuse : Kind::Local, name,
                known.Reason ? QString::fromLatin1(known.Reason) : QString()};
    }
    return {Kind::Local, sMountType.isEmpty() ? QStringLiteral("type 0x") + QString::number(ulFsType, 16) : sMountType,
            QString()};
}

namespace {
// statfs's f_type of the file system that holds sPath, or the errno.
int TypeOf(const QString& sPath, unsigned long& ulType) {
    struct statfs fs {};
    if (::statfs(QFile::encodeName(sPath).constData(), &fs) != 0)
        return errno;
    ulType = static_cast<unsigned long>(static_cast<unsigned int>(fs.f_type));
    return 0;
}
} // namespace

FileSystemKind Classify(const QString& sPath) {
    unsigned long type = 0;
    if (const int err = TypeOf(sPath, type))
        return {Kind::Unknown, QString::fromLocal8Bit(std::strerror(err)), QString()};
    return ClassifyType(type, MountTypeOf(sPath));
}

Kind KindOf(const QString& sPath) {
    unsigned long type = 0;
    return TypeOf(sPath, type) == 0 ? ClassifyType(type, QString()).FsKind : Kind::Unknown;
}

} // namespace modFileSystemKind
