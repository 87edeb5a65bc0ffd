#pragma once
// A speed limit shared by the transfers that draw from it (all downloads,
// or the chunk threads of one download): a token bucket in bytes per
// second. A transfer takes what it received and sleeps until the bucket
// has paid for it, so the transfers together stay near the rate. Any
// thread may take; the rate may change while transfers run.

#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <mutex>

class TyaRateLimit
{
public:
    // 0: no limit.
    void SetRate(qint64 bytesPerSecond);
    qint64 Rate() const { return FRate.load(std::memory_order_relaxed); }

    // Accounts for bytes just received and waits as long as the limit asks
    // (no longer once stop is raised).
    void Take(qint64 bytes, const std::atomic<bool> *stop = nullptr);

    // All downloads of the process together.
    static TyaRateLimit &Global();

private:
    std::atomic<qint64> FRate{0};
    std::mutex FLock;
    double FTokens = 0;  // may go negative: a debt the takers sleep off
    std::chrono::steady_clock::time_point FLast = std::chrono::steady_clock::now();
};
