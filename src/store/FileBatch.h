#pragma once

#include "store/StoreFiles.h"

#include <QByteArray>
#include <memory>
#include <vector>

namespace modStoreFiles {

// Reads a run of files of one directory ahead, for a reader that takes them one by one next. Each
// file is opened and looked at as ReadWholeFile does, and then the reads and closes of the whole run
// go to the kernel in one call (io_uring): a call to the kernel can cost more than reading a small
// file. Only what is read whole is kept. For any other file, or where the kernel offers no io_uring,
// Take finds nothing and the reader reads the file itself, and meets whatever there is to meet.
class clsFileBatch {
public:
    // The most files that one run reads.
    static constexpr size_t kMostFiles = 32;

    clsFileBatch();
    ~clsFileBatch();
    clsFileBatch(const clsFileBatch&) = delete;
    clsFileBatch& operator=(const clsFileBatch&) = delete;

    // Reads the files names (at most kMostFiles) of the open directory iDirFd. What the run before
    // read and nobody took goes.
    void Read(int iDirFd, const std::vector<QByteArray>& names);
    // The file name of the directory iDirFd, if this run read it: its content goes to bytes (whose
    // buffer serves a later run) and its times to times; each file is taken once.
    bool Take(int iDirFd, const QByteArray& name, QByteArray& bytes, FileTimes& times);
    // Forgets what was read: the directory is about to be closed, and its number may come again.
    void Clear();
    // False where the kernel offers no io_uring: then nothing is ever read ahead.
    bool ReadsAhead() const { return mRing != nullptr; }

private:
    struct File {
        QByteArray Name;
        QByteArray Bytes;
        FileTimes Times;
        bool Read = false;
    };
    struct Ring;
    // Hands the queued reads and closes over and waits for them; false if the kernel failed us.
    bool Complete(unsigned lQueued);

    std::unique_ptr<Ring> mRing; // none where the kernel offers none
    std::vector<File> mFiles;
    size_t mlCount = 0;
    size_t mlNext = 0; // files are mostly taken in the order read
    int miDirFd = -1;
};

} // namespace modStoreFiles
