#pragma once
// The road from a run's transfer threads to their client on the controlling
// thread: the engine's synchronous hand-over (TyaSyncHandOver) plus the
// run's stop flag. When the run ends (the client stops, restarts or is
// freed) the link is closed: waiting and later hand-overs return at once
// and are dropped, so no thread ever reaches a freed client.

#include "core/base/TyaSyncHandOver.h"

#include <atomic>
#include <functional>
#include <memory>

class TyaDownloadClient;

class TyaClientLink
{
public:
    // Made on the controlling thread, for client (which it wakes through).
    explicit TyaClientLink(TyaDownloadClient *client);

    // Runs fn with the client on the controlling thread and waits for it.
    // False (fn not run) when the link is closed, and always when called on
    // the controlling thread itself (that would wait for ever).
    bool Call(const std::function<void(TyaDownloadClient &)> &fn);

    // Controlling thread only.
    void Close();
    bool Closed() const { return FHandOver->Abandoned(); }

    // Raised when the run should end; threads poll it between and inside
    // requests.
    void RequestStop() { FStop.store(true); }
    const std::atomic<bool> &StopFlag() const { return FStop; }
    bool StopRequested() const { return FStop.load(std::memory_order_relaxed); }

private:
    TyaDownloadClient *FClient;
    std::shared_ptr<TyaSyncHandOver> FHandOver;
    std::atomic<bool> FStop{false};
};
