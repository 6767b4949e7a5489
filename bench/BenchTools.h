#pragma once

#include <chrono>
#include <string>
#include <vector>

// Timing, the page cache and memory figures for the benchmarks.
namespace modBench {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start);
double Median(std::vector<double> values);

// Writes the dirty pages out and asks the kernel to drop the page cache; false when not allowed.
bool DropCaches();
// True when dropping the cache really evicts sPath's pages (containers may accept the write and
// do nothing): checked with mincore before and after.
bool DropCachesWorks(const std::string& sPath);

// From /proc/self/status, in bytes.
long long PeakRss();
long long CurrentRss();

// One table row: "figure | ours | floor | ratio x".
void PrintRow(const std::string& sFigure, const std::string& sOurs, const std::string& sFloor, double dRatio);
std::string FormatMs(double dMs);
std::string FormatUs(double dUs);
std::string FormatMb(double dBytes);

// Keeps the model's messages (the many-memos warning) off the table.
void InstallQuietUserInterface();

} // namespace modBench
