#include "support/FakeUserInterface.h"

void FakeUserInterface::ShowInfoMessage(const QString& sMessage) {
    Log.append(QStringLiteral("info: ") + sMessage);
    InfoMessages.append(sMessage);
}

void FakeUserInterface::ChangePointerToHourglass() {
    Log.append(QStringLiteral("hourglass"));
}

void FakeUserInterface::ChangePointerToDefault() {
    Log.append(QStringLiteral("default"));
}

void FakeUserInterface::ShowStatusScreen(const QString& sMessage) {
    Log.append(QStringLiteral("status: ") + sMessage);
}

void FakeUserInterface::CloseStatusScreen() {
    Log.append(QStringLiteral("close status"));
}

UserDetailsAnswer FakeUserInterface::EnterUserDetails(const QString& sMessage, const QString& sUserID,
                                                      const QString& sFullName, const QString& sTelephoneNumber,
                                                      bool bFirstTime) {
    UserDetailsCalls.append({sMessage, sUserID, sFullName, sTelephoneNumber, bFirstTime});
    return UserDetailsAnswers.isEmpty() ? UserDetailsAnswer{} : UserDetailsAnswers.dequeue();
}

QString FakeUserInterface::GetDirectoryFromUser(const QString& sMessage, const QString& sDefaultDirectory) {
    Log.append(QStringLiteral("directory: ") + sMessage);
    DirectoryRequests << sMessage << sDefaultDirectory;
    return DirectoryAnswers.isEmpty() ? QString() : DirectoryAnswers.dequeue();
}

QString FakeUserInterface::LetUserSelectUser() {
    Log.append(QStringLiteral("select user"));
    return SelectUserAnswers.isEmpty() ? QString() : SelectUserAnswers.dequeue();
}

FakeUserInterface& InstallFakeUserInterface() {
    auto ui = std::make_unique<FakeUserInterface>();
    FakeUserInterface& installed = *ui;
    SetUserInterface(std::move(ui));
    return installed;
}
