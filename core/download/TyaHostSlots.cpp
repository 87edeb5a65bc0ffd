/*
 * Counts the slots taken per host under one lock and calls waiting clients back when a slot
 * returns. TryTake hands out a shared_ptr that owns no memory; its deleter runs Give, which lowers
 * the count and queues that host's retries on the application object's thread. A retry brings no
 * slot with it, so its client competes through TryTake again.
 */
#include "core/download/TyaHostSlots.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QUrl>

TyaHostSlots &TyaHostSlots::Instance()
{
    static TyaHostSlots slots;
    return slots;
}

QString TyaHostSlots::HostOf(const QString &url)
{
    const QUrl u(url);
    return u.host().toLower() + u':' + QString::number(u.port(-1));
}

std::shared_ptr<void> TyaHostSlots::TryTake(const QString &host, int cap)
{
    // Without a cap the pointer is non-null but uncounted: Taken doesn't see it, and its release
    // wakes nobody.
    if (cap <= 0)
        return std::shared_ptr<void>(static_cast<void *>(this), [](void *) {});
    {
        std::lock_guard<std::mutex> lock(FLock);
        int &taken = FTaken[host];
        if (taken >= cap)
            return nullptr;
        ++taken;
    }
    return std::shared_ptr<void>(static_cast<void *>(this), [host](void *self) {
        static_cast<TyaHostSlots *>(self)->Give(host);
    });
}

void TyaHostSlots::WhenFree(const QString &host, QObject *owner, std::function<void()> retry)
{
    std::lock_guard<std::mutex> lock(FLock);
    FWaiting[host].push_back({owner, std::move(retry)});
}

int TyaHostSlots::Taken(const QString &host) const
{
    std::lock_guard<std::mutex> lock(FLock);
    const auto it = FTaken.find(host);
    return it == FTaken.end() ? 0 : it->second;
}

void TyaHostSlots::Give(const QString &host)
{
    std::vector<Waiter> waiting;
    {
        std::lock_guard<std::mutex> lock(FLock);
        if (--FTaken[host] <= 0)
            FTaken.erase(host);
        // Takes out every waiter of the host at once, so each retry is posted a single time; the
        // posting happens after the lock is released.
        waiting.swap(FWaiting[host]);
        FWaiting.erase(host);
    }
    QObject *app = QCoreApplication::instance();
    for (Waiter &w : waiting) {
        // On the controlling thread, and only while the owner lives there.
        if (app)
            QMetaObject::invokeMethod(app, [owner = w.owner, retry = std::move(w.retry)] {
                if (owner)
                    retry();
            }, Qt::QueuedConnection);
    }
}
