#pragma once

#include <QString>
#include <memory>

class clsUser;
class clsUsers;

// Every account of the store, loaded at start-up and replaced by each refresh of the accounts.
extern std::unique_ptr<clsUsers> gobjUsers;
// The current user's account: an item of gobjUsers, not owned here.
extern clsUser* gobjUser;

namespace modCommon {
// The user ID as its account in gobjUsers spells it, or sUserID itself when no account has it. User
// IDs ignore letter case but the file system does not, so a user ID read from a memo goes through
// here before it builds a path.
QString AccountUserID(const QString& sUserID);
} // namespace modCommon
