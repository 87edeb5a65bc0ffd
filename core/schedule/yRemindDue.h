#pragma once
// When a reminder item comes due. Times are compared in whole milliseconds
// so that OLE doubles that differ only by rounding count as equal.

#include "core/schedule/TyaRemindItem.h"

#include <QtGlobal>

// A date-time split into its day and its milliseconds into that day.
struct TyaOleParts {
    qint64 Day = 0;
    qint64 Ms = 0;
};
TyaOleParts yOleParts(double value);

// The time of day of a stored time (its fraction of a day) in milliseconds;
// -1 when unset (negative).
qint64 yTimeOfDayMs(double value);

// Holds when onStart is set; else never for an unset target (-1); else when
// the target equals the current time or lies before it by at most three
// whole seconds.
bool yRemindTimeReached(bool onStart, qint64 currentMs, qint64 targetMs);

// The due test of every type at the date-time now.
//  - once: on its date, never fired, time reached;
//  - hourly: an hour since the last firing, then the minute and second of
//    its time reached;
//  - daily, weekly, monthly, yearly: on a matching day, not yet fired that
//    day, time reached (so they fire again on every matching day);
//  - cycle: started, a positive length, and the length since the last
//    firing (or the start) has passed; a late check still fires, so a
//    missed tick never ends the cycle.
bool yRemindItemDue(const TyaRemindItem &item, double now);
