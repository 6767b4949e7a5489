#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

// Timing, the page cache and memory figures for the benchmarks.
namespace modBench {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start);
double Median(std::vector<double> values);

struct Medians {
    double Ours = 0;
    double Floor = 0;
};

// Runs ours and the floor in turn on the same files, swapping which goes first each round; only
// the calls themselves are timed. afterOurs and afterFloor put the state back for the next round.
Medians Compare(int iRuns, bool bCold, const std::function<void()>& ours, const std::function<void()>& floor,
                const std::function<void()>& afterOurs, const std::function<void()>& afterFloor = {});

// Runs the program (command[0], a path) with the arguments that follow and waits for it to end; its
// output goes to the file sLog. A program that fails or is killed ends the benchmark with its log.
void RunToExit(const std::vector<std::string>& command, const std::string& sLog);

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

// Points the settings (XDG_CONFIG_HOME) into the scratch directory sDir, so the benchmarks and the
// programs they start never read or write the user's; gives a runtime directory where none is set.
void UseScratchSettings(const std::string& sDir);

// Keeps the model's messages (the many-memos warning) off the table.
void InstallQuietUserInterface();

} // namespace modBench
