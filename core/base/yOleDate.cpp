#include "core/base/yOleDate.h"

#include <QLocale>
#include <QTimeZone>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace {
const QDate kEpoch(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;
} // namespace

double yDateTimeToOle(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return 0;
    const QDateTime local = dateTime.toLocalTime();
    const double days = double(kEpoch.daysTo(local.date()));
    const double fraction = local.time().msecsSinceStartOfDay() / kMsPerDay;
    // Before the epoch the fraction counts forwards from the negative day.
    return days >= 0 ? days + fraction : days - fraction;
}

QDateTime yOleToDateTime(double value)
{
    if (!std::isfinite(value) || std::fabs(value) > 3.0e6)
        return QDateTime();
    double whole = std::trunc(value);
    double fraction = std::fabs(value - whole);
    qint64 ms = qint64(std::llround(fraction * kMsPerDay));
    if (ms >= qint64(kMsPerDay)) {
        ms -= qint64(kMsPerDay);
        whole += value >= 0 ? 1 : -1;
    }
    return QDateTime(kEpoch.addDays(qint64(whole)), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

double yNowOle()
{
    // Transfers ask for the time with every block; the local offset costs a
    // time-zone lookup (a file check) each time, so it is renewed once a
    // second.
    static std::atomic<qint64> offsetCheckedAt{0};
    static std::atomic<int> offsetSeconds{0};
    const qint64 nowMs = QDateTime::currentMSecsSinceEpoch();
    const qint64 checkedAt = offsetCheckedAt.load(std::memory_order_acquire);
    int offset;
    if (checkedAt == 0 || nowMs - checkedAt >= 1000 || nowMs < checkedAt) {
        offset = QDateTime::fromMSecsSinceEpoch(nowMs).offsetFromUtc();
        offsetSeconds.store(offset, std::memory_order_relaxed);
        offsetCheckedAt.store(nowMs, std::memory_order_release);
    } else {
        offset = offsetSeconds.load(std::memory_order_relaxed);
    }
    constexpr qint64 kDaysFromEpochTo1970 = 25569;
    const qint64 localMs = nowMs + qint64(offset) * 1000;
    const qint64 msPerDay = qint64(kMsPerDay);
    const qint64 day = localMs >= 0 ? localMs / msPerDay : -((-localMs + msPerDay - 1) / msPerDay);
    return double(day + kDaysFromEpochTo1970) + double(localMs - day * msPerDay) / kMsPerDay;
}

double yUnixTimeToOle(qint64 seconds)
{
    // Asking Qt (or localtime) for the zone checks the zone file each time;
    // localtime_r after one tzset does not.
    static const bool zoneRead = (::tzset(), true);
    (void)zoneRead;
    const time_t t = time_t(seconds);
    struct tm local {};
    if (!::localtime_r(&t, &local))
        return 0;
    const double days = double(kEpoch.daysTo(QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday)));
    return days + double((local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) * 1000) / kMsPerDay;
}

double yOleSecondsBetween(double a, double b)
{
    return (b - a) * 86400.0;
}

QString yOleToText(double value)
{
    // The wall-clock date and time the value names, without a local-time
    // conversion (that costs a time-zone file check per call, and lists of
    // thousands of items are saved often).
    if (!std::isfinite(value) || std::fabs(value) > 3.0e6)
        return QString();
    double whole = std::trunc(value);
    qint64 ms = qint64(std::llround(std::fabs(value - whole) * kMsPerDay));
    if (ms >= qint64(kMsPerDay)) {
        ms -= qint64(kMsPerDay);
        whole += value >= 0 ? 1 : -1;
    }
    const QDate date = kEpoch.addDays(qint64(whole));
    const QTime time = QTime::fromMSecsSinceStartOfDay(int(ms));
    if (!date.isValid() || !time.isValid())
        return QString();
    if (date.year() < 1 || date.year() > 9999) {
        if (time == QTime(0, 0))
            return date.toString(QStringLiteral("yyyy-MM-dd"));
        return date.toString(QStringLiteral("yyyy-MM-dd")) + u' ' + time.toString(QStringLiteral("HH:mm:ss"));
    }
    // Lists of thousands of items are saved often: the usual years are
    // written digit by digit, without a format to parse.
    char text[24];
    const int length = time == QTime(0, 0)
                           ? std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year(), date.month(), date.day())
                           : std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", date.year(),
                                           date.month(), date.day(), time.hour(), time.minute(), time.second());
    return QString::fromLatin1(text, length);
}

double yTextToOle(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    QDateTime dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
        if (d.isValid())
            dt = QDateTime(d, QTime(0, 0));
    }
    if (!dt.isValid()) {
        const QLocale locale = QLocale::system();
        dt = locale.toDateTime(t, locale.dateTimeFormat(QLocale::ShortFormat));
        if (!dt.isValid()) {
            const QDate d = locale.toDate(t, QLocale::ShortFormat);
            if (d.isValid())
                dt = QDateTime(d, QTime(0, 0));
        }
    }
    return dt.isValid() ? yDateTimeToOle(dt) : 0;
}
