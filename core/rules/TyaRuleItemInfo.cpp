/*
 * Keeps a set of on/off marks consistent with each other: switching certain marks on drops those
 * that can no longer hold beside them. Switching an item's start or end on also calls the
 * registered callback, after the other marks are settled, so the callback can read them. Init puts
 * the marks back to their first state but calls nobody, and it leaves the callback and the cached
 * prefix alone.
 */
#include "core/rules/TyaRuleItemInfo.h"

TyaRuleItemInfo::TyaRuleItemInfo() = default;

QString TyaRuleItemInfo::GetPrefix() const
{
    return QString();
}

const QString &TyaRuleItemInfo::CachedPrefix() const
{
    // GetPrefix is virtual, so it is asked at the first call and not in the constructor, where an
    // override would not be reached yet. The slot is worked out along with it: "url" gives 1,
    // "Item" gives -1.
    if (!FPrefixKnown) {
        FPrefixCache = GetPrefix();
        FPrefixKnown = true;
        FPrefixSlot = FPrefixCache.isEmpty()                                                  ? 0
                      : FPrefixCache.compare(QLatin1String("URL"), Qt::CaseInsensitive) == 0 ? 1
                                                                                             : -1;
    }
    return FPrefixCache;
}

void TyaRuleItemInfo::SetOnItemChanged(TyaRuleItemInfoEvent callback, void *context)
{
    FOnItemChanged = callback;
    FOnItemChangedContext = context;
}

void TyaRuleItemInfo::DoItemChanged()
{
    if (FOnItemChanged)
        FOnItemChanged(FOnItemChangedContext, *this);
}

void TyaRuleItemInfo::SetContentEnd(bool value)
{
    FContentEnd = value;
}

void TyaRuleItemInfo::SetContentStart(bool value)
{
    FContentStart = value;
}

void TyaRuleItemInfo::SetItemEnd(bool value)
{
    // Setting the value it already has does nothing, so an item ended twice in a row is reported
    // once.
    if (FItemEnd == value)
        return;
    FItemEnd = value;
    if (value) {
        FItemStart = false;
        FItemTextStart = FItemTextEnd = FItemTitleStart = FItemTitleEnd = false;
        DoItemChanged();
    }
}

void TyaRuleItemInfo::SetItemStart(bool value)
{
    if (FItemStart == value)
        return;
    FItemStart = value;
    if (value) {
        FItemEnd = false;
        FItemTextStart = FItemTextEnd = FItemTitleStart = FItemTitleEnd = false;
        DoItemChanged();
    }
}

void TyaRuleItemInfo::SetItemTextEnd(bool value)
{
    FItemTextEnd = value;
}

void TyaRuleItemInfo::SetItemTextStart(bool value)
{
    if (FItemTextStart == value)
        return;
    FItemTextStart = value;
    if (value)
        FItemTitleStart = FItemTitleEnd = false;
}

void TyaRuleItemInfo::SetItemTitleEnd(bool value)
{
    if (FItemTitleEnd == value)
        return;
    FItemTitleEnd = value;
    // Cleared for true and false alike, unlike the item marks, which are reset just when value is
    // true.
    FItemTitleStart = false;
}

void TyaRuleItemInfo::SetItemTitleStart(bool value)
{
    if (FItemTitleStart == value)
        return;
    FItemTitleStart = value;
    if (value)
        FItemTextStart = FItemTextEnd = FItemTitleEnd = false;
}

void TyaRuleItemInfo::Init()
{
    FContentStart = FContentEnd = false;
    FItemStart = FItemEnd = false;
    FItemsStart = FItemsEnd = false;
    FItemTextStart = FItemTextEnd = false;
    FItemTitleStart = FItemTitleEnd = false;
    FTextGetEnd = FItemTitleEx = FItemTitleCheck = false;
    FOutputIndex = -1;
    FOutputType = -1;
}
