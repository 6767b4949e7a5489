/*
 * Defines the run's busy flag, its set-up flag and the main window's minute counters. ResetState
 * returns these, the application object, the store context and the error-reporting flag to their
 * start-up values.
 */
#include "startup/StartupGlobals.h"

#include "common/modErrorHandling.h"
#include "startup/clsApp.h"

#include <cstdio>
#include <cstdlib>

bool gbBusy = false;
bool gbMainFormSetUp = false;
qint32 glNewMemoTicks = 0;
qint32 glRefreshUsersTicks = 0;
qint32 glIdleMinutes = 0;

namespace modStartUp {

void ResetState() {
    gobjApp.reset();
    modStoreContext::Reset();
    gbBusy = false;
    gbMainFormSetUp = false;
    glNewMemoTicks = 0;
    glRefreshUsersTicks = 0;
    glIdleMinutes = 0;
    gbReportingError = false;
}

void EndProgram() {
    std::fflush(nullptr);
    // _Exit runs no atexit handlers or static destructors and does not flush stdio, which is why
    // every C stream is flushed first.
    std::_Exit(EXIT_SUCCESS);
}

} // namespace modStartUp
