#pragma once

#include <QString>
#include <sys/types.h>

// Who may use an entry of the store, judged from its owner, group, mode bits and access control list
// rather than by trying: the audit runs as root or as any member, and must judge alike for both.
namespace modStoreAccess {

// Permission bits as the mode's "other" triple gives them.
inline constexpr int kRead = 4;
inline constexpr int kWrite = 2;
inline constexpr int kSearch = 1;

// The entry sPath (not followed) grants every one of iWanted to the user uid, a member of the group
// gid. An entry that cannot be looked at (gone, or behind a directory this user may not search) is not
// judged here: true.
bool GrantsUser(const QString& sPath, uid_t uid, gid_t gid, int iWanted);
// The same for any member of the group gid who neither owns the entry nor is named in its list.
bool GrantsMembers(const QString& sPath, gid_t gid, int iWanted);
// The file system that holds sPath (not followed) keeps POSIX access control lists: an entry there
// could have been given one.
bool KeepsAccessLists(const QString& sPath);

} // namespace modStoreAccess
