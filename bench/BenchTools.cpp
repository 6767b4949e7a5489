#include "BenchTools.h"

#include "startup/clsUserInterface.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace modBench {
namespace {

long long StatusField(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string key;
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
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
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

void InstallQuietUserInterface() {
    SetUserInterface(MakeHeadlessUserInterface(true));
}

} // namespace modBench
