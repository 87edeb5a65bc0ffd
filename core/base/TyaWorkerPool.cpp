#include "core/base/TyaWorkerPool.h"

#include <chrono>
#include <algorithm>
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
    if (!FStopping && !FIdle.empty()) {
        const std::shared_ptr<Worker> worker = std::move(FIdle.back());
        FIdle.pop_back();
        worker->job = std::move(job);
        ++FBusy;
        lock.unlock();
        // After the lock is let go: the woken thread need not wait for it.
        worker->wake.notify_one();
        return;
    }
    // Throws before anything is counted when the thread cannot be made.
    FAll.emplace_back(&TyaWorkerPool::Work, this, std::make_shared<Worker>(), std::move(job));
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
        for (const std::shared_ptr<Worker> &worker : FIdle)
            worker->wake.notify_one();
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

void TyaWorkerPool::Work(std::shared_ptr<Worker> self, std::function<void()> job)
{
    for (;;) {
        job();
        job = nullptr;
        std::unique_lock<std::mutex> lock(FLock);
        if (--FBusy == 0)
            FGone.notify_all();
        FIdle.push_back(self);
        self->wake.wait_for(lock, kIdleLife, [&] { return FStopping || self->job; });
        if (!self->job) {
            // Stopping, or idle for too long; Run can no longer pick it.
            std::erase(FIdle, self);
            FFinished.push_back(std::this_thread::get_id());
            --FThreads;
            FGone.notify_all();
            return;
        }
        job = std::move(self->job);
        self->job = nullptr;
    }
}
