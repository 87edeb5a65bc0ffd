#pragma once
// A transfer thread: one job on a worker of TyaWorkerPool that frees
// itself when it ends. It touches only its own copies while it runs and
// reports to its client through the run's link, synchronously.

#include "core/download/TyaClientLink.h"

#include <memory>

class TyaRateLimit;

class TyaThread
{
public:
    explicit TyaThread(std::shared_ptr<TyaClientLink> link);
    virtual ~TyaThread();
    TyaThread(const TyaThread &) = delete;
    TyaThread &operator=(const TyaThread &) = delete;

    int FReadTimeOut = 6000;  // milliseconds
    // The connection slot of the host (TyaHostSlots), given back with the
    // thread; the client's speed limit, shared with its other threads.
    std::shared_ptr<void> FHostSlot;
    std::shared_ptr<TyaRateLimit> FSpeedLimit;

    // Hands the thread to a worker; the object is freed after Execute.
    void Start();
    bool Terminated() const { return FLink->StopRequested(); }

protected:
    virtual void Execute() = 0;
    std::shared_ptr<TyaClientLink> FLink;
};
