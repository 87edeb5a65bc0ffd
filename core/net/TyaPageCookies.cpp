/*
 * Shares each host's cookies between threads under one lock. Acquire either hands out fresh
 * cookies or marks the host as visiting and makes the caller its visitor. That caller must then
 * call Store, even with empty cookies, to end the visiting state and wake the waiters.
 */
#include "core/net/TyaPageCookies.h"

namespace {

// A visit that does not come back within this long is made again by the
// page that waited for it.
constexpr auto kVisitWait = std::chrono::seconds(60);

} // namespace

TyaPageCookies &TyaPageCookies::Instance()
{
    static TyaPageCookies instance;
    return instance;
}

bool TyaPageCookies::Acquire(const QString &host, QString &cookies)
{
    std::unique_lock<std::mutex> lock(FLock);
    // Fixed before the loop, so wake-ups meant for other hosts do not lengthen the wait.
    const auto deadline = std::chrono::steady_clock::now() + kVisitWait;
    for (;;) {
        auto it = FHosts.find(host);
        // With a limit of 1800, cookies 1799 s old are reused and cookies 1800 s old are not.
        const bool fresh = it != FHosts.end() && !it->visiting &&
                           (FMaxAge <= 0 || std::chrono::steady_clock::now() - it->obtained <
                                                std::chrono::seconds(FMaxAge));
        if (fresh) {
            cookies = it->cookies;
            return true;
        }
        if (it == FHosts.end() || !it->visiting) {
            FHosts[host] = Entry{true, QString(), {}};
            return false;
        }
        if (FChanged.wait_until(lock, deadline) == std::cv_status::timeout)
            return false;
    }
}

void TyaPageCookies::Store(const QString &host, const QString &cookies)
{
    {
        std::lock_guard<std::mutex> lock(FLock);
        FHosts[host] = Entry{false, cookies, std::chrono::steady_clock::now()};
    }
    FChanged.notify_all();
}

void TyaPageCookies::Forget(const QString &host)
{
    {
        std::lock_guard<std::mutex> lock(FLock);
        auto it = FHosts.find(host);
        // A visit under way keeps its entry, so its waiters still wait for Store.
        if (it != FHosts.end() && !it->visiting)
            FHosts.erase(it);
    }
    FChanged.notify_all();
}

void TyaPageCookies::Clear()
{
    {
        std::lock_guard<std::mutex> lock(FLock);
        FHosts.clear();
    }
    FChanged.notify_all();
}

void TyaPageCookies::SetMaxAge(int seconds)
{
    std::lock_guard<std::mutex> lock(FLock);
    FMaxAge = seconds;
}
