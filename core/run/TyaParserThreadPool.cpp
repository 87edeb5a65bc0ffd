/*
 * Runs jobs on detached threads that wait for more work and end when none comes. Run queues a job
 * only if an idle thread is left for it, and otherwise starts a thread with that job. Counts and
 * queue change under FLock, while the jobs themselves run outside it.
 */
#include "core/run/TyaParserThreadPool.h"

#include <chrono>
#include <thread>

namespace {

// An idle thread waits this long for the next page before it ends.
constexpr auto kIdleLife = std::chrono::seconds(20);

} // namespace

TyaParserThreadPool &TyaParserThreadPool::Instance()
{
    static TyaParserThreadPool pool;
    return pool;
}

TyaParserThreadPool::~TyaParserThreadPool()
{
    Shutdown(2000);
}

void TyaParserThreadPool::Run(std::function<void()> job)
{
    std::unique_lock<std::mutex> lock(FLock);
    // Each queued job has already claimed an idle thread: with two idle and two queued, 2 > 2
    // fails and a new thread starts.
    if (FIdle > int(FJobs.size())) {
        FJobs.push_back(std::move(job));
        FWake.notify_one();
        return;
    }
    // Throws before anything is counted when the thread cannot be made.
    std::thread thread(&TyaParserThreadPool::Work, this, std::move(job));
    ++FThreads;
    thread.detach();
}

int TyaParserThreadPool::ThreadCount() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FThreads;
}

void TyaParserThreadPool::Shutdown(int msecs)
{
    std::unique_lock<std::mutex> lock(FLock);
    FStopping = true;
    FWake.notify_all();
    FGone.wait_for(lock, std::chrono::milliseconds(msecs), [this] { return FThreads == 0; });
    FStopping = false;
}

void TyaParserThreadPool::Work(std::function<void()> job)
{
    for (;;) {
        job();
        // Frees the job's captures now, or an idle thread would hold them throughout its wait.
        job = nullptr;
        std::unique_lock<std::mutex> lock(FLock);
        ++FIdle;
        const bool woken = FWake.wait_for(lock, kIdleLife, [this] { return FStopping || !FJobs.empty(); });
        --FIdle;
        if (FStopping || !woken) {
            --FThreads;
            FGone.notify_all();
            return;
        }
        job = std::move(FJobs.front());
        FJobs.pop_front();
    }
}
