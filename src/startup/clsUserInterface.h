#pragma once

#include <QString>
#include <memory>

// What the core needs from the screen. The program installs the real windows; core tests install
// a fake that records what was shown and answers from a script. Without either, a headless
// stand-in writes messages to standard error and answers every question with "cancel".
struct UserDetailsAnswer {
    bool Cancelled = true;
    QString FullName;
    QString TelephoneNumber;
    QString Password; // empty when the password box was left empty while updating
};

class clsUserInterface {
public:
    virtual ~clsUserInterface() = default;

    virtual void ShowInfoMessage(const QString& sMessage) = 0;
    virtual void ChangePointerToHourglass() = 0;
    virtual void ChangePointerToDefault() = 0;
    virtual void ShowStatusScreen(const QString& sMessage) = 0;
    virtual void CloseStatusScreen() = 0;
    // The user details dialog.
    virtual UserDetailsAnswer EnterUserDetails(const QString& sMessage, const QString& sUserID,
                                               const QString& sFullName, const QString& sTelephoneNumber,
                                               bool bFirstTime) = 0;
    // The directory chooser; empty when closed without a choice.
    virtual QString GetDirectoryFromUser(const QString& sMessage, const QString& sDefaultDirectory) = 0;
    // The account chooser; empty when cancelled.
    virtual QString LetUserSelectUser() = 0;
};

clsUserInterface& UserInterface();
// Nothing installs the headless stand-in.
void SetUserInterface(std::unique_ptr<clsUserInterface> ui);
// The stand-in for a program without windows; a quiet one does not print messages either.
std::unique_ptr<clsUserInterface> MakeHeadlessUserInterface(bool bQuiet);

namespace modCommon {
void ShowInfoMessage(const QString& sMessage);
void ChangePointerToHourglass();
void ChangePointerToDefault();
} // namespace modCommon
