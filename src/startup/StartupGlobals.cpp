#include "startup/StartupGlobals.h"

QString gsUserID;
bool gbBusy = false;
bool gbMainFormSetUp = false;
