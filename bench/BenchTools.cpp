/*
 * Measures time, page-cache state and memory for the benchmarks, and starts the programs they
 * time. Compare alternates the measured call with its floor and reduces each side to a median.
 * DropCaches serves Compare's cold rounds, and ResidentPages checks whether a drop really evicts.
 * StatusField parses /proc/self/status for the memory figures, and the Format helpers and PrintRow
 * write the table.
 */
#include "BenchTools.h"

#include "startup/clsUserInterface.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <memory>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace modBench {
namespace {

long long StatusField(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string key;
    // Lines read like "VmHWM:   1234 kB": when the key matches, the number after it is taken as kB
    // and returned in bytes; otherwise the rest of the line is skipped. An absent field gives 0.
    while (status >> key) {
        if (key == field) {
            long long kb = 0;
            status >> kb;
            return kb * 1024;
        }
        status.ignore(4096, '\n');
    }
    return 0;
}

// Pages of the file that the page cache holds now; -1 when it cannot be told.
long ResidentPages(const std::string& sPath) {
    const int fd = ::open(sPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st {};
    long resident = -1;
    if (::fstat(fd, &st) == 0 && st.st_size > 0) {
        const size_t length = static_cast<size_t>(st.st_size);
        void* map = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, 0);
        if (map != MAP_FAILED) {
            const long page = ::sysconf(_SC_PAGESIZE);
            // One entry per page, rounded up: a 10000-byte file with 4096-byte pages takes 3
            // entries, and the low bit of each tells whether that page is resident.
            std::vector<unsigned char> pages((length + page - 1) / page);
            if (::mincore(map, length, pages.data()) == 0)
                resident = std::count_if(pages.begin(), pages.end(), [](unsigned char p) { return p & 1; });
            ::munmap(map, length);
        }
    }
    ::close(fd);
    return resident;
}

} // namespace

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    // Even counts average the middle two: {4,1,3,2} sorts to 1,2,3,4 and gives 2.5; an odd count
    // gives the middle value.
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

Medians Compare(int iRuns, bool bCold, const std::function<void()>& ours, const std::function<void()>& floor,
                const std::function<void()>& afterOurs, const std::function<void()>& afterFloor) {
    std::vector<double> oursMs;
    std::vector<double> floorMs;
    // In cold rounds the cache is dropped before the clock starts, so the drop is never timed.
    auto timeOne = [bCold](const std::function<void()>& work, std::vector<double>& into) {
        if (bCold)
            DropCaches();
        const auto start = Clock::now();
        work();
        into.push_back(MillisecondsSince(start));
    };
    auto floorOnce = [&] {
        timeOne(floor, floorMs);
        if (afterFloor)
            afterFloor();
    };
    // The floor reads every file the round will touch: a warm cache without paying for our work.
    if (!bCold) {
        floor();
        if (afterFloor)
            afterFloor();
    }
    for (int i = 0; i < iRuns; ++i) {
        // Even rounds run ours first and odd rounds the floor first, so neither always gains from
        // the other's warming. afterOurs is called without a check and has to be set, while
        // afterFloor may be empty.
        if (i % 2 == 0) {
            timeOne(ours, oursMs);
            afterOurs();
            floorOnce();
        } else {
            floorOnce();
            timeOne(ours, oursMs);
            afterOurs();
        }
    }
    return {Median(oursMs), Median(floorMs)};
}

void RunToExit(const std::vector<std::string>& command, const std::string& sLog) {
    std::vector<char*> argv;
    for (const std::string& argument : command)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, sLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so command[0] must be a path. stdout goes to the truncated
    // log, and stderr is joined to it.
    const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // Only a normal exit with status 0 counts as success; anything else prints the log and exits
    // with 2.
    if (error == 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return;
    std::fprintf(stderr, "kvbench: %s %s\n", command.front().c_str(),
                 error ? "could not be started" : "did not end well; its output:");
    std::ifstream log(sLog);
    std::fprintf(stderr, "%s", std::string(std::istreambuf_iterator<char>(log), {}).c_str());
    std::exit(2);
}

bool DropCaches() {
    ::sync();
    const int fd = ::open("/proc/sys/vm/drop_caches", O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, "3", 1) == 1;
    ::close(fd);
    return ok;
}

bool DropCachesWorks(const std::string& sPath) {
    // Reads up to the first MiB so that some pages are cached. The check fails when none are
    // resident before the drop, or when the drop is refused.
    std::ifstream(sPath).ignore(1 << 20);
    if (ResidentPages(sPath) <= 0 || !DropCaches())
        return false;
    return ResidentPages(sPath) == 0;
}

long long PeakRss() {
    return StatusField("VmHWM:");
}

long long CurrentRss() {
    return StatusField("VmRSS:");
}

void PrintRow(const std::string& sFigure, const std::string& sOurs, const std::string& sFloor, double dRatio) {
    std::printf("%s | %s | %s | %.2f x\n", sFigure.c_str(), sOurs.c_str(), sFloor.c_str(), dRatio);
    std::fflush(stdout);
}

std::string FormatMs(double dMs) {
    char text[32];
    // Two decimals below 10 ms and one above: 3.456 gives "3.46 ms", and 12.34 gives "12.3 ms".
    std::snprintf(text, sizeof text, dMs < 10 ? "%.2f ms" : "%.1f ms", dMs);
    return text;
}

std::string FormatUs(double dUs) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f us", dUs);
    return text;
}

std::string FormatMb(double dBytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", dBytes / (1024.0 * 1024.0));
    return text;
}

void UseScratchSettings(const std::string& sDir) {
    ::setenv("XDG_CONFIG_HOME", (sDir + "config").c_str(), 1);
    // An existing XDG_RUNTIME_DIR is kept; otherwise one is made under sDir with mode 0700.
    if (!std::getenv("XDG_RUNTIME_DIR")) {
        const std::string runtime = sDir + "runtime";
        ::mkdir(runtime.c_str(), 0700);
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
}

void InstallQuietUserInterface() {
    SetUserInterface(MakeHeadlessUserInterface(true));
}

} // namespace modBench
