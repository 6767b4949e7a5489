/*
 * Carries the core's user-interface calls into the program's windows, through an implementation of
 * clsUserInterface that InstallProgramUserInterface hands to SetUserInterface. Messages go to the
 * message window, the pointer to Qt's application-wide override cursor, and status text to the
 * shared status screen. Each dialog call builds its window on the stack under
 * modWindows::ModalParent(), fills it with SetUpForm, blocks in exec() and then reads the window's
 * public fields before the window is destroyed on return.
 */
#include "ui/startup/clsProgramUserInterface.h"

#include "startup/clsUserInterface.h"
#include "ui/dialogs/frmSelectUser.h"
#include "ui/dialogs/frmStatus.h"
#include "ui/dialogs/frmUpdateUserInfo.h"
#include "ui/startup/frmMessage.h"
#include "ui/startup/frmSelectDirectory.h"

#include <QApplication>

namespace {

class clsProgramUserInterface final : public clsUserInterface {
public:
    void ShowInfoMessage(const QString& sMessage) override { modCommon::ShowMessageWindow(sMessage); }

    void ChangePointerToHourglass() override {
        // One override cursor only: the hourglass does not nest.
        if (QApplication::overrideCursor())
            QApplication::changeOverrideCursor(Qt::WaitCursor);
        else
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }

    // Qt keeps override cursors on a stack; popping until none is left also clears cursors pushed
    // elsewhere, so one call always brings back the normal pointer.
    void ChangePointerToDefault() override {
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }

    void ShowStatusScreen(const QString& sMessage) override { modCommon::StatusScreen().UpdateStatus(sMessage); }

    void CloseStatusScreen() override { modCommon::StatusScreen().EndStatusScreen(); }

    UserDetailsAnswer EnterUserDetails(const QString& sMessage, const QString& sUserID, const QString& sFullName,
                                       const QString& sTelephoneNumber, bool bFirstTime) override {
        frmUpdateUserInfo window(modWindows::ModalParent());
        window.SetUpForm(sMessage, sUserID, sFullName, sTelephoneNumber, bFirstTime);
        window.exec();
        UserDetailsAnswer answer;
        answer.Cancelled = window.mbCancelPressed;
        // On cancel the other fields keep the answer's defaults, whatever was typed.
        if (!answer.Cancelled) {
            answer.FullName = window.msFullName;
            answer.TelephoneNumber = window.msTelephoneNumber;
            answer.Password = window.msPassword;
        }
        return answer;
    }

    QString GetDirectoryFromUser(const QString& sMessage, const QString& sDefaultDirectory) override {
        frmSelectDirectory window(modWindows::ModalParent());
        window.SetUpForm(sMessage, sDefaultDirectory);
        window.exec();
        return window.msDirectorySelected;
    }

    QString LetUserSelectUser() override {
        frmSelectUser window(modWindows::ModalParent());
        window.SetUpForm();
        window.exec();
        // Cancelling gives an empty ID, the same value as making no choice.
        return window.mbCancelPressed ? QString() : window.msUserID;
    }
};

} // namespace

namespace modCommon {
void InstallProgramUserInterface() {
    SetUserInterface(std::make_unique<clsProgramUserInterface>());
}
} // namespace modCommon
