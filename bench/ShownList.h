#pragma once

class QAbstractItemView;

// For the bench programs that start, show a list and end by themselves.
namespace modShownList {

// The number of rows the list must show, from KVBENCH_ROWS; 0 when unset.
int ExpectedRows();

// Ends the application once the list has painted itself holding iRows rows. A list painted with
// another count ends the process at once with status 3, so a wrong start is never timed as a good one.
void QuitOnceShown(QAbstractItemView* view, int iRows);

// Reports a fault of the bench program and ends the process with status 3.
[[noreturn]] void Fail(const char* sWhat);

} // namespace modShownList
