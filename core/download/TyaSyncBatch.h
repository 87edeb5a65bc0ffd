#pragma once
// Makes finished files durable in groups. A download hands over a
// descriptor of its finished part file; a worker makes its data durable
// and then calls the download back, before it takes its final name. Files
// finished while a sync runs wait for the next one, and a group on one file
// system is made durable with one file-system sync (syncfs: the data of
// every file written before it), so many small files cost few disk
// flushes. A lone file is synced by itself (fdatasync).

#include "core/base/TyaFileDescriptor.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

class TyaSyncBatch
{
public:
    static TyaSyncBatch &Instance();

    // done(0) once the data of part is durable, done(errno) when it could
    // not be made so; called on the worker, exactly once.
    void Add(TyaFileDescriptor part, std::function<void(int error)> done);

private:
    struct Entry {
        TyaFileDescriptor part;
        std::function<void(int)> done;
    };
    void Work();

    static constexpr int kGatherMs = 3;
    static constexpr size_t kGroup = 8;
    std::mutex FLock;
    std::condition_variable FMore;
    std::vector<Entry> FQueue;
    bool FRunning = false;  // a worker is taking the queue
};
