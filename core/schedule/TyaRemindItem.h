#pragma once
// One timed item of a reminder list: when it comes due (a time of day, a
// date, or a cycle length) and when it last did.
//
// Date-times are OLE doubles (days since 30 December 1899 plus the fraction
// of the day). FLastRemindTime holds a full date-time (date and time), so an
// item can tell "fired today" from "fired yesterday" and a cycle runs on
// across midnight; it is never stored in a project.

#include <QString>

#include <memory>

enum TyaRemindType : int {
    yrtNever = 0,
    yrtOnce = 1,
    yrtHourly = 2,
    yrtDaily = 3,
    yrtWeekly = 4,
    yrtMonthly = 5,
    yrtYearly = 6,
    yrtCycle = 7,
};

// A stored number outside 0..7 reads as yrtNever.
inline TyaRemindType yRemindTypeFromInt(long long value)
{
    return value >= yrtNever && value <= yrtCycle ? TyaRemindType(value) : yrtNever;
}

class TyaRemindItem
{
public:
    TyaRemindItem() = default;
    virtual ~TyaRemindItem() = default;
    TyaRemindItem(const TyaRemindItem &) = delete;
    TyaRemindItem &operator=(const TyaRemindItem &) = delete;

    // Every field back to "unset".
    virtual void Init();
    // Copies every field; subclasses add theirs when the source has them.
    virtual void Assign(const TyaRemindItem &source);
    // A new item of the same class with the same fields.
    virtual std::unique_ptr<TyaRemindItem> Clone() const;

    double FRemindTime = -1;          // time of day; for a cycle its length; -1 unset
    TyaRemindType FRemindType = yrtNever;
    QString FText;
    double FRemindDate = -1;          // whole days; -1 unset
    double FLastRemindTime = -1;      // date-time of the last firing; -1 never
    bool FRemindOnStart = false;      // the time-of-day test always passes
    qint32 FRemindIndex = -1;         // unique within its list
    bool FDeleted = false;            // never fires again
};
