#include "core/base/TyaWorkerPool.h"

#include <chrono>
#include <thread>

namespace {

// An idle thread waits this long for the next job before it ends.
constexpr auto kIdleLife = std::chrono::seconds(20);

} // namespace

TyaWorkerPool &TyaWorkerPool::Instance()
{
    static TyaWorkerPool pool;
    return pool;
}

TyaWorkerPool::~TyaWorkerPool()
{
    // Jobs have been told to stop by their owners; give them a moment to
    // leave their requests, but never hang the program's exit.
    Shutdown(5000);
}

void TyaWorkerPool::Run(std::function<void()> job)
{
    ReapFinished();
    std::unique_lock<std::mutex> lock(FLock);
    if (!FStopping && FIdle > int(FJobs.size())) {
        FJobs.push_back(std::move(job));
        ++FBusy;
        FWake.notify_one();
        return;
    }
    // Throws before anything is counted when the thread cannot be made.
    FAll.emplace_back(&TyaWorkerPool::Work, this, std::move(job));
    ++FThreads;
    ++FBusy;
}

int TyaWorkerPool::ThreadCount() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FThreads;
}

int TyaWorkerPool::BusyCount() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FBusy;
}

bool TyaWorkerPool::WaitIdle(int msecs)
{
    std::unique_lock<std::mutex> lock(FLock);
    return FGone.wait_for(lock, std::chrono::milliseconds(msecs), [this] { return FBusy == 0; });
}

void TyaWorkerPool::Shutdown(int msecs)
{
    {
        std::unique_lock<std::mutex> lock(FLock);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(msecs);
        FGone.wait_until(lock, deadline, [this] { return FBusy == 0; });
        FStopping = true;
        FWake.notify_all();
        FGone.wait_until(lock, deadline, [this] { return FThreads == 0; });
    }
    ReapFinished();
    std::lock_guard<std::mutex> lock(FLock);
    // A job that did not end in time keeps its thread; it is let go.
    for (std::thread &thread : FAll)
        thread.detach();
    FAll.clear();
    FFinished.clear();
    FStopping = false;
}

void TyaWorkerPool::ReapFinished()
{
    std::list<std::thread> done;
    {
        std::lock_guard<std::mutex> lock(FLock);
        for (const std::thread::id id : FFinished) {
            for (auto it = FAll.begin(); it != FAll.end(); ++it) {
                if (it->get_id() == id) {
                    done.splice(done.end(), FAll, it);
                    break;
                }
            }
        }
        FFinished.clear();
    }
    for (std::thread &thread : done)
        thread.join();
}

void TyaWorkerPool::Work(std::function<void()> job)
{
    for (;;) {
        job();
        job = nullptr;
        std::unique_lock<std::mutex> lock(FLock);
        --FBusy;
        ++FIdle;
        FGone.notify_all();
        FWake.wait_for(lock, kIdleLife, [this] { return FStopping || !FJobs.empty(); });
        --FIdle;
        if (FJobs.empty()) {
            // Stopping, or idle for too long.
            FFinished.push_back(std::this_thread::get_id());
            --FThreads;
            FGone.notify_all();
            return;
        }
        job = std::move(FJobs.front());
        FJobs.pop_front();
    }
}
