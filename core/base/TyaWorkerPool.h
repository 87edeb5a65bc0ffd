#pragma once
// The operating-system threads that the engine's workers run on: parser
// threads (one page each) and transfer threads (a head request or chunks).
// A job is made for its task alone and freed after it; the thread under it
// is kept for the next job, so a busy run does not create a thread per page
// or chunk, and the HTTP connections kept per thread are reused. A thread
// left idle for a while ends.

#include <condition_variable>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TyaWorkerPool
{
public:
    static TyaWorkerPool &Instance();

    // Runs job on an idle thread or on a new one. Throws std::system_error
    // when a needed thread cannot be made (the job is then not run).
    void Run(std::function<void()> job);

    // Threads (busy or idle) that exist now; jobs queued or running.
    int ThreadCount() const;
    int BusyCount() const;

    // Waits until no job runs (true) or the time is up (false). Call only
    // when no job waits for the calling thread.
    bool WaitIdle(int msecs);

    // Waits up to msecs for the running jobs; every thread then ends.
    void Shutdown(int msecs);

    ~TyaWorkerPool();

private:
    // One per thread: an idle thread waits on its own condition for a job
    // given to it alone, so a new job wakes exactly one thread and nothing
    // else contends for the pool's lock.
    struct Worker {
        std::function<void()> job;  // given while idle, taken when woken
        std::condition_variable wake;
    };

    TyaWorkerPool() = default;
    void Work(std::shared_ptr<Worker> self, std::function<void()> job);
    // Joins the threads that have left Work (only their thread-local
    // clean-up is left); called with FLock not held.
    void ReapFinished();

    mutable std::mutex FLock;
    std::condition_variable FGone;  // a job ended with none left, or a thread ended
    // Idle threads, the last one to become idle on top: it is the one
    // woken next, with its caches and connections still warm.
    std::vector<std::shared_ptr<Worker>> FIdle;
    int FThreads = 0;
    int FBusy = 0;
    bool FStopping = false;
    // Every thread is joined once it has ended, so its thread-local handles
    // are gone before the pool (or the program) goes on.
    std::list<std::thread> FAll;
    std::vector<std::thread::id> FFinished;
};
