/*
 * Resets, copies and clones the fields of a reminder; Clone builds a new object and fills it
 * through Assign, so a field added to the class must be added there as well.
 */
#include "core/schedule/TyaRemindItem.h"

void TyaRemindItem::Init()
{
    // Unset is -1 because 0 is a real time, midnight.
    FRemindTime = -1;
    FRemindType = yrtNever;
    FText.clear();
    FRemindDate = -1;
    FLastRemindTime = -1;
    FRemindOnStart = false;
    FRemindIndex = -1;
    FDeleted = false;
}

void TyaRemindItem::Assign(const TyaRemindItem &source)
{
    FRemindTime = source.FRemindTime;
    FRemindType = source.FRemindType;
    FText = source.FText;
    FRemindDate = source.FRemindDate;
    FLastRemindTime = source.FLastRemindTime;
    FRemindOnStart = source.FRemindOnStart;
    FRemindIndex = source.FRemindIndex;
    FDeleted = source.FDeleted;
}

std::unique_ptr<TyaRemindItem> TyaRemindItem::Clone() const
{
    auto copy = std::make_unique<TyaRemindItem>();
    copy->Assign(*this);
    return copy;
}
