#include "core/download/TyaSyncBatch.h"

#include "core/base/TyaWorkerPool.h"

#include <chrono>
#include <exception>
#include <map>

#include <sys/stat.h>
#include <unistd.h>

TyaSyncBatch &TyaSyncBatch::Instance()
{
    static TyaSyncBatch batch;
    return batch;
}

void TyaSyncBatch::Add(TyaFileDescriptor part, std::function<void(int)> done)
{
    {
        std::lock_guard<std::mutex> lock(FLock);
        FQueue.push_back({std::move(part), std::move(done)});
        if (FRunning) {
            // The running worker takes it with the next group.
            if (FQueue.size() >= kGroup)
                FMore.notify_one();
            return;
        }
        FRunning = true;
    }
    try {
        TyaWorkerPool::Instance().Run([this] { Work(); });
    } catch (const std::exception &) {
        // No worker now: the group waits for the next file (the download's
        // stall watchdog sees it make no progress meanwhile).
        std::lock_guard<std::mutex> lock(FLock);
        FRunning = false;
    }
}

void TyaSyncBatch::Work()
{
    for (;;) {
        std::vector<Entry> group;
        {
            std::unique_lock<std::mutex> lock(FLock);
            if (FQueue.empty()) {
                FRunning = false;
                return;
            }
            // Files that finish close together share one sync: a lone one
            // waits a moment for company (a sync costs far more).
            FMore.wait_for(lock, std::chrono::milliseconds(kGatherMs), [this] { return FQueue.size() >= kGroup; });
            group.swap(FQueue);
        }
        // One sync per file system; a file that cannot be examined is
        // synced by itself.
        std::map<dev_t, std::vector<Entry *>> byDevice;
        std::vector<Entry *> alone;
        for (Entry &entry : group) {
            struct stat st {};
            if (::fstat(entry.part.Get(), &st) == 0)
                byDevice[st.st_dev].push_back(&entry);
            else
                alone.push_back(&entry);
        }
        auto report = [](Entry &entry, int error) {
            try {
                entry.done(error);
            } catch (...) {
                // A callback reports through its own link; nothing leaves.
            }
        };
        for (auto &[device, entries] : byDevice) {
            if (entries.size() == 1) {
                alone.push_back(entries.front());
                continue;
            }
            // Reports write-back errors of the file system since the
            // descriptor was opened (Linux 5.8 and later).
            const int error = ::syncfs(entries.front()->part.Get()) == 0 ? 0 : (errno ? errno : EIO);
            for (Entry *entry : entries)
                report(*entry, error);
        }
        for (Entry *entry : alone)
            report(*entry, ::fdatasync(entry->part.Get()) == 0 ? 0 : (errno ? errno : EIO));
    }
}
