#pragma once

#include <QString>

// What kind of file system holds a path: a local one, whose permission bits and times the kernel
// keeps as the program sets them, or a network or FUSE file system, where the server or the FUSE
// client decides (the modes it shows may be made up, and a chmod may go nowhere).
namespace modFileSystemKind {

enum class Kind {
    Local,
    NetworkOrFuse,
    Unknown, // statfs failed: nothing is known
};

struct FileSystemKind {
    Kind FsKind = Kind::Unknown;
    // The file system's name for people: "ext4", "SMB/CIFS", "FUSE (fuse.sshfs)"; for Unknown, the
    // error of statfs.
    QString Name;
    // For NetworkOrFuse, why: e.g. "a network file system (NFS)"; empty otherwise.
    QString Reason;

    bool IsLocal() const { return FsKind == Kind::Local; }
    bool IsNetworkOrFuse() const { return FsKind == Kind::NetworkOrFuse; }
};

// Looks at the file system that holds sPath (statfs, and for FUSE the mount table for its type).
FileSystemKind Classify(const QString& sPath);
// Only the kind, from statfs alone: asked every time a folder is read, where reading the mount
// table would cost more than a small folder.
Kind KindOf(const QString& sPath);

// The classification of a statfs f_type; sMountType is the type the mount table gives (may be
// empty), used for the name only.
FileSystemKind ClassifyType(unsigned long ulFsType, const QString& sMountType);

} // namespace modFileSystemKind
