/*
 * Holds one account's details and moves them to and from its "UserInfo" parameter file through
 * clsData. Reading goes through the static ReadAccount, which checks the file and yields a record
 * that SetAccount copies in. Writing goes through SaveUserInfo, which first turns a clear-text
 * password into a verifier. Every full-name change passes through SetFullName, which raises a
 * counter shared by all accounts so that cached name lists can tell they are stale.
 */
#include "model/clsUser.h"

#include "common/TextRules.h"
#include "model/PasswordVerifier.h"
#include "model/clsFolders.h"
#include "startup/clsUserInterface.h"
#include "common/Codepage.h"
#include "store/clsData.h"

#include <algorithm>
#include <atomic>

namespace {
const QString kAccountFile = QStringLiteral("UserInfo");
// Starts at 0 and only SetFullName raises it, so setting a name, even to the same text, makes a
// new revision.
std::atomic<quint64> gFullNamesRevision{0};
} // namespace

quint64 clsUser::FullNamesRevision() {
    return gFullNamesRevision.load();
}

void clsUser::SetFullName(const QString& sFullName) {
    msFullName = sFullName;
    ++gFullNamesRevision;
}

clsUser::clsUser() = default;
clsUser::~clsUser() = default;

clsFolders& clsUser::UsersFolders() {
    // Created on first use, so callers never get a null folder set.
    if (!mobjUsersFolders)
        mobjUsersFolders = std::make_unique<clsFolders>();
    return *mobjUsersFolders;
}

void clsUser::SetUsersFolders(std::unique_ptr<clsFolders> objFolders) {
    mobjUsersFolders = std::move(objFolders);
}

std::unique_ptr<clsFolders> clsUser::TakeUsersFolders() {
    // Leaves the account without folders; the next UsersFolders call creates a fresh, empty set.
    return std::move(mobjUsersFolders);
}

void clsUser::SetPassword(const QString& sPassword) {
    msPassword = modPassword::MakeVerifier(sPassword);
}

bool clsUser::CheckPassword(const QString& sPassword) const {
    return modPassword::Matches(msPassword, sPassword);
}

bool clsUser::AllowUserToEnterInfo(bool bFirstTime) {
    const QString message =
        bFirstTime ? QStringLiteral("Please enter your full name, your telephone number and your password:")
                   : QStringLiteral("Update your user details:");
    const UserDetailsAnswer answer =
        UserInterface().EnterUserDetails(message, msUserID, msFullName, msTelephoneNumber, bFirstTime);
    if (answer.Cancelled)
        return false;
    SetFullName(answer.FullName);
    msTelephoneNumber = answer.TelephoneNumber;
    // An empty password in the answer keeps the existing verifier, so details can be updated
    // without retyping the password.
    if (!answer.Password.isEmpty())
        SetPassword(answer.Password);
    // Reached only when the dialog was not cancelled, so a cancel writes nothing.
    SaveUserInfo();
    return true;
}

void clsUser::SaveUserInfo() {
    // An old account's password in the clear is replaced by a verifier at its first save.
    if (!modPassword::IsNewForm(msPassword))
        SetPassword(msPassword);
    clsData data;
    data.AddParameter(QStringLiteral("UserID"), msUserID);
    data.AddParameter(QStringLiteral("FullName"), msFullName);
    data.AddParameter(QStringLiteral("Password"), msPassword);
    data.AddParameter(QStringLiteral("TelephoneNo"), msTelephoneNumber);
    data.AddParameter(QStringLiteral("DateCreated"), msDateCreated);
    QString fileName = kAccountFile;
    data.SaveDataToFile(fileName, msUserID, QString());
}

bool clsUser::LoadUserInfo() {
    clsData reader;
    return LoadUserInfo(reader);
}

// The user ID must already be set, because it names the file to read and is checked against the
// file's own.
bool clsUser::LoadUserInfo(clsData& data) {
    const std::optional<AccountRecord> account = ReadAccount(data, msUserID);
    if (!account)
        return false;
    SetAccount(*account);
    return true;
}

std::optional<clsUser::AccountRecord> clsUser::ReadAccount(clsData& data, const QString& sUserID) {
    bool decode = true;
    qint32 noDeferral = -1;
    if (!data.LoadDataFromFile(kAccountFile, sUserID, QString(), 0, decode, true, noDeferral))
        return std::nullopt;
    // These indices follow the order of the names passed to FindParameters; changing one list
    // means changing the other.
    enum Field { UserID, FullName, TelephoneNo, Password, DateCreated };
    const auto values = data.FindParameters<5>({"UserID", "FullName", "TelephoneNo", "Password", "DateCreated"});
    // Where writing falls back to the final name, the file may end between two parameters for a moment.
    if (std::find(values.begin(), values.end(), nullptr) != values.end() && data.IsYoung())
        return std::nullopt;
    auto text = [&](Field field) {
        // By ReadAccount's contract a tampered-file fault ends the program, so the null value
        // below is never read.
        if (!values[field])
            data.RaiseTamperedFileError();
        return modCodepage::Decode(*values[field]);
    };
    // Case is ignored, but a file whose stored ID names another account is treated as tampered.
    if (!modText::SameUpperCase(text(UserID), sUserID))
        data.RaiseTamperedFileError();
    AccountRecord account;
    // The account dialog takes at most 40 characters; one more keeps a longer name shown as cut.
    account.FullName = text(FullName).left(41);
    account.TelephoneNumber = text(TelephoneNo);
    account.Password = text(Password);
    account.DateCreated = text(DateCreated);
    // A password that is in neither the verifier form nor the old clear form is treated as a fault
    // of the file.
    if (modPassword::IsMalformed(account.Password))
        data.RaiseTamperedFileError();
    return account;
}

// The name goes through SetFullName so that the revision rises; the password is stored as read and
// turned into a verifier at the next save.
void clsUser::SetAccount(const AccountRecord& account) {
    SetFullName(account.FullName);
    msTelephoneNumber = account.TelephoneNumber;
    msPassword = account.Password;
    msDateCreated = account.DateCreated;
}
