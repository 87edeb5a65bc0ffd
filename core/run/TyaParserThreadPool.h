#pragma once
// The operating-system threads that parser threads run on. A page's
// TyaParserThread is still made for that page alone and freed after it; the
// thread under it is kept for the next page, so a busy run does not create
// a thread per page and its HTTP connections (kept per thread) are reused.
// A thread left idle for a while ends.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

class TyaParserThreadPool
{
public:
    static TyaParserThreadPool &Instance();

    // Runs job on an idle thread or on a new one. Throws std::system_error
    // when a needed thread cannot be made (the job is then not run).
    void Run(std::function<void()> job);

    // Threads (busy or idle) that exist now.
    int ThreadCount() const;

    // Idle threads end at once; waits up to msecs for the busy ones.
    void Shutdown(int msecs);

    ~TyaParserThreadPool();

private:
    TyaParserThreadPool() = default;
    void Work(std::function<void()> job);

    mutable std::mutex FLock;
    std::condition_variable FWake;
    std::condition_variable FGone;
    std::deque<std::function<void()>> FJobs;
    int FIdle = 0;
    int FThreads = 0;
    bool FStopping = false;
};
