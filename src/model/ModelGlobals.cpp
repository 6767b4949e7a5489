#include "model/ModelGlobals.h"

#include "model/clsUser.h"
#include "model/clsUsers.h"

std::unique_ptr<clsUsers> gobjUsers;
clsUser* gobjUser = nullptr;

namespace modCommon {
QString AccountUserID(const QString& sUserID) {
    const clsUser* account = gobjUsers ? gobjUsers->Item(sUserID) : nullptr;
    return account ? account->UserID() : sUserID;
}
} // namespace modCommon
