#include "core/http/TyaClientLink.h"

#include <QCoreApplication>
#include <QThread>

TyaClientLink::TyaClientLink(TyaDownloadClient *client)
    : FClient(client), FTarget(QCoreApplication::instance())
{
}

bool TyaClientLink::Call(const std::function<void(TyaDownloadClient &)> &fn)
{
    QObject *target = FTarget.data();
    if (!target || QThread::currentThread() == target->thread())
        return false;
    struct Pending {
        bool done = false;
        bool ran = false;
    };
    auto pending = std::make_shared<Pending>();
    {
        std::lock_guard<std::mutex> lock(FMutex);
        if (FClosed)
            return false;
    }
    std::shared_ptr<TyaClientLink> self = shared_from_this();
    const bool posted = QMetaObject::invokeMethod(
        target,
        [self, pending, fn] {
            // Runs on the controlling thread, where the client is closed and
            // freed, so the check and the call cannot be overtaken.
            bool closed;
            {
                std::lock_guard<std::mutex> lock(self->FMutex);
                closed = self->FClosed;
            }
            bool ran = false;
            if (!closed) {
                try {
                    fn(*self->FClient);
                    ran = true;
                } catch (...) {
                }
            }
            {
                std::lock_guard<std::mutex> lock(self->FMutex);
                pending->done = true;
                pending->ran = ran;
            }
            self->FDone.notify_all();
        },
        Qt::QueuedConnection);
    if (!posted)
        return false;
    std::unique_lock<std::mutex> lock(FMutex);
    FDone.wait(lock, [&] { return pending->done || FClosed; });
    return pending->ran;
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
