#pragma once

#include "common/modErrorHandling.h"

#include <QString>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// Reading the files of one listing on a small pool of worker threads. Every file costs an open, a
// read and a close, and on a share each is a round trip to the server: made side by side, their
// waits overlap. The records are handed to the calling thread in listing order, so what it builds
// from them is what reading the files one after another builds.
namespace modOrderedReads {

// How many files to read at once in the directory sPath: many on a network or FUSE file system,
// where the time goes in waiting for the server, and about one per core on a local disk; 1 (read
// them on the calling thread) for lFiles below 2, or a few on a local disk.
int WorkerCount(const QString& sPath, size_t lFiles = std::numeric_limits<size_t>::max());
// Whether to read the files of the directory sPath in runs (see ReadRun below): on a local disk,
// where a file's time is mostly the calls to the kernel, and not on a share, where it is the wait
// for the server.
bool ReadInRuns(const QString& sPath);

// Reads Count records on Workers threads. ReadOne(state, index, record) runs on a worker with that
// worker's own state (made on the calling thread, so a worker needs nothing of the process), and
// fills the record. Given a state of its own, the calling thread is one of the readers: while the
// record it takes is not ready, it reads the next file itself rather than looking again and again.
// A stop ReadOne raises (the program's error handling, thrown while a file is read) is kept with the
// record and raised on the calling thread when Take reaches that record, unless the caller passes
// over it (it reads that file again itself); so the files after it are read on.
// Given ReadRun, a reader takes kRun records at a time, and ReadRun(state, first, count) runs before
// ReadOne for each of them, so that their files can be read together; it raises no stop.
template <class Record, class State> class clsOrderedReads {
public:
    using ReadOne = std::function<void(State& state, size_t lIndex, Record& record)>;
    using ReadRun = std::function<void(State& state, size_t lFirst, size_t lCount)>;

    clsOrderedReads(size_t lCount, std::vector<State> states, ReadOne readOne,
                    std::optional<State> callingThreadState = std::nullopt, ReadRun readRun = {})
        : mbUnreachableIsNoStop(modErrorHandling::UnreachableIsNoStop()), mlCount(lCount), mlRun(readRun ? kRun : 1),
          mSlots(std::min(lCount, kAhead)), mStates(std::move(states)), mReadOne(std::move(readOne)),
          mReadRun(std::move(readRun)), mCallingThreadState(std::move(callingThreadState)) {
        const size_t workers = std::min(mStates.size(), lCount);
        mThreads.reserve(workers);
        for (size_t i = 0; i < workers; ++i)
            mThreads.emplace_back([this, i] { Work(mStates[i]); });
    }
    ~clsOrderedReads() { Finish(); }
    clsOrderedReads(const clsOrderedReads&) = delete;
    clsOrderedReads& operator=(const clsOrderedReads&) = delete;

    size_t Count() const { return mlCount; }

    // The record of the file lIndex, once read; waits for it. Records are taken in listing order,
    // each once. A stop met on it is raised here, after the workers have ended; or, given stop, it
    // is handed over there, for the caller to raise with RaiseStop or to pass over.
    Record Take(size_t lIndex, std::exception_ptr* stop = nullptr) {
        Slot& slot = mSlots[lIndex % mSlots.size()];
        // A record is mostly a few microseconds away: reading another file meanwhile, or else looking
        // again a while, costs less than sleeping and being woken for each one.
        for (int i = 0; i < kSpins && !slot.Ready.load(std::memory_order_acquire); ++i)
            if (!ReadAheadHere() && i % 64 == 63)
                std::this_thread::yield();
        if (!slot.Ready.load(std::memory_order_acquire)) {
            Await(lIndex, lIndex);
            ++mlWaitingTakers;
            {
                std::unique_lock lock(mMutex);
                mReady.wait(lock, [&] { return slot.Ready.load(); });
            }
            --mlWaitingTakers;
        }
        if (slot.Stop && !stop)
            RaiseStop(slot.Stop);
        if (stop)
            *stop = std::move(slot.Stop);
        Record value = std::move(slot.Value);
        slot.Value = Record{};
        slot.Stop = nullptr;
        // The slot serves the record kAhead places further on.
        slot.Ready.store(false);
        mlTaken = lIndex + 1;
        if (mlWaitingWorkers.load() > 0) {
            { const std::lock_guard lock(mMutex); }
            mFree.notify_all();
        }
        return value;
    }

    // Ends the workers and raises the stop on this thread.
    [[noreturn]] void RaiseStop(const std::exception_ptr& stop) {
        Finish();
        try {
            std::rethrow_exception(stop);
        } catch (const modErrorHandling::clsCarriedStop& carried) {
            carried.Raise();
        }
    }

    // True once the record lIndex, the next to take, is read; waits until then or until the
    // deadline. A caller that keeps up with the workers would be woken for every record: once it
    // has to wait, it waits on for the next kBatch records (or a stop among them), and takes them
    // without waking again.
    bool WaitUntil(size_t lIndex, std::chrono::steady_clock::time_point deadline) {
        Slot& slot = mSlots[lIndex % mSlots.size()];
        if (slot.Ready.load(std::memory_order_acquire))
            return true;
        const size_t last = std::min(lIndex + kBatch, mlCount) - 1;
        const Slot& lastSlot = mSlots[last % mSlots.size()];
        Await(lIndex, last);
        ++mlWaitingTakers;
        {
            std::unique_lock lock(mMutex);
            mReady.wait_until(lock, deadline, [&] {
                return slot.Ready.load() && (lastSlot.Ready.load() || mlFirstStop.load() <= last);
            });
        }
        --mlWaitingTakers;
        return slot.Ready.load();
    }

    // Reads no further file and waits for the workers to end.
    void Finish() {
        {
            const std::lock_guard lock(mMutex);
            mlStopAt.store(0, std::memory_order_relaxed);
        }
        mFree.notify_all();
        for (std::thread& thread : mThreads)
            if (thread.joinable())
                thread.join();
    }

private:
    struct Slot {
        std::atomic<bool> Ready{false};
        Record Value{};
        std::exception_ptr Stop;
    };

    // The records the calling thread is about to wait for: the workers wake it only when one of
    // them, or a stop, is read.
    void Await(size_t lFirst, size_t lLast) {
        mlAwaitedFirst.store(lFirst);
        mlAwaitedLast.store(lLast);
    }

    // The calling thread reads the next run of files not yet taken by a worker, where their slots are
    // free; false when there is none, or no state to read it with.
    bool ReadAheadHere() {
        if (!mCallingThreadState)
            return false;
        size_t index = mlNext.load(std::memory_order_relaxed);
        size_t count = 0;
        do {
            if (index >= mlCount || index > mlStopAt.load(std::memory_order_relaxed))
                return false;
            count = std::min(mlRun, mlCount - index);
            if (index + count > mlTaken + mSlots.size())
                return false;
        } while (!mlNext.compare_exchange_weak(index, index + count, std::memory_order_relaxed));
        const modErrorHandling::clsCarryStopsScope carry;
        ReadRunInto(*mCallingThreadState, index, count);
        return true;
    }

    void Work(State& state) {
        // The stops of this thread are thrown, and carried to the calling thread with the record;
        // a store out of reach is told as the calling thread tells it.
        const modErrorHandling::clsCarryStopsScope carry;
        std::optional<modErrorHandling::clsUnreachableScope> unreachable;
        if (mbUnreachableIsNoStop)
            unreachable.emplace();
        for (;;) {
            const size_t first = mlNext.fetch_add(mlRun, std::memory_order_relaxed);
            if (first >= mlCount || first > mlStopAt.load(std::memory_order_relaxed))
                return;
            const size_t end = first + std::min(mlRun, mlCount - first);
            // Workers run at most kAhead records ahead of the calling thread, so the records
            // waiting for it hold little memory however large the folder.
            if (end > mlTaken + mSlots.size()) {
                ++mlWaitingWorkers;
                std::unique_lock lock(mMutex);
                mFree.wait(lock, [&] { return end <= mlTaken + mSlots.size() || first > mlStopAt.load(); });
                --mlWaitingWorkers;
                if (first > mlStopAt.load(std::memory_order_relaxed))
                    return;
            }
            ReadRunInto(state, first, end - first);
        }
    }

    void ReadRunInto(State& state, size_t lFirst, size_t lCount) {
        if (mReadRun)
            mReadRun(state, lFirst, lCount);
        for (size_t index = lFirst; index < lFirst + lCount; ++index) {
            if (index > mlStopAt.load(std::memory_order_relaxed))
                return;
            ReadInto(state, index);
        }
    }

    // Reads the record lIndex into its slot, whose earlier record has been taken.
    void ReadInto(State& state, size_t lIndex) {
        Slot& slot = mSlots[lIndex % mSlots.size()];
        bool stopped = false;
        try {
            mReadOne(state, lIndex, slot.Value);
        } catch (...) {
            stopped = true;
            slot.Stop = std::current_exception();
            size_t first = mlFirstStop.load(std::memory_order_relaxed);
            while (lIndex < first && !mlFirstStop.compare_exchange_weak(first, lIndex, std::memory_order_relaxed)) {
            }
        }
        // The calling thread is woken only when it waits for this record: it mostly finds records
        // ready.
        slot.Ready.store(true);
        if (mlWaitingTakers.load() > 0 &&
            (stopped || lIndex == mlAwaitedFirst.load() || lIndex == mlAwaitedLast.load())) {
            { const std::lock_guard lock(mMutex); }
            mReady.notify_all();
        }
    }

    static constexpr size_t kAhead = 256;
    // Records taken at a time given ReadRun: its one call to the kernel serves that many files.
    static constexpr size_t kRun = 16;
    static_assert(kRun <= kAhead);
    static constexpr int kSpins = 4096;
    // At most kAhead, so that the records waited for all have their slots.
    static constexpr size_t kBatch = 64;
    static_assert(kBatch <= kAhead);

    const bool mbUnreachableIsNoStop;
    size_t mlCount;
    size_t mlRun;
    std::vector<Slot> mSlots;
    std::vector<State> mStates;
    ReadOne mReadOne;
    ReadRun mReadRun;
    std::optional<State> mCallingThreadState;
    std::atomic<size_t> mlNext{0};
    // Past this no worker reads (set by Finish); and the first record that holds a stop.
    std::atomic<size_t> mlStopAt{std::numeric_limits<size_t>::max()};
    std::atomic<size_t> mlFirstStop{std::numeric_limits<size_t>::max()};
    std::mutex mMutex;
    std::condition_variable mReady;
    // The records taken so far; the workers waiting for a slot to come free, and the calling thread
    // waiting for a record: each side wakes the other only when it is counted here.
    std::atomic<size_t> mlTaken{0};
    std::atomic<int> mlWaitingWorkers{0};
    std::atomic<int> mlWaitingTakers{0};
    std::atomic<size_t> mlAwaitedFirst{0};
    std::atomic<size_t> mlAwaitedLast{0};
    std::condition_variable mFree;
    std::vector<std::thread> mThreads;
};

} // namespace modOrderedReads
