#pragma once
// The connections the downloads of the process hold per host, for a cap
// across downloads. A chunk thread takes a slot before it starts and gives
// it back when it ends (from whatever thread); a client that found no free
// slot is called back on the controlling thread when one frees up.

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class TyaHostSlots
{
public:
    static TyaHostSlots &Instance();

    // A slot for host while fewer than cap are taken (cap <= 0: no cap);
    // none otherwise. The slot is given back when the last copy goes.
    std::shared_ptr<void> TryTake(const QString &host, int cap);
    // Calls retry once on the controlling thread (while owner lives) after
    // the next slot of host frees.
    void WhenFree(const QString &host, QObject *owner, std::function<void()> retry);
    int Taken(const QString &host) const;

    // The host (and port) a URL's connections go to.
    static QString HostOf(const QString &url);

private:
    void Give(const QString &host);
    struct Waiter {
        QPointer<QObject> owner;
        std::function<void()> retry;
    };
    mutable std::mutex FLock;
    std::map<QString, int> FTaken;
    std::map<QString, std::vector<Waiter>> FWaiting;
};
