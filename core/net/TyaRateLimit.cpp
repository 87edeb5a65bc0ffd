/*
 * Paces transfers by debt. Take charges bytes that have already arrived to the bucket, works out
 * under the lock how long the balance needs to climb back to zero, then sleeps with the lock
 * released so that other takers can add their own debt meanwhile.
 */
#include "core/net/TyaRateLimit.h"

#include <algorithm>
#include <thread>

void TyaRateLimit::SetRate(qint64 bytesPerSecond)
{
    std::lock_guard<std::mutex> lock(FLock);
    FRate.store(std::max<qint64>(0, bytesPerSecond), std::memory_order_relaxed);
    FTokens = 0;
    FLast = std::chrono::steady_clock::now();
}

void TyaRateLimit::Take(qint64 bytes, const std::atomic<bool> *stop)
{
    const qint64 rate = Rate();
    if (rate <= 0 || bytes <= 0)
        return;
    double wait;
    {
        std::lock_guard<std::mutex> lock(FLock);
        const auto now = std::chrono::steady_clock::now();
        const double elapsed = std::chrono::duration<double>(now - FLast).count();
        FLast = now;
        // At most a tenth of a second may be saved up: no burst after idling.
        FTokens = std::min(FTokens + elapsed * double(rate), double(rate) / 10.0);
        // At 1000000 bytes per second a full bucket holds 100000; taking 250000 leaves -150000, so
        // this caller waits 0.15 s.
        FTokens -= double(bytes);
        wait = FTokens < 0 ? -FTokens / double(rate) : 0;
    }
    const auto until = std::chrono::steady_clock::now()
                       + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(wait));
    while (std::chrono::steady_clock::now() < until) {
        if (stop && stop->load(std::memory_order_relaxed))
            return;
        // Slices of at most 20 ms let a raised stop flag end a long wait early.
        std::this_thread::sleep_until(std::min(until, std::chrono::steady_clock::now() + std::chrono::milliseconds(20)));
    }
}

TyaRateLimit &TyaRateLimit::Global()
{
    static TyaRateLimit limit;
    return limit;
}
