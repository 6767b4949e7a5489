#pragma once

#include "startup/clsUserInterface.h"

#include <QQueue>
#include <QStringList>

// A scripted stand-in for the screen: records everything the core shows, in order, and answers the
// dialogs from queues. An unscripted dialog answers "cancel".
class FakeUserInterface final : public clsUserInterface {
public:
    struct UserDetailsCall {
        QString Message;
        QString UserID;
        QString FullName;
        QString TelephoneNumber;
        bool FirstTime = false;
    };

    // Everything shown, in order: "info: <text>", "hourglass", "default", "status: <text>", "close status".
    QStringList Log;
    QStringList InfoMessages;
    QList<UserDetailsCall> UserDetailsCalls;

    QQueue<UserDetailsAnswer> UserDetailsAnswers;
    QQueue<QString> DirectoryAnswers;
    // For each request of the directory chooser: its message, then the directory it proposed.
    QStringList DirectoryRequests;
    QQueue<QString> SelectUserAnswers;

    void ShowInfoMessage(const QString& sMessage) override;
    void ChangePointerToHourglass() override;
    void ChangePointerToDefault() override;
    void ShowStatusScreen(const QString& sMessage) override;
    void CloseStatusScreen() override;
    UserDetailsAnswer EnterUserDetails(const QString& sMessage, const QString& sUserID, const QString& sFullName,
                                       const QString& sTelephoneNumber, bool bFirstTime) override;
    QString GetDirectoryFromUser(const QString& sMessage, const QString& sDefaultDirectory) override;
    QString LetUserSelectUser() override;
};

// Installs a fresh fake as the program's screen and returns it; it stays installed until the next
// SetUserInterface, which the guard below does on leaving the scope.
FakeUserInterface& InstallFakeUserInterface();

class FakeUserInterfaceScope {
public:
    FakeUserInterfaceScope() : mUi(InstallFakeUserInterface()) {}
    ~FakeUserInterfaceScope() { SetUserInterface(nullptr); }
    FakeUserInterfaceScope(const FakeUserInterfaceScope&) = delete;
    FakeUserInterfaceScope& operator=(const FakeUserInterfaceScope&) = delete;
    FakeUserInterface& operator*() const { return mUi; }
    FakeUserInterface* operator->() const { return &mUi; }

private:
    FakeUserInterface& mUi;
};
