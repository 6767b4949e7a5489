#include "store/FileBatch.h"

#include <cerrno>
#include <unistd.h>
#if defined(KV_HAVE_IO_URING)
#include <liburing.h>
#endif

namespace modStoreFiles {

#if defined(KV_HAVE_IO_URING)

struct clsFileBatch::Ring {
    io_uring Queue{};
};

namespace {
// A file's read and its close.
constexpr unsigned kRingEntries = 2 * clsFileBatch::kMostFiles;
constexpr __u64 kCloseTag = ~__u64(0);
} // namespace

clsFileBatch::clsFileBatch() {
    // Kernels without io_uring, or where it is turned off, refuse this: then nothing is read ahead.
    auto ring = std::make_unique<Ring>();
    if (io_uring_queue_init(kRingEntries, &ring->Queue, 0) != 0)
        return;
    // Older kernels have io_uring without these two: a file handed over would stay open.
    io_uring_probe* probe = io_uring_get_probe_ring(&ring->Queue);
    const bool usable =
        probe && io_uring_opcode_supported(probe, IORING_OP_READ) && io_uring_opcode_supported(probe, IORING_OP_CLOSE);
    if (probe)
        io_uring_free_probe(probe);
    if (usable)
        mRing = std::move(ring);
    else
        io_uring_queue_exit(&ring->Queue);
}

clsFileBatch::~clsFileBatch() {
    if (mRing)
        io_uring_queue_exit(&mRing->Queue);
}

void clsFileBatch::Read(int iDirFd, const std::vector<QByteArray>& names) {
    Clear();
    if (!mRing || names.size() > kMostFiles)
        return;
    if (mFiles.size() < names.size())
        mFiles.resize(names.size());
    unsigned queued = 0;
    const clsReading reading;
    for (size_t i = 0; i < names.size(); ++i) {
        File& file = mFiles[i];
        file.Name = names[i];
        int fd = -1;
        qint64 size = 0;
        if (OpenWholeFile(iDirFd, file.Name.constData(), fd, size, &file.Times) != 0)
            continue;
        file.Bytes.resize(size);
        io_uring_sqe* read = io_uring_get_sqe(&mRing->Queue);
        io_uring_prep_read(read, fd, file.Bytes.data(), static_cast<unsigned>(size), 0);
        read->user_data = i;
        // The close follows the read, whatever the read gave.
        read->flags |= IOSQE_IO_HARDLINK;
        io_uring_sqe* close = io_uring_get_sqe(&mRing->Queue);
        io_uring_prep_close(close, fd);
        close->user_data = kCloseTag;
        queued += 2;
    }
    miDirFd = iDirFd;
    mlCount = names.size();
    if (!Complete(queued)) {
        // Never seen. Reads handed over may still be running into the buffers, and the files stay
        // open until their closes run: the ring and the buffers are given up for good, never freed
        // under the kernel's hands, and no file is closed twice. The reader reads on by itself.
        (void)mRing.release();
        (void)new std::vector<File>(std::move(mFiles));
        mFiles.clear();
        mlCount = 0;
        miDirFd = -1;
    }
}

bool clsFileBatch::Complete(unsigned lQueued) {
    io_uring& queue = mRing->Queue;
    // A kernel short of memory for a moment answers EAGAIN; one that stays short is given up on.
    for (int attempt = 0; io_uring_sq_ready(&queue) > 0; ++attempt) {
        const int submitted = io_uring_submit(&queue);
        if (submitted < 0 && ((submitted != -EINTR && submitted != -EAGAIN && submitted != -EBUSY) || attempt > 1000))
            return false;
    }
    for (unsigned done = 0; done < lQueued; ++done) {
        io_uring_cqe* cqe = nullptr;
        int err = 0;
        while ((err = io_uring_wait_cqe(&queue, &cqe)) == -EINTR) {
        }
        if (err < 0)
            return false;
        if (cqe->user_data != kCloseTag) {
            File& file = mFiles[cqe->user_data];
            file.Read = cqe->res >= 0 && cqe->res == file.Bytes.size();
        }
        io_uring_cqe_seen(&queue, cqe);
    }
    return true;
}

#else

struct clsFileBatch::Ring {};

clsFileBatch::clsFileBatch() = default;
clsFileBatch::~clsFileBatch() = default;

void clsFileBatch::Read(int, const std::vector<QByteArray>&) {
    Clear();
}

#endif

bool clsFileBatch::Take(int iDirFd, const QByteArray& name, QByteArray& bytes, FileTimes& times) {
    if (iDirFd != miDirFd)
        return false;
    for (size_t n = 0; n < mlCount; ++n) {
        const size_t index = (mlNext + n) % mlCount;
        File& file = mFiles[index];
        if (!file.Read || file.Name != name)
            continue;
        file.Read = false;
        bytes.swap(file.Bytes);
        times = file.Times;
        mlNext = index + 1;
        return true;
    }
    return false;
}

void clsFileBatch::Clear() {
    for (size_t i = 0; i < mlCount; ++i)
        mFiles[i].Read = false;
    mlCount = 0;
    mlNext = 0;
    miDirFd = -1;
}

} // namespace modStoreFiles
