#pragma once
// The cookies a site's root gave the cookie visit before a page, kept per
// host for a run: a host gets one visit per run, not one per page. A visit
// is made again when its cookies are older than the age limit, or when a
// page of the host answers 401 or 403 (Forget). While one page's fetch
// visits a host, the other pages of that host wait for its cookies instead
// of visiting too. Safe from any thread.

#include <QHash>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <mutex>

class TyaPageCookies
{
public:
    static TyaPageCookies &Instance();

    // True with the host's cookies when a fresh visit was made; false when
    // the caller is to visit now and Store what it got (also "").
    bool Acquire(const QString &host, QString &cookies);
    void Store(const QString &host, const QString &cookies);
    void Forget(const QString &host);
    // A run begins: every host is visited again.
    void Clear();
    // Seconds a visit's cookies are used (0: the whole run).
    void SetMaxAge(int seconds);

private:
    struct Entry {
        bool visiting = false;
        QString cookies;
        std::chrono::steady_clock::time_point obtained;
    };
    std::mutex FLock;
    std::condition_variable FChanged;
    QHash<QString, Entry> FHosts;
    int FMaxAge = 1800;
};
