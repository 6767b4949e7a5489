#pragma once

#include "BenchTools.h"

#include <QString>

// The search window of the main window, offscreen: how soon its first result shows.
namespace modSearchBench {

// The main window of sUserID (store at sRoot) opens its search window with Ctrl+F; each round the
// words of the query but its last letter stand typed and searched, and the time from the last key
// press to the first result painted is timed, against listing the same folders and reading the
// files up to the first one that matches.
modBench::Medians FirstResult(const QString& sRoot, const QString& sUserID, int iRuns);

} // namespace modSearchBench
