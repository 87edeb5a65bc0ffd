#pragma once
// One piece of long work (fetching a page, testing a rule) off the window's
// thread. The work hands its results to the window through the synchronous
// hand-over; stopping releases a work that waits for the window and waits
// for the thread to end, so nothing reaches the window afterwards.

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

    // Abandons the hand-over and waits for the thread.
    void Stop();

private:
    QObject *FTarget;
    std::shared_ptr<TyaSyncHandOver> FHandOver;
    std::thread FThread;
};
