// The schedule controller under a clock the test moves: which items fire
// when, how often, and what happens to the list and the hints.
#include "core/schedule/TyaScheduleController.h"
#include "core/schedule/yRemindDue.h"

#include <QDate>
#include <QTime>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Day zero of OLE dates, which count days as a double with the time of day as the fraction.
const QDate kEpoch(1899, 12, 30);

double ole(const QDate &date, const QTime &time = QTime(0, 0))
{
    // For example, noon on 2024-03-12 is 45363.5: 45363 days since the epoch plus half a day.
    return double(kEpoch.daysTo(date)) + time.msecsSinceStartOfDay() / 86400000.0;
}

double timeOfDay(int h, int m, int s = 0)
{
    // A bare fraction of a day. Tests use it both as a clock time and as the length of a cycle:
    // ten minutes is 600000 / 86400000, about 0.0069.
    return QTime(h, m, s).msecsSinceStartOfDay() / 86400000.0;
}

QDateTime fromOle(double value)
{
    // The split into day and milliseconds is left to yOleParts, so that rounding in the double
    // does not shift a recorded time away from the whole second the test compares with.
    const TyaOleParts parts = yOleParts(value);
    return QDateTime(kEpoch.addDays(parts.Day), QTime::fromMSecsSinceStartOfDay(int(parts.Ms)));
}

// A controller on a clock the test sets; records every firing.
struct Harness {
    TyaScheduleController controller;
    double now = 0;
    std::vector<QDateTime> fired;

    Harness()
    {
        // Both handlers hold this, so a Harness must stay where it was built and not be copied or
        // moved. What is recorded is the clock at the firing and not the time set in the item, so
        // a late firing shows as late.
        controller.Clock = [this] { return now; };
        controller.OnRemindNotify = [this](TyaRemindItem *) { fired.push_back(fromOle(now)); };
    }
    // Ticks from..to inclusive every stepSeconds.
    void run(const QDateTime &from, const QDateTime &to, int stepSeconds = 1)
    {
        // No real time passes between ticks, so hours or days of schedule run at once. Check sees
        // exactly the moments given here.
        for (QDateTime t = from; t <= to; t = t.addSecs(stepSeconds)) {
            now = ole(t.date(), t.time());
            controller.Check();
        }
    }
    void at(const QDateTime &t)
    {
        now = ole(t.date(), t.time());
        controller.Check();
    }
    TyaScheduleItem *add(TyaRemindType type, double time, double date = -1)
    {
        // The item is in the controller's list before its fields are set. That works because
        // nothing ticks between the two. The pointer is for setting it up further before the first
        // tick.
        auto *item = static_cast<TyaScheduleItem *>(controller.AddRemindItem());
        item->FRemindType = type;
        item->FRemindTime = time;
        item->FRemindDate = date;
        return item;
    }
};

const QDate kDay(2024, 3, 12);  // a Tuesday

QDateTime on(const QDate &date, int h, int m, int s = 0)
{
    return QDateTime(date, QTime(h, m, s));
}

} // namespace

TEST(ScheduleController, OnceFiresWithinThreeSecondsOfItsTimeThenLeavesTheList)
{
    struct Case {
        int secondsLate;
        bool onStart;
        bool fires;
    };
    // Without the start flag the window closes after the third second: 3 fires and 4 does not.
    // With FRemindOnStart the time of day does not matter, so the item fires ten seconds late and
    // also an hour early.
    for (const Case c : {Case{0, false, true}, Case{2, false, true}, Case{3, false, true}, Case{4, false, false},
                         Case{10, false, false}, Case{10, true, true}, Case{-3600, true, true}}) {
        SCOPED_TRACE(c.secondsLate);
        Harness h;
        TyaScheduleItem *item = h.add(yrtOnce, timeOfDay(12, 0), ole(kDay));
        item->FRemindOnStart = c.onStart;
        item->FScheduleIndex = 2;
        h.at(on(kDay, 12, 0).addSecs(c.secondsLate));
        EXPECT_EQ(h.fired.size(), c.fires ? 1u : 0u);
        EXPECT_EQ(h.controller.RemindItems().Count(), c.fires ? 0 : 1);
        ASSERT_EQ(h.controller.GetHintCount(), c.fires ? 1 : 0);
        if (c.fires) {
            // The item has left the list, but its hint still carries the schedule index, which is
            // how a reader of the hint knows what to start. FDeleted marks it as gone from the
            // list.
            const auto *hint = dynamic_cast<const TyaScheduleItem *>(h.controller.Hint(0));
            ASSERT_NE(hint, nullptr);
            EXPECT_EQ(hint->FScheduleIndex, 2);
            EXPECT_TRUE(hint->FDeleted);
        }
        // The ticks go on from outside the window. An item that has fired stays silent, and one
        // that missed its time does not catch up.
        h.run(on(kDay, 12, 0, 5), on(kDay, 12, 1));
        EXPECT_EQ(h.fired.size(), c.fires ? 1u : 0u);
    }
}

