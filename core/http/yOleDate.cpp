/*
 * Converts between QDateTime, text and a day count in a double: whole days from 1899-12-30, with
 * the local time of day as the fraction, so 2000-01-01 06:00 is 36526.25. Text passes through
 * QDateTime both ways. An invalid date or unreadable text gives 0, the same number as midnight of
 * the epoch day.
 */
#include "core/http/yOleDate.h"

#include <QLocale>
#include <QTimeZone>

#include <cmath>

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
    // Beyond about 8200 years either side, or for NaN and infinity, the result is invalid and
    // yOleToText() gives an empty string.
    if (!std::isfinite(value) || std::fabs(value) > 3.0e6)
        return QDateTime();
    double whole = std::trunc(value);
    // The sign belongs to the day alone: -1.25 is 1899-12-29 at 06:00.
    double fraction = std::fabs(value - whole);
    qint64 ms = qint64(std::llround(fraction * kMsPerDay));
    // Rounding can reach a full day, which QTime cannot hold: 1.999999999999 becomes day 2 at
    // midnight.
    if (ms >= qint64(kMsPerDay)) {
        ms -= qint64(kMsPerDay);
        whole += value >= 0 ? 1 : -1;
    }
    return QDateTime(kEpoch.addDays(qint64(whole)), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

double yNowOle()
{
    return yDateTimeToOle(QDateTime::currentDateTime());
}

double yOleSecondsBetween(double a, double b)
{
    return (b - a) * 86400.0;
}

QString yOleToText(double value)
{
    const QDateTime dt = yOleToDateTime(value);
    if (!dt.isValid())
        return QString();
    if (dt.time() == QTime(0, 0))
        return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

double yTextToOle(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    // The formats yOleToText() writes come first, so its text reads back alike under any system
    // locale.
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
