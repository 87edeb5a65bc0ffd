#pragma once
// The road from a run's transfer threads to their client on the controlling
// thread: the engine's synchronous hand-over (TyaSyncHandOver) plus the
// run's stop flag. When the run ends (the client stops, restarts or is
// freed) the link is closed: waiting and later hand-overs return at once
// and are dropped, so no thread ever reaches a freed client.
//
// It also carries the run's part file for the chunk threads, which write
// their bytes at their offsets themselves and hand over only the
// bookkeeping. Closing the part file (or the link) waits for writes in
// progress and refuses later ones: a thread of an ended run never writes
// into a part file that was recreated for another run.

#include "core/base/TyaFileDescriptor.h"
#include "core/base/TyaSyncHandOver.h"

#include <QtGlobal>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>

class TyaDownloadClient;

class TyaClientLink
{
public:
    // Made on the controlling thread, for client (which it wakes through).
    explicit TyaClientLink(TyaDownloadClient *client);

    // Runs fn with the client on the controlling thread and waits for it.
    // False (fn not run) when the link is closed, and always when called on
    // the controlling thread itself (that would wait for ever).
    bool Call(const std::function<void(TyaDownloadClient &)> &fn);
    // Queues fn to run with the client on the controlling thread, without
    // waiting; it runs before any later Call or Post of the same thread.
    // False when the link is closed.
    bool Post(std::function<void(TyaDownloadClient &)> fn);

    // Controlling thread, once chunk threads run: their posted calls are
    // gathered into fewer wake-ups. Until then (a head request, a small
    // file that came whole, its sync) every call is taken at once.
    void GatherPosted();

    // Controlling thread: the part file the threads write into (a
    // descriptor of its own); replaces and closes an earlier one.
    void SetPartFile(TyaFileDescriptor part);
    // Any thread: every byte at offset. False (errno set; EBADF once
    // closed) when nothing or not all was written.
    bool WriteAt(const char *data, qint64 count, qint64 offset) const;
    // The same for pieces that follow one another in the file from offset.
    bool WriteAt(const QByteArray *pieces, size_t count, qint64 offset) const;
    // Any thread: count stored bytes from offset (to check a server's
    // answer against them). False (errno set) when not all could be read.
    bool ReadAt(char *data, qint64 count, qint64 offset) const;
    // Controlling thread: waits for writes in progress; none from now on.
    void ClosePartFile();

    // Controlling thread only.
    void Close();
    bool Closed() const { return FHandOver->Abandoned(); }

    // Raised when the run should end; threads poll it between and inside
    // requests.
    void RequestStop() { FStop.store(true); }
    const std::atomic<bool> &StopFlag() const { return FStop; }
    bool StopRequested() const { return FStop.load(std::memory_order_relaxed); }

private:
    // With the part lock held (shared) and FPart open.
    void CountWritten(qint64 count) const;
    TyaDownloadClient *FClient;
    std::shared_ptr<TyaSyncHandOver> FHandOver;
    std::atomic<bool> FStop{false};
    static constexpr int kGatherMs = 5;
    // A big file is made durable piece by piece while it downloads, on a
    // worker, so the sync before it takes its name has little left to wait
    // for (on a disk with a write cache, the flush of a whole big file can
    // take as long as its download).
    static constexpr qint64 kFlushBehindBytes = 16 * 1024 * 1024;
    void FlushBehind() const;
    mutable std::shared_mutex FPartLock;
    // The kernel lets one write into a file at a time anyway; twelve
    // threads queueing on its lock spin on the CPU, queueing here they sleep.
    mutable std::mutex FWriteLock;
    TyaFileDescriptor FPart;
    mutable std::atomic<qint64> FNotFlushed{0};
    // One flush of the part file at a time; more bytes meanwhile wait for
    // the next.
    std::shared_ptr<std::atomic<bool>> FFlushing = std::make_shared<std::atomic<bool>>(false);
};
