#pragma once

#include <QString>
#include <memory>

class clsFolder;
class clsFolders;
class clsMemos;
class clsUser;
class clsUsers;

// Every account of the store, loaded at start-up and replaced by each refresh of the accounts.
extern std::unique_ptr<clsUsers> gobjUsers;
// The current user's account: an item of gobjUsers, not owned here.
extern clsUser* gobjUser;

// What the main window shows, none of it owned here: the current user's folders (the account's own
// collection), the folder shown, its memos, and the name of that folder (empty until one is shown).
extern clsFolders* gobjFolders;
extern clsFolder* gobjFolder;
extern clsMemos* gobjMemos;
extern QString gsCurrentFolder;

namespace modModel {
// Drops every account and forgets what was shown.
void ResetState();
} // namespace modModel

namespace modCommon {
// The user ID as its account in gobjUsers spells it, or sUserID itself when no account has it. User
// IDs ignore letter case but the file system does not, so a user ID read from a memo goes through
// here before it builds a path.
QString AccountUserID(const QString& sUserID);
} // namespace modCommon
