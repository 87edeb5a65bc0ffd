#pragma once
// Runs a call from a worker thread on the controlling thread and waits for
// it (Run), or queues it without waiting (Post): the hand-over of the
// parser threads.
//
// Unlike a blocking queued invocation it can be abandoned: the controlling
// thread calls Abandon when it stops a run (or is about to wait for the
// workers), which releases every worker still waiting and makes later calls
// return at once without running. So a worker never waits for a
// controlling thread that is itself waiting for the worker, and a stopped
// run never sees a late hand-over.
//
// Calls wait in a queue guarded by the hand-over's own lock; the controlling
// thread is woken with one posted event for all calls queued meanwhile.
// Everything a worker gives to a call is passed through that lock.
//
// Made on the controlling thread with a target object that lives there. The
// hand-over is abandoned at the latest when the target goes.

#include <QObject>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class TyaHandOverPump;

class TyaSyncHandOver : public std::enable_shared_from_this<TyaSyncHandOver>
{
public:
    static std::shared_ptr<TyaSyncHandOver> Create(QObject *target);
    ~TyaSyncHandOver();
    TyaSyncHandOver(const TyaSyncHandOver &) = delete;
    TyaSyncHandOver &operator=(const TyaSyncHandOver &) = delete;

    // Worker side: runs call on the target's thread and waits until it has
    // run. Answers false, without running it, when the hand-over is or
    // becomes abandoned before the call begins, and when called on the
    // target's thread itself (that would wait for itself).
    bool Run(std::function<void()> call);

    // Worker side, without waiting: queues call to run on the target's
    // thread and returns at once, so the worker can go on while the
    // controlling thread takes its calls in batches. Whatever the call holds
    // lives until it has run, or until the hand-over drops it unrun (then it
    // is freed on the abandoning thread). Answers false, and frees the call
    // on the calling thread, when the hand-over is abandoned or when called
    // on the target's thread.
    bool Post(std::function<void()> call);

    // Controlling side, at any time: posted calls from then on are gathered
    // for up to ms and run together (one wake-up of the controlling thread
    // per window instead of one per call); a waiting call still wakes it at
    // once and takes the gathered ones along, in order.
    void GatherPosted(int ms);

    // Controlling side: releases every waiting worker; no call runs from
    // now on. A call that is running (and abandons from inside) completes.
    void Abandon();
    bool Abandoned() const;

private:
    friend class TyaHandOverPump;
    struct Call {
        enum State { Waiting, Running, Done, Dropped };
        std::function<void()> fn;
        State state = Waiting;
        bool posted = false;              // no worker waits for it
        std::condition_variable changed;  // only its own worker waits on it
    };

    TyaSyncHandOver() = default;
    // Controlling thread: runs the calls that are queued now.
    void Drain();
    // Queues a call and wakes the controlling thread (FLock held); false
    // when abandoned.
    bool Queue(const std::shared_ptr<Call> &call);
    // Drops the queued calls; answers the pump to let go of (null when done
    // already).
    TyaHandOverPump *DropAll();

    TyaHandOverPump *FPump = nullptr;  // child of the target; woken under FLock
    std::thread::id FTargetThread;
    mutable std::mutex FLock;
    bool FAbandoned = false;
    bool FPosted = false;              // a wake-up is on its way
    int FGatherMs = 0;
    bool FGathering = false;           // a window is open: posts do not wake
    std::deque<std::shared_ptr<Call>> FQueue;
};
