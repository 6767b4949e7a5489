#include "cli/StoreAccess.h"

#include <QFile>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <vector>

namespace modStoreAccess {
namespace {

// The entries of a POSIX access control list as Linux keeps it in "system.posix_acl_access": a
// 4-byte version (2), then entries of a 2-byte tag, 2-byte permissions and a 4-byte ID.
struct AclEntry {
    std::uint16_t Tag;
    std::uint16_t Perm;
    std::uint32_t Id;
};
constexpr std::uint16_t kUser = 0x02;
constexpr std::uint16_t kGroupObj = 0x04;
constexpr std::uint16_t kGroup = 0x08;
constexpr std::uint16_t kMask = 0x10;

std::vector<AclEntry> AccessList(const QByteArray& path) {
    std::vector<AclEntry> entries;
    const char* const name = "system.posix_acl_access";
    const ssize_t wanted = ::lgetxattr(path.constData(), name, nullptr, 0);
    if (wanted < 4)
        return entries;
    std::vector<char> bytes(size_t(wanted) + 64);
    const ssize_t size = ::lgetxattr(path.constData(), name, bytes.data(), bytes.size());
    if (size < 4 || (size - 4) % 8 != 0)
        return entries;
    const char* const buffer = bytes.data();
    std::uint32_t version = 0;
    std::memcpy(&version, buffer, 4);
    if (version != 2)
        return entries;
    for (ssize_t at = 4; at < size; at += 8) {
        AclEntry e{};
        std::memcpy(&e.Tag, buffer + at, 2);
        std::memcpy(&e.Perm, buffer + at + 2, 2);
        std::memcpy(&e.Id, buffer + at + 4, 4);
        entries.push_back(e);
    }
    return entries;
}

// The file system's own order of checks: owner, named users, the groups, others. A user matched at
// one step gets that step's answer, whatever the later steps would grant.
bool Grants(const QString& sPath, std::optional<uid_t> uid, gid_t gid, int iWanted) {
    const QByteArray path = QFile::encodeName(sPath);
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0)
        return true;
    const int mode = int(st.st_mode);
    auto has = [&](int perm) { return (perm & iWanted) == iWanted; };
    if (uid && *uid == st.st_uid)
        return has(mode >> 6);
    const std::vector<AclEntry> acl = AccessList(path);
    int mask = 7;
    int groupObj = (mode >> 3) & 7;
    for (const AclEntry& e : acl) {
        if (e.Tag == kMask)
            mask = e.Perm;
        else if (e.Tag == kGroupObj)
            groupObj = e.Perm;
    }
    if (uid)
        for (const AclEntry& e : acl)
            if (e.Tag == kUser && e.Id == *uid)
                return has(e.Perm & mask);
    bool groupMatched = false;
    if (st.st_gid == gid) {
        groupMatched = true;
        if (has(groupObj & mask))
            return true;
    }
    for (const AclEntry& e : acl)
        if (e.Tag == kGroup && e.Id == gid) {
            groupMatched = true;
            if (has(e.Perm & mask))
                return true;
        }
    return !groupMatched && has(mode & 7);
}

} // namespace

bool GrantsUser(const QString& sPath, uid_t uid, gid_t gid, int iWanted) {
    return Grants(sPath, uid, gid, iWanted);
}

bool GrantsMembers(const QString& sPath, gid_t gid, int iWanted) {
    return Grants(sPath, std::nullopt, gid, iWanted);
}

bool KeepsAccessLists(const QString& sPath) {
    // An entry without a list answers "no data"; a file system without lists refuses the name itself.
    return ::lgetxattr(QFile::encodeName(sPath).constData(), "system.posix_acl_access", nullptr, 0) >= 0 ||
           errno == ENODATA;
}

} // namespace modStoreAccess
