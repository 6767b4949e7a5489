#include "startup/StartupGlobals.h"

#include "common/modErrorHandling.h"
#include "startup/clsApp.h"

#include <cstdio>
#include <cstdlib>

bool gbBusy = false;
bool gbMainFormSetUp = false;

namespace modStartUp {

void ResetState() {
    gobjApp.reset();
    modStoreContext::Reset();
    gbBusy = false;
    gbMainFormSetUp = false;
    gbReportingError = false;
}

void EndProgram() {
    std::fflush(nullptr);
    std::_Exit(EXIT_SUCCESS);
}

} // namespace modStartUp
