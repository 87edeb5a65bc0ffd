#pragma once
// One piece of long work (fetching a page, testing a rule, unpacking an
// archive, a blocking request) off the window's thread. The work hands its
// results to the window through the synchronous hand-over, or has a done
// handler run there once it has returned; it must not touch the window's
// objects otherwise. Stopping releases a work that waits for the window,
// drops a done handler not run yet and waits for the thread to end, so
// nothing reaches the window afterwards.

#include <QObject>

#include <functional>
#include <memory>
#include <thread>

class TyaSyncHandOver;

class TyaWorkerThread
{
public:
    // target: an object on the window's thread that outlives this one.
    explicit TyaWorkerThread(QObject *target);
    ~TyaWorkerThread();
    TyaWorkerThread(const TyaWorkerThread &) = delete;
    TyaWorkerThread &operator=(const TyaWorkerThread &) = delete;

    // Runs work on a new thread (after the previous one has ended). work
    // calls deliver(fn) to run fn on the window's thread; deliver answers
    // false, without running fn, once stopped.
    using Deliver = std::function<bool(std::function<void()>)>;
    void Start(std::function<void(const Deliver &deliver)> work);

    // Runs work on a new thread; done runs on the window's thread once work
    // has returned and its thread has ended (done may start the next work).
    // Answers false, and runs nothing, while earlier work is running.
    bool Run(std::function<void()> work, std::function<void()> done);
    // Work given to Run: until its done handler has run, or Stop. Work
    // given to Start: until Stop.
    bool Running() const { return FRunning; }

    // Abandons the hand-over and waits for the thread.
    void Stop();

private:
    // Stops earlier work, then runs body on a new thread with a fresh hand-over.
    void Begin(std::function<void(TyaSyncHandOver &handOver)> body);

    QObject *FTarget;
    std::shared_ptr<TyaSyncHandOver> FHandOver;
    std::thread FThread;
    bool FRunning = false;
};
