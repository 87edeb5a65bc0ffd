/*
 * Works out how long to wait before a retry, from the count of failures, a random factor and the
 * server's Retry-After. yRetryAfterMs turns the header into milliseconds, or -1, in the form Next
 * takes.
 */
#include "core/net/TyaBackOff.h"

#include "core/base/yOleDate.h"
#include "core/net/yHttpHeaders.h"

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
    const QString value = yHeaderValue(rawHeaders, QStringLiteral("Retry-After")).trimmed();
    if (value.isEmpty())
        return -1;
    bool ok = false;
    const qint64 seconds = value.toLongLong(&ok);
    // Limited to a day before multiplying, so the result fits int; "120" gives 120000.
    if (ok)
        return seconds < 0 ? -1 : int(std::min<qint64>(seconds, 86400) * 1000);
    const double when = yHttpDateToOle(value);
    if (when == 0)
        return -1;
    const double ms = (when - yNowOle()) * 86400000.0;
    // A date already past means no wait, which differs from -1 for no usable header.
    return ms <= 0 ? 0 : int(std::min(ms, 86400000.0));
}
