/*
 * Carries the schedule action through reset, copy and clone on top of the base fields.
 */
#include "core/schedule/TyaScheduleItem.h"

void TyaScheduleItem::Init()
{
    TyaRemindItem::Init();
    FScheduleIndex = 0;
}

void TyaScheduleItem::Assign(const TyaRemindItem &source)
{
    TyaRemindItem::Assign(source);
    // A plain reminder as source leaves the present action unchanged.
    if (const auto *schedule = dynamic_cast<const TyaScheduleItem *>(&source))
        FScheduleIndex = schedule->FScheduleIndex;
}

std::unique_ptr<TyaRemindItem> TyaScheduleItem::Clone() const
{
    auto copy = std::make_unique<TyaScheduleItem>();
    copy->Assign(*this);
    return copy;
}
