/*
 * Does the least work that matches each benchmarked task on the same files. It lists directories
 * with readdir and reads files with plain open, read and close into one shared buffer whose
 * contents are discarded. Each function returns the bytes or files it read so the caller has a
 * figure, and a directory or file that cannot be opened counts as zero.
 */
#include "Floor.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace modFloor {
namespace {

// One 64 KiB buffer shared by every read; only the byte counts are kept.
char gBuffer[64 * 1024];

long long ReadFile(const std::string& sPath) {
    const int fd = ::open(sPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    long long total = 0;
    ssize_t n = 0;
    // Reads until end of file or an error; bytes read before an error still count.
    while ((n = ::read(fd, gBuffer, sizeof gBuffer)) > 0)
        total += n;
    ::close(fd);
    return total;
}

bool IsDotName(const char* name) {
    // Any name starting with a dot is skipped, which covers ".", ".." and hidden files.
    return name[0] == '.';
}

// Some file systems (FUSE shares among them) leave the kind out of the listing: then it takes a
// stat, as it does for the program.
bool IsKind(DIR* dir, const dirent* e, unsigned char kind) {
    if (e->d_type != DT_UNKNOWN)
        return e->d_type == kind;
    struct stat st {};
    // AT_SYMLINK_NOFOLLOW makes a symlink neither a regular file nor a directory, and a failed
    // stat counts as neither.
    if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    return kind == DT_REG ? S_ISREG(st.st_mode) : kind == DT_DIR ? S_ISDIR(st.st_mode) : false;
}

} // namespace

long long ReadEveryFile(const std::string& sDir, std::vector<std::string>* pNames) {
    DIR* dir = ::opendir(sDir.c_str());
    if (!dir)
        return 0;
    long long total = 0;
    std::string path = sDir;
    while (const dirent* e = ::readdir(dir)) {
        if (IsDotName(e->d_name) || !IsKind(dir, e, DT_REG))
            continue;
        // The path is cut back to the directory prefix and reused for each entry, so sDir must end
        // with "/".
        path.resize(sDir.size());
        path += e->d_name;
        total += ReadFile(path);
        if (pNames)
            pNames->emplace_back(e->d_name);
    }
    ::closedir(dir);
    return total;
}

long long ListAllReadFirst(const std::vector<std::string>& dirs, size_t iFiles) {
    std::vector<std::string> paths;
    for (const std::string& sDir : dirs) {
        DIR* dir = ::opendir(sDir.c_str());
        if (!dir)
            continue;
        while (const dirent* e = ::readdir(dir))
            if (e->d_type == DT_REG && !IsDotName(e->d_name))
                paths.push_back(sDir + e->d_name);
        ::closedir(dir);
    }
    long long total = 0;
    // Paths from all directories are gathered first, in order: with 3 files in the first and 5 in
    // the second, iFiles 4 reads those 3 and the second directory's first.
    for (size_t i = 0; i < iFiles && i < paths.size(); ++i)
        total += ReadFile(paths[i]);
    return total;
}

long long ReadEveryAccount(const std::string& sRoot) {
    DIR* dir = ::opendir(sRoot.c_str());
    if (!dir)
        return 0;
    long long total = 0;
    std::string path = sRoot;
    while (const dirent* e = ::readdir(dir)) {
        if (IsDotName(e->d_name) || !IsKind(dir, e, DT_DIR))
            continue;
        path.resize(sRoot.size());
        path += e->d_name;
        path += "/UserInfo.KVN";
        // A subdirectory without UserInfo.KVN adds 0.
        total += ReadFile(path);
    }
    ::closedir(dir);
    return total;
}

int ReadNewFiles(const std::string& sDir, const std::unordered_set<std::string>& known) {
    DIR* dir = ::opendir(sDir.c_str());
    if (!dir)
        return 0;
    int count = 0;
    std::string path = sDir;
    std::string name;
    while (const dirent* e = ::readdir(dir)) {
        if (IsDotName(e->d_name) || !IsKind(dir, e, DT_REG))
            continue;
        name = e->d_name;
        // The last four characters are dropped from names longer than four, so "abc.KVN" is looked
        // up as "abc"; shorter names are compared whole.
        if (name.size() > 4)
            name.resize(name.size() - 4);
        if (known.count(name))
            continue;
        path.resize(sDir.size());
        path += e->d_name;
        ReadFile(path);
        ++count;
    }
    ::closedir(dir);
    return count;
}

long long TotalFileSize(const std::string& sDir) {
    DIR* dir = ::opendir(sDir.c_str());
    if (!dir)
        return 0;
    long long total = 0;
    struct stat st {};
    while (const dirent* e = ::readdir(dir))
        if (!IsDotName(e->d_name) && IsKind(dir, e, DT_REG) && ::fstatat(::dirfd(dir), e->d_name, &st, 0) == 0)
            total += st.st_size;
    ::closedir(dir);
    return total;
}

} // namespace modFloor
