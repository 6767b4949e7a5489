#include "model/clsUser.h"

#include "common/TextRules.h"
#include "model/PasswordVerifier.h"
#include "model/clsFolders.h"
#include "startup/clsUserInterface.h"
#include "store/clsData.h"

namespace {
const QString kAccountFile = QStringLiteral("UserInfo");
} // namespace

clsUser::clsUser() = default;
clsUser::~clsUser() = default;

clsFolders& clsUser::UsersFolders() {
    if (!mobjUsersFolders)
        mobjUsersFolders = std::make_unique<clsFolders>();
    return *mobjUsersFolders;
}

void clsUser::SetUsersFolders(std::unique_ptr<clsFolders> objFolders) {
    mobjUsersFolders = std::move(objFolders);
}

std::unique_ptr<clsFolders> clsUser::TakeUsersFolders() {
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
    msFullName = answer.FullName;
    msTelephoneNumber = answer.TelephoneNumber;
    if (!answer.Password.isEmpty())
        SetPassword(answer.Password);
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

bool clsUser::LoadUserInfo(clsData& data) {
    bool decode = true;
    qint32 noDeferral = -1;
    if (!data.LoadDataFromFile(kAccountFile, msUserID, QString(), 0, decode, true, noDeferral))
        return false;
    // Where writing falls back to the final name, the file may end between two parameters for a moment.
    for (const char* name : {"UserID", "FullName", "TelephoneNo", "Password", "DateCreated"})
        if (!data.HasParameter(QLatin1String(name)) && data.IsYoung())
            return false;
    if (!modText::SameUpperCase(data.GetParameter(QStringLiteral("UserID")), msUserID))
        data.RaiseTamperedFileError();
    const QString fullName = data.GetParameter(QStringLiteral("FullName"));
    const QString telephoneNumber = data.GetParameter(QStringLiteral("TelephoneNo"));
    const QString password = data.GetParameter(QStringLiteral("Password"));
    const QString dateCreated = data.GetParameter(QStringLiteral("DateCreated"));
    if (modPassword::IsMalformed(password))
        data.RaiseTamperedFileError();
    msFullName = fullName;
    msTelephoneNumber = telephoneNumber;
    msPassword = password;
    msDateCreated = dateCreated;
    return true;
}
