/*
 * Holds the program-wide model state, which ResetState empties, and maps a user ID to the spelling
 * its account uses, falling back to the ID itself.
 */
#include "model/ModelGlobals.h"

#include "model/clsUser.h"
#include "model/clsUsers.h"

std::unique_ptr<clsUsers> gobjUsers;
clsUser* gobjUser = nullptr;
clsFolders* gobjFolders = nullptr;
clsFolder* gobjFolder = nullptr;
clsMemos* gobjMemos = nullptr;
QString gsCurrentFolder;

namespace modModel {
void ResetState() {
    gobjFolders = nullptr;
    gobjFolder = nullptr;
    gobjMemos = nullptr;
    gsCurrentFolder.clear();
    gobjUser = nullptr;
    // Accounts are released last, after every pointer that could point into them has been cleared.
    gobjUsers.reset();
}
} // namespace modModel

namespace modCommon {
QString AccountUserID(const QString& sUserID) {
    const clsUser* account = gobjUsers ? gobjUsers->Item(sUserID) : nullptr;
    return account ? account->UserID() : sUserID;
}
} // namespace modCommon
