#pragma once

#include <QString>

// Process-wide state of the run, set up by start-up.
extern QString gsUserID;
extern bool gbBusy;
extern bool gbMainFormSetUp;