TEST(ScheduleController, OnceOnAnotherDayDoesNotFire)
{
    Harness h;
    // The time of day matches during the run but the date is a day ahead, so the item must also
    // stay in the list.
    h.add(yrtOnce, timeOfDay(12, 0), ole(kDay.addDays(1)));
    h.run(on(kDay, 11, 59, 50), on(kDay, 12, 0, 10));
    EXPECT_TRUE(h.fired.empty());
    EXPECT_EQ(h.controller.RemindItems().Count(), 1);
}

TEST(ScheduleController, HourlyFiresAtItsMinuteEveryHourAndNeverTwiceWithinAnHour)
{
    Harness h;
    // Only the minutes of the set time count here: 0:30 means half past every hour. Several
    // one-second ticks fall into each window, yet each hour gives one firing.
    h.add(yrtHourly, timeOfDay(0, 30));
    h.run(on(kDay, 10, 0), on(kDay, 13, 0));
    EXPECT_EQ(h.fired, (std::vector<QDateTime>{on(kDay, 10, 30), on(kDay, 11, 30), on(kDay, 12, 30)}));
}

TEST(ScheduleController, DailyFiresOncePerDayOnEveryDay)
{
    Harness h;
    // The window of this time reaches past midnight. The ticks at 0:00:00 and just after belong to
    // a new day but must not count as that day's firing.
    h.add(yrtDaily, timeOfDay(23, 59, 59));
    h.run(on(kDay, 23, 59, 50), on(kDay.addDays(1), 0, 0, 10));
    h.run(on(kDay.addDays(1), 23, 59, 50), on(kDay.addDays(2), 0, 0, 10));
    EXPECT_EQ(h.fired, (std::vector<QDateTime>{on(kDay, 23, 59, 59), on(kDay.addDays(1), 23, 59, 59)}));
}

