#pragma once

#include "BenchTools.h"

#include <QString>

// Where a user waits in the main window, offscreen, each against plain Qt widgets doing the same in
// the same run: a header click sorting the memo list, switching to a folder (its files read), and
// opening a memo until the viewer is painted.
namespace modWindowWaitBench {

struct Rows {
    modBench::Medians SortByHeader;
    modBench::Medians SwitchFolder;
    modBench::Medians OpenMemo;
};

// sUserID's "[Read Memos]" in the store sRoot holds iMemos memos.
Rows Measure(const QString& sRoot, const QString& sUserID, int iMemos, int iRuns);

} // namespace modWindowWaitBench
