/*
 * Turns a Retry-After value into a wait of at most one day: pure digits count as seconds, other
 * text is read as a date and measured against nowUtc.
 */
#include "core/net/yRetryAfter.h"

#include <curl/curl.h>

#include <algorithm>

namespace {
constexpr qint64 kDayMs = 86400LL * 1000;
}

qint64 yParseRetryAfterMs(const QString &value, const QDateTime &nowUtc)
{
    const QString text = value.trimmed();
    if (text.isEmpty())
        return -1;
    bool digits = true;
    for (QChar c : text)
        digits = digits && c >= u'0' && c <= u'9';
    if (digits) {
        // Long runs of digits are a long wait, not an overflow.
        qint64 seconds = 0;
        // Capped at 86400 after each digit, the sum before the cap stays at or below 864009.
        for (QChar c : text)
            seconds = std::min<qint64>(seconds * 10 + (c.unicode() - u'0'), kDayMs / 1000);
        return seconds * 1000;
    }
    // The three date forms HTTP allows.
    const QByteArray latin = text.toLatin1();
    // curl_getdate would read only up to a zero byte.
    if (latin.contains('\0'))
        return -1;
    const time_t when = curl_getdate(latin.constData(), nullptr);
    if (when == time_t(-1))
        return -1;
    const qint64 ms = qint64(when) * 1000 - nowUtc.toMSecsSinceEpoch();
    return std::clamp<qint64>(ms, 0, kDayMs);
}
