#include "core/http/TyaClientLink.h"

#include <QCoreApplication>
#include <QThread>

#include <deque>

TyaClientLink::TyaClientLink(TyaDownloadClient *client)
    : FClient(client), FTarget(QCoreApplication::instance())
{
}

namespace {

// A hand-over waiting for the controlling thread. Calls travel through this
// inbox, guarded by a standard mutex, and the event posted to the thread
// only says "look in the inbox": everything a call carries is published
// and taken under that mutex.
struct PendingCall {
    std::shared_ptr<TyaClientLink> link;
    const std::function<void(TyaDownloadClient &)> *fn = nullptr;
    bool done = false;  // guarded by the link's mutex
    bool ran = false;
};

std::mutex gInboxMutex;
std::deque<std::shared_ptr<PendingCall>> gInbox;

void drainInbox()
{
    for (;;) {
        std::shared_ptr<PendingCall> call;
        {
            std::lock_guard<std::mutex> lock(gInboxMutex);
            if (gInbox.empty())
                return;
            call = std::move(gInbox.front());
            gInbox.pop_front();
        }
        call->link->Run(call->fn, call->done, call->ran);
    }
}

} // namespace

void TyaClientLink::Run(const std::function<void(TyaDownloadClient &)> *fn, bool &done, bool &ran)
{
    // On the controlling thread, where the client is closed and freed, so
    // the check and the call cannot be overtaken.
    bool closed;
    {
        std::lock_guard<std::mutex> lock(FMutex);
        closed = FClosed;
    }
    bool called = false;
    if (!closed) {
        try {
            (*fn)(*FClient);  // fn is alive: its thread waits until done or closed
            called = true;
        } catch (...) {
        }
    }
    {
        std::lock_guard<std::mutex> lock(FMutex);
        done = true;
        ran = called;
    }
    FDone.notify_all();
}

bool TyaClientLink::Call(const std::function<void(TyaDownloadClient &)> &fn)
{
    QObject *target = FTarget.data();
    if (!target || QThread::currentThread() == target->thread())
        return false;
    auto call = std::make_shared<PendingCall>();
    call->link = shared_from_this();
    call->fn = &fn;
    {
        std::lock_guard<std::mutex> lock(FMutex);
        if (FClosed)
            return false;
    }
    {
        std::lock_guard<std::mutex> lock(gInboxMutex);
        gInbox.push_back(call);
    }
    if (!QMetaObject::invokeMethod(target, &drainInbox, Qt::QueuedConnection))
        return false;
    std::unique_lock<std::mutex> lock(FMutex);
    FDone.wait(lock, [&] { return call->done || FClosed; });
    return call->ran;
}

void TyaClientLink::Close()
{
    FStop.store(true);
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FClosed = true;
    }
    FDone.notify_all();
}

bool TyaClientLink::Closed() const
{
    std::lock_guard<std::mutex> lock(FMutex);
    return FClosed;
}
