// The options dialog, and what the main window takes over from it after OK.
#include "ui/main/frmMain.h"

#include "startup/StartupGlobals.h"
#include "ui/dialogs/frmOptions.h"

void frmMain::cmdOptions_Click() {
    glIdleMinutes = 0;
    frmOptions window(this);
    window.mEventsObj = pobjRaiseMemoEvents;
    window.SetUpForm();
    window.exec();
    window.mEventsObj = nullptr;
    // The dialog has stored the settings; the intervals take effect at the timers' next ticks.
    if (!window.mbCancelPressed) {
        ApplyFonts();
        EnableRefreshUsersTimer();
    }
}
