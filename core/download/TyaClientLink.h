#pragma once
// The road from a run's transfer threads to their client on the controlling
// thread. Every report is a synchronous hand-over: the thread waits until
// the client has handled it. When the run ends (the client stops, restarts
// or is freed) the link is closed: waiting and later hand-overs return at
// once and are dropped, so no thread ever reaches a freed client.

#include <QObject>
#include <QPointer>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class TyaDownloadClient;

class TyaClientLink : public std::enable_shared_from_this<TyaClientLink>
{
public:
    // Made on the controlling thread, for client.
    explicit TyaClientLink(TyaDownloadClient *client);

    // Runs fn with the client on the controlling thread and waits for it.
    // False (fn not run) when the link is closed, and always when called on
    // the controlling thread itself (that would wait for ever).
    bool Call(const std::function<void(TyaDownloadClient &)> &fn);

    // Controlling thread only.
    void Close();
    bool Closed() const;

    // Raised when the run should end; threads poll it between and inside
    // requests.
    void RequestStop() { FStop.store(true); }
    const std::atomic<bool> &StopFlag() const { return FStop; }
    bool StopRequested() const { return FStop.load(std::memory_order_relaxed); }

    // Controlling thread: runs one handed-over call (used by the inbox) and
    // wakes its caller through wake.
    void Run(const std::function<void(TyaDownloadClient &)> *fn, bool &done, bool &ran,
             std::condition_variable &wake);

private:
    TyaDownloadClient *FClient;
    QPointer<QObject> FTarget;  // the application object: outlives every client
    mutable std::mutex FMutex;
    // Each waiting caller has its own condition: a finished call wakes its
    // own thread only, not every thread of the run. Close wakes them all.
    std::vector<std::condition_variable *> FWaiting;
    bool FClosed = false;
    std::atomic<bool> FStop{false};
};
