/*
 * Keeps one installed user interface, created on first use as a non-quiet headless one.
 * SetUserInterface replaces it, and a null pointer reinstalls a fresh headless one. The modCommon
 * free functions forward to whatever is installed at the time of the call. The headless
 * implementation prints info messages to standard error unless it is quiet, does nothing for
 * pointers and status screens, and answers every question with an empty or cancelled answer.
 */
#include "startup/clsUserInterface.h"

#include "common/TextRules.h"
#include <cstdio>

namespace {

class clsHeadlessUserInterface final : public clsUserInterface {
public:
    explicit clsHeadlessUserInterface(bool bQuiet) : mbQuiet(bQuiet) {}
    void ShowInfoMessage(const QString& sMessage) override {
        if (!mbQuiet)
            std::fprintf(stderr, "%s\n", qPrintable(modText::ToDisplayLineBreaks(sMessage)));
    }
    void ChangePointerToHourglass() override {}
    void ChangePointerToDefault() override {}
    void ShowStatusScreen(const QString&) override {}
    void CloseStatusScreen() override {}
    UserDetailsAnswer EnterUserDetails(const QString&, const QString&, const QString&, const QString&, bool) override {
        // A default UserDetailsAnswer has Cancelled set to true.
        return {};
    }
    QString GetDirectoryFromUser(const QString&, const QString&) override { return QString(); }
    QString LetUserSelectUser() override { return QString(); }

private:
    bool mbQuiet;
};

std::unique_ptr<clsUserInterface>& Installed() {
    // A function-local static, so it is built on the first call rather than during static
    // initialisation.
    static std::unique_ptr<clsUserInterface> ui = MakeHeadlessUserInterface(false);
    return ui;
}

} // namespace

// The reference stays valid only until the next SetUserInterface, whose assignment destroys the
// previous object.
clsUserInterface& UserInterface() {
    return *Installed();
}

void SetUserInterface(std::unique_ptr<clsUserInterface> ui) {
    Installed() = ui ? std::move(ui) : MakeHeadlessUserInterface(false);
}

std::unique_ptr<clsUserInterface> MakeHeadlessUserInterface(bool bQuiet) {
    return std::make_unique<clsHeadlessUserInterface>(bQuiet);
}

namespace modCommon {
void ShowInfoMessage(const QString& sMessage) {
    UserInterface().ShowInfoMessage(sMessage);
}
void ChangePointerToHourglass() {
    UserInterface().ChangePointerToHourglass();
}
void ChangePointerToDefault() {
    UserInterface().ChangePointerToDefault();
}
} // namespace modCommon
