#pragma once

#include "store/StoreContext.h"

// Process-wide state of the run, set up by start-up. The current user's ID, gsUserID, is kept with
// the store, which builds paths from it.
extern bool gbBusy;
extern bool gbMainFormSetUp;
// The main window's minute counters: ticks since the last look for new memos, ticks towards the
// next reload of the accounts, and ticks without a user action while no modal window was open.
extern qint32 glNewMemoTicks;
extern qint32 glRefreshUsersTicks;
extern qint32 glIdleMinutes;

// Marks the program busy for as long as it lives, so a timer tick does not start meanwhile; the
// mark goes also when a failure leaves the work early.
class clsBusyScope {
public:
    clsBusyScope() { gbBusy = true; }
    ~clsBusyScope() { gbBusy = false; }
    clsBusyScope(const clsBusyScope&) = delete;
    clsBusyScope& operator=(const clsBusyScope&) = delete;
};

namespace modStartUp {
// Puts the application frame's state back to that of a program just started: no application
// object, no store, not busy, no failure being reported.
void ResetState();
// Ends the process at once and successfully, running no further code of the program: every change
// has already been written when it was made.
[[noreturn]] void EndProgram();
} // namespace modStartUp
