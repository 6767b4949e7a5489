#include "startup/StartupGlobals.h"

#include "common/modErrorHandling.h"
#include "startup/clsApp.h"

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

} // namespace modStartUp
