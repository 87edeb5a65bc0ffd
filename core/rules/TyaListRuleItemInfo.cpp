/*
 * Keeps the start and end flags of a list record from both being true, and reports a record when
 * its end flag turns on.
 */
#include "core/rules/TyaListRuleItemInfo.h"

void TyaListRuleItemInfo::Init()
{
    TyaRuleItemInfo::Init();
    // Assigned directly, so a reset does not fire the callback.
    FListItemStart = FListItemEnd = false;
}

void TyaListRuleItemInfo::SetListItemStart(bool value)
{
    if (FListItemStart == value)
        return;
    FListItemStart = value;
    if (value)
        FListItemEnd = false;
}

void TyaListRuleItemInfo::SetListItemEnd(bool value)
{
    if (FListItemEnd == value)
        return;
    FListItemEnd = value;
    if (value) {
        // Cleared first, so the callback sees the finished state.
        FListItemStart = false;
        if (FOnListItemChanged)
            FOnListItemChanged(FOnListItemChangedContext, *this);
    }
}

void TyaListRuleItemInfo::SetOnListItemChanged(TyaRuleItemInfoEvent callback, void *context)
{
    FOnListItemChanged = callback;
    FOnListItemChangedContext = context;
}
