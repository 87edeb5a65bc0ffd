#pragma once
// The worker threads that run head and chunk threads. A transfer thread is
// one job; the OS threads are kept for a while after their job, so their
// libcurl handles (and the connections in them) serve the next chunk.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

class TyaTransferPool
{
public:
    static TyaTransferPool &Instance();

    void Run(std::function<void()> job);
    // Jobs queued or running.
    int BusyCount() const;
    // Waits until no job runs (true) or the time is up (false). Call only
    // when no job waits for the calling thread.
    bool WaitIdle(int timeoutMs);

    ~TyaTransferPool();

private:
    TyaTransferPool() = default;
    void workerLoop();

    mutable std::mutex FMutex;
    std::condition_variable FWake;
    std::condition_variable FIdle;
    std::deque<std::function<void()>> FJobs;
    int FIdleWorkers = 0;
    int FLiveWorkers = 0;
    int FBusy = 0;
    bool FStopping = false;
};
