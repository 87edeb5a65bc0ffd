#include "core/net/TyaBackOff.h"

#include "core/net/yHttpHeaders.h"
#include "core/net/yRetryAfter.h"

#include <QDateTime>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

// Each back-off gets its own seed; the random device is asked once per
// process, not per download (that cost more than a small file's transfer).
unsigned nextSeed()
{
    static const unsigned base = std::random_device{}();
    static std::atomic<unsigned> counter{0};
    // The multiplier is odd, so successive counter values give different seeds until the counter
    // wraps.
    return base ^ (counter.fetch_add(1, std::memory_order_relaxed) * 2654435761u);
}

} // namespace

TyaBackOff::TyaBackOff(int baseMs, int capMs)
    : FBaseMs(std::max(1, baseMs)), FCapMs(std::max(baseMs, capMs)), FRandom(nextSeed())
{
}

int TyaBackOff::Next(int retryAfterMs)
{
    // The limit keeps the shift within int. With base 250 and cap 30000 the first wait is 125 to
    // 375 ms; from the eighth call on, the value before jitter is 30000.
    const int shift = std::min(FFailures, 20);
    ++FFailures;
    const double exponential = std::min<double>(double(FBaseMs) * double(1 << shift), FCapMs);
    std::uniform_real_distribution<double> jitter(0.5, 1.5);
    int wait = int(std::min<double>(exponential * jitter(FRandom), FCapMs));
    if (retryAfterMs >= 0)
        wait = std::max(wait, std::min(retryAfterMs, FCapMs));
    return wait;
}

int yRetryAfterMs(const QStringList &rawHeaders)
{
    return int(yParseRetryAfterMs(yHeaderValue(rawHeaders, QStringLiteral("Retry-After")),
                                  QDateTime::currentDateTimeUtc()));
}
