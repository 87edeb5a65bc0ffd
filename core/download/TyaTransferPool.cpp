/*
 * Queues jobs and runs them on detached threads that share one mutex-guarded state. Run wakes an
 * idle worker or starts a new one; a worker takes jobs until the queue stays empty for 30 seconds
 * or the pool stops.
 */
#include "core/download/TyaTransferPool.h"

#include <chrono>
#include <thread>

TyaTransferPool &TyaTransferPool::Instance()
{
    static TyaTransferPool pool;
    return pool;
}

TyaTransferPool::~TyaTransferPool()
{
    std::unique_lock<std::mutex> lock(FMutex);
    // Workers look at this only when the queue is empty, so jobs already queued are still taken.
    FStopping = true;
    FWake.notify_all();
    // Jobs have been told to stop by their clients; give them a moment to
    // leave libcurl, but never hang the program's exit.
    FIdle.wait_for(lock, std::chrono::seconds(5), [&] { return FLiveWorkers == 0; });
}

void TyaTransferPool::Run(std::function<void()> job)
{
    std::lock_guard<std::mutex> lock(FMutex);
    FJobs.push_back(std::move(job));
    // Counted from queueing on, so WaitIdle cannot succeed between Run and the job's start.
    ++FBusy;
    if (FIdleWorkers > 0) {
        FWake.notify_one();
        return;
    }
    ++FLiveWorkers;
    std::thread([this] { workerLoop(); }).detach();
}

void TyaTransferPool::workerLoop()
{
    std::unique_lock<std::mutex> lock(FMutex);
    for (;;) {
        if (FJobs.empty()) {
            if (FStopping)
                break;
            ++FIdleWorkers;
            // The result is the condition's value, so a job that arrives right at the time limit
            // is still taken.
            const bool woke = FWake.wait_for(lock, std::chrono::seconds(30),
                                             [&] { return !FJobs.empty() || FStopping; });
            --FIdleWorkers;
            if (!woke)
                break;
            continue;
        }
        std::function<void()> job = std::move(FJobs.front());
        FJobs.pop_front();
        lock.unlock();
        job();
        // Frees the job's captures before FBusy drops and without the lock, which a destructor
        // calling into the pool would need.
        job = nullptr;
        lock.lock();
        --FBusy;
        if (FBusy == 0)
            FIdle.notify_all();
    }
    --FLiveWorkers;
    FIdle.notify_all();
}

int TyaTransferPool::BusyCount() const
{
    std::lock_guard<std::mutex> lock(FMutex);
    return FBusy;
}

bool TyaTransferPool::WaitIdle(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(FMutex);
    return FIdle.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return FBusy == 0; });
}
