// Arbitrary Retry-After values against an arbitrary "now": the wait is
// never negative (except "none") and never longer than a day.
#include "FuzzInput.h"
#include "core/net/yRetryAfter.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    qint64 nowMs = 0;
    if (size >= sizeof(qint32)) {
        qint32 seconds = 0;
        std::memcpy(&seconds, data, sizeof seconds);
        nowMs = qint64(seconds) * 1000;
        data += sizeof seconds;
        size -= sizeof seconds;
    }
    const qint64 ms = yParseRetryAfterMs(fuzzTexts(data, size, 1)[0], QDateTime::fromMSecsSinceEpoch(nowMs, Qt::UTC));
    if (ms < -1 || ms > 86400LL * 1000)
        abort();
    return 0;
}
