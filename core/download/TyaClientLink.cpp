#include "core/download/TyaClientLink.h"

#include "core/base/TyaWorkerPool.h"
#include "core/download/TyaDownloadClient.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <exception>
#include <sys/uio.h>
#include <unistd.h>
#include <vector>

TyaClientLink::TyaClientLink(TyaDownloadClient *client)
    : FClient(client), FHandOver(TyaSyncHandOver::Create(client))
{
}

void TyaClientLink::GatherPosted()
{
    // Chunk bookkeeping and progress need not wake the controlling thread
    // for every chunk; a chunk thread's waiting calls still do.
    FHandOver->GatherPosted(kGatherMs);
}

bool TyaClientLink::Call(const std::function<void(TyaDownloadClient &)> &fn)
{
    // The hand-over drops the call once closed, so FClient is alive
    // whenever it runs (closing happens on the controlling thread).
    return FHandOver->Run([this, &fn] { fn(*FClient); });
}

bool TyaClientLink::Post(std::function<void(TyaDownloadClient &)> fn)
{
    return FHandOver->Post([this, fn = std::move(fn)] { fn(*FClient); });
}

void TyaClientLink::SetPartFile(TyaFileDescriptor part)
{
    std::unique_lock<std::shared_mutex> lock(FPartLock);
    FPart = std::move(part);
}

bool TyaClientLink::WriteAt(const char *data, qint64 count, qint64 offset) const
{
    // Shared: the threads write side by side; closing waits for them.
    std::shared_lock<std::shared_mutex> lock(FPartLock);
    if (!FPart) {
        errno = EBADF;
        return false;
    }
    {
        std::lock_guard<std::mutex> write(FWriteLock);
        if (!FPart.WriteAll(data, count, offset))
            return false;
    }
    CountWritten(count);
    return true;
}

bool TyaClientLink::WriteAt(const QByteArray *pieces, size_t count, qint64 offset) const
{
    std::shared_lock<std::shared_mutex> lock(FPartLock);
    if (!FPart) {
        errno = EBADF;
        return false;
    }
    std::vector<iovec> parts;
    parts.reserve(count);
    qint64 total = 0;
    for (size_t i = 0; i < count; ++i) {
        if (pieces[i].isEmpty())
            continue;
        parts.push_back({const_cast<char *>(pieces[i].constData()), size_t(pieces[i].size())});
        total += pieces[i].size();
    }
    {
        std::lock_guard<std::mutex> write(FWriteLock);
        size_t first = 0;
        qint64 at = offset;
        while (first < parts.size()) {
            const int n = int(std::min<size_t>(parts.size() - first, IOV_MAX));
            const ssize_t written = ::pwritev(FPart.Get(), parts.data() + first, n, off_t(at));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0) {
                if (written == 0)
                    errno = EIO;
                return false;
            }
            at += written;
            // Past the pieces written whole; a piece written in part goes on.
            size_t left = size_t(written);
            while (first < parts.size() && left >= parts[first].iov_len)
                left -= parts[first++].iov_len;
            if (left > 0) {
                parts[first].iov_base = static_cast<char *>(parts[first].iov_base) + left;
                parts[first].iov_len -= left;
            }
        }
    }
    CountWritten(total);
    return true;
}

void TyaClientLink::CountWritten(qint64 count) const
{
    if (FNotFlushed.fetch_add(count, std::memory_order_relaxed) + count >= kFlushBehindBytes) {
        FNotFlushed.store(0, std::memory_order_relaxed);
        FlushBehind();
    }
}

bool TyaClientLink::ReadAt(char *data, qint64 count, qint64 offset) const
{
    std::shared_lock<std::shared_mutex> lock(FPartLock);
    if (!FPart) {
        errno = EBADF;
        return false;
    }
    while (count > 0) {
        const ssize_t n = ::pread(FPart.Get(), data, size_t(count), off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        data += n;
        count -= n;
        offset += n;
    }
    return true;
}

void TyaClientLink::FlushBehind() const
{
    // Called with the part lock held (shared): the descriptor is open.
    if (FFlushing->exchange(true))
        return;
    // A descriptor of its own: closing the part file never waits for it.
    auto part = std::make_shared<TyaFileDescriptor>(FPart.Duplicate());
    if (!*part) {
        FFlushing->store(false);
        return;
    }
    try {
        TyaWorkerPool::Instance().Run([part, flushing = FFlushing] {
            // Only a head start: errors show in the sync of the finished file.
            ::fdatasync(part->Get());
            flushing->store(false);
        });
    } catch (const std::exception &) {
        FFlushing->store(false);  // no worker now: the final sync does it all
    }
}

void TyaClientLink::ClosePartFile()
{
    std::unique_lock<std::shared_mutex> lock(FPartLock);
    FPart.Close();
}

void TyaClientLink::Close()
{
    FStop.store(true);
    ClosePartFile();
    FHandOver->Abandon();
}