TEST(ScheduleController, DateBoundTypesFireOnMatchingDaysOnly)
{
    struct Case {
        const char *name;
        TyaRemindType type;
        QDate date;
        std::vector<QDate> expected;  // over 2024-01-01 .. 2025-03-31
    };
    const QDate monday(2024, 3, 11);
    // Dates that a month or year lacks are skipped and not moved: the 31st gives nothing in
    // February, April, June, September or November, and 29 February gives nothing in 2025.
    const std::vector<Case> cases = {
        {"weekly on Mondays", yrtWeekly, monday, {}},
        {"monthly on the 31st", yrtMonthly, QDate(2023, 5, 31),
         {QDate(2024, 1, 31), QDate(2024, 3, 31), QDate(2024, 5, 31), QDate(2024, 7, 31), QDate(2024, 8, 31),
          QDate(2024, 10, 31), QDate(2024, 12, 31), QDate(2025, 1, 31), QDate(2025, 3, 31)}},
        {"yearly on 29 February", yrtYearly, QDate(2020, 2, 29), {QDate(2024, 2, 29)}},
        {"yearly on 14 March", yrtYearly, QDate(2001, 3, 14), {QDate(2024, 3, 14), QDate(2025, 3, 14)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.add(c.type, timeOfDay(9, 0), ole(c.date));
        std::vector<QDateTime> expected;
        for (QDate d(2024, 1, 1); d <= QDate(2025, 3, 31); d = d.addDays(1)) {
            // Two ticks inside the window: the second must not fire again.
            h.at(on(d, 9, 0, 0));
            h.at(on(d, 9, 0, 2));
            // The weekly case has an empty list because its days are worked out here, as every
            // Monday in the range.
            if (c.type == yrtWeekly ? d.dayOfWeek() == 1
                                    : std::find(c.expected.begin(), c.expected.end(), d) != c.expected.end())
                expected.push_back(on(d, 9, 0));
        }
        EXPECT_EQ(h.fired, expected);
    }
}

TEST(ScheduleController, CycleFiresEveryLengthFromItsStartAcrossMidnight)
{
    Harness h;
    // For a cycle the time is a length. The first tick at 23:50 only starts the count, so the
    // first firing comes ten minutes later, at 0:00 on the next day.
    h.add(yrtCycle, timeOfDay(0, 10));
    h.run(on(kDay, 23, 50), on(kDay.addDays(1), 0, 25));
    EXPECT_EQ(h.fired, (std::vector<QDateTime>{on(kDay.addDays(1), 0, 0), on(kDay.addDays(1), 0, 10),
                                               on(kDay.addDays(1), 0, 20)}));
}

TEST(ScheduleController, CycleMissingATickFiresLateAndGoesOn)
{
    Harness h;
    h.add(yrtCycle, timeOfDay(0, 10));
    h.at(on(kDay, 12, 0));
    h.at(on(kDay, 12, 10, 30));  // the event loop was busy for half a minute
    h.run(on(kDay, 12, 10, 31), on(kDay, 12, 21));
    // The next round is counted from the late firing and not from the missed due time: 12:10:30
    // plus ten minutes is 12:20:30.
    EXPECT_EQ(h.fired, (std::vector<QDateTime>{on(kDay, 12, 10, 30), on(kDay, 12, 20, 30)}));
}

TEST(ScheduleController, CycleWithoutALengthNeverFires)
{
    Harness h;
    // A length of zero or less would be due at every tick, so such items must stay silent.
    h.add(yrtCycle, -1);
    h.add(yrtCycle, 0);
    h.run(on(kDay, 12, 0), on(kDay, 12, 0, 30));
    EXPECT_TRUE(h.fired.empty());
}

TEST(ScheduleController, NeverItemsLeaveTheListAtTheFirstTickAndTheDefaultIsForgotten)
{
    Harness h;
    TyaScheduleItem *def = h.controller.GetDefaultSchedule();
    EXPECT_EQ(def->FRemindType, yrtNever);
    EXPECT_EQ(def->FRemindIndex, 0);
    h.add(yrtDaily, timeOfDay(8, 0));
    // This tick removes the default item, since its type is yrtNever, so def must not be used from
    // here on.
    h.at(on(kDay, 12, 0));
    ASSERT_EQ(h.controller.RemindItems().Count(), 1);
    EXPECT_EQ(h.controller.RemindItems().Item(0)->FRemindType, yrtDaily);
    TyaScheduleItem *fresh = h.controller.GetDefaultSchedule();
    // Indexes are not given out again: the first default had 0 and the daily item 1, so this one
    // gets 2. The default made after the deletion takes 3, which leaves 4 for the one after
    // ClearItems.
    EXPECT_EQ(fresh->FRemindIndex, 2);
    EXPECT_EQ(h.controller.FindItemByIndex(2), fresh);
    h.controller.DeleteRemindItem(h.controller.RemindItems().IndexOf(fresh));
    EXPECT_NE(h.controller.GetDefaultSchedule(), nullptr);
    h.controller.ClearItems();
    EXPECT_EQ(h.controller.RemindItems().Count(), 0);
    EXPECT_EQ(h.controller.GetDefaultSchedule()->FRemindIndex, 4);
}

TEST(ScheduleController, ANestedTickFromAHandlerDoesNothing)
{
    Harness h;
    h.add(yrtDaily, timeOfDay(12, 0));
    h.add(yrtDaily, timeOfDay(12, 0));
    int nested = 0;
    // This replaces the recorder of the harness, so fired stays empty and the calls are counted
    // here.
    h.controller.OnRemindNotify = [&](TyaRemindItem *) {
        ++nested;
        EXPECT_TRUE(h.controller.Checking());
        h.controller.Check();  // as a modal box's event loop would
    };
    h.at(on(kDay, 12, 0));
    // One call for each of the two items. If the inner Check did any work, the handler would be
    // entered again from within itself and the count would be higher.
    EXPECT_EQ(nested, 2);
    EXPECT_FALSE(h.controller.Checking());
    EXPECT_EQ(h.controller.GetHintCount(), 2);
}

TEST(ScheduleController, AHandlerMayClearTheList)
{
    Harness h;
    h.add(yrtOnce, timeOfDay(12, 0), ole(kDay));
    h.add(yrtOnce, timeOfDay(12, 0), ole(kDay));
    h.add(yrtOnce, timeOfDay(12, 0), ole(kDay));
    int calls = 0;
    // All three items are due at the same tick, and the first call empties the list while Check is
    // still going through it. The other two must then neither fire nor be touched.
    h.controller.OnRemindNotify = [&](TyaRemindItem *) {
        ++calls;
        h.controller.ClearItems();
    };
    h.at(on(kDay, 12, 0));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(h.controller.RemindItems().Count(), 0);
}
