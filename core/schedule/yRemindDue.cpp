/*
 * Answers whether a reminder item is due at a given moment, reading the item and changing nothing.
 * Date-times are day counts held as doubles: yOleParts splits them into a day and milliseconds,
 * the calendar rules turn days into QDate values, and the clock rules compare milliseconds within
 * a short window. Repeated checks inside that window keep answering true until FLastRemindTime
 * records the firing.
 */
#include "core/schedule/yRemindDue.h"

#include <QDate>

#include <cmath>

namespace {

constexpr qint64 kMsPerDay = 86400000;
constexpr qint64 kMsPerHour = 3600000;
constexpr qint64 kReachWindowMs = 4000;  // "at most 3 whole seconds"

const QDate kEpoch(1899, 12, 30);

QDate dateOf(qint64 day)
{
    return kEpoch.addDays(day);
}

bool firedOn(const TyaRemindItem &item, qint64 day)
{
    return item.FLastRemindTime >= 0 && yOleParts(item.FLastRemindTime).Day == day;
}

bool dateSet(const TyaRemindItem &item)
{
    return item.FRemindDate >= 0 && std::isfinite(item.FRemindDate);
}

} // namespace

TyaOleParts yOleParts(double value)
{
    if (!std::isfinite(value))
        return {};
    // Whole milliseconds first, so 0.99999999 of a day rounds to the next day.
    const double ms = std::round(value * double(kMsPerDay));
    // Below this bound a double still holds whole milliseconds exactly and the cast to qint64
    // cannot overflow; a larger value reads as day 0, 0 ms.
    if (std::fabs(ms) > 9.0e15)
        return {};
    const qint64 total = qint64(ms);
    qint64 day = total / kMsPerDay;
    qint64 rest = total % kMsPerDay;
    // Division truncates toward zero, so a negative value is shifted to keep Ms in 0..86399999:
    // -0.25 gives day 0 and -21600000 ms, which becomes day -1 and 64800000 ms.
    if (rest < 0) {
        --day;
        rest += kMsPerDay;
    }
    return {day, rest};
}

qint64 yTimeOfDayMs(double value)
{
    if (!(value >= 0) || !std::isfinite(value))
        return -1;
    return yOleParts(value).Ms;
}

bool yRemindTimeReached(bool onStart, qint64 currentMs, qint64 targetMs)
{
    if (onStart)
        return true;
    if (targetMs < 0)
        return false;
    const qint64 behind = currentMs - targetMs;
    // Being 3999 ms late passes, 4000 does not. Nothing wraps at midnight, so a target of 23:59:59
    // is not reached at 00:00:01.
    return behind >= 0 && behind < kReachWindowMs;
}

bool yRemindItemDue(const TyaRemindItem &item, double now)
{
    if (item.FDeleted)
        return false;
    const TyaOleParts current = yOleParts(now);
    const qint64 target = yTimeOfDayMs(item.FRemindTime);
    const bool firedToday = firedOn(item, current.Day);
    switch (item.FRemindType) {
    case yrtOnce:
        return dateSet(item) && yOleParts(item.FRemindDate).Day == current.Day && item.FLastRemindTime < 0
               && yRemindTimeReached(item.FRemindOnStart, current.Ms, target);
    case yrtHourly: {
        if (item.FLastRemindTime >= 0) {
            // Whole minutes count: 3599999 ms is 59 minutes and still too early, 3600000 ms
            // passes.
            const qint64 since = qint64(std::round((now - item.FLastRemindTime) * double(kMsPerDay)));
            if (since / 60000 < 60)
                return false;
        }
        if (target < 0)
            return false;
        // Minutes, seconds and milliseconds only; an hour boundary between
        // the two wraps round.
        const qint64 behind = ((current.Ms % kMsPerHour) - (target % kMsPerHour) + kMsPerHour) % kMsPerHour;
        // A target of 09:59:59 checked at 11:00:01 gives 1000 - 3599000 + 3600000 = 2000 ms, so
        // the item is due.
        return behind < kReachWindowMs;
    }
    case yrtDaily:
        return !firedToday && yRemindTimeReached(item.FRemindOnStart, current.Ms, target);
    case yrtWeekly:
        return dateSet(item) && dateOf(current.Day).dayOfWeek() == dateOf(yOleParts(item.FRemindDate).Day).dayOfWeek()
               && !firedToday && yRemindTimeReached(item.FRemindOnStart, current.Ms, target);
    case yrtMonthly:
        // A date on the 31st matches only in months that have a 31st.
        return dateSet(item) && dateOf(current.Day).day() == dateOf(yOleParts(item.FRemindDate).Day).day()
               && !firedToday && yRemindTimeReached(item.FRemindOnStart, current.Ms, target);
    case yrtYearly: {
        if (!dateSet(item))
            return false;
        const QDate today = dateOf(current.Day);
        const QDate date = dateOf(yOleParts(item.FRemindDate).Day);
        return today.day() == date.day() && today.month() == date.month() && !firedToday
               && yRemindTimeReached(item.FRemindOnStart, current.Ms, target);
    }
    case yrtCycle: {
        if (item.FLastRemindTime < 0 || !std::isfinite(item.FRemindTime))
            return false;
        // Here FRemindTime is a length, not a time of day, so its whole days count: 1.5 means
        // 129600000 ms, where yTimeOfDayMs would keep only the half day.
        const qint64 length = qint64(std::round(item.FRemindTime * double(kMsPerDay)));
        if (length <= 0)
            return false;
        const qint64 since = qint64(std::round((now - item.FLastRemindTime) * double(kMsPerDay)));
        return since >= length;
    }
    case yrtNever:
    default:
        return false;
    }
}
