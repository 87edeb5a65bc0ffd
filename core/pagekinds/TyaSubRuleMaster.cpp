/*
 * Reads the paging keys of a rule for the paging parser. Counts and texts come from an item's
 * Value, expanded at each call, while PlusZero and the count conditions are evaluated as rule
 * items.
 */
#include "core/pagekinds/TyaSubRuleMaster.h"

#include "core/base/yDebugLog.h"
#include "core/text/yPaging.h"

bool TyaSubRuleMaster::ReadRuleCount(const QString &itemName, int &value)
{
    const TyaRuleItem *item = FindUsableItem(itemName);
    if (!item || !item->HasValue())
        return false;
    const QString text = ExpandRef(item->ValueRef(), false);
    bool capped = false;
    // A Value without a number still returns true, so a TotalPage of that kind also keeps the list
    // page from being read.
    value = yReadPageCount(text, nullptr, &capped);
    if (capped)
        yDebugLog(itemName + QStringLiteral(": \"") + text + QStringLiteral("\" capped at ") + QString::number(value), 0);
    return true;
}

QString TyaSubRuleMaster::ReadPagingValue(const QString &itemName)
{
    const TyaRuleItem *item = FindUsableItem(itemName);
    if (!item || !item->HasValue())
        return QString();
    return ExpandRef(item->ValueRef(), false);
}

bool TyaSubRuleMaster::ReadPlusZero()
{
    bool found = false;
    return CheckRuleItem(QStringLiteral("PlusZero"), found, false);
}

bool TyaSubRuleMaster::CheckCountItem(const QString &itemName, TyaRuleItemInfo *info)
{
    bool found = false;
    return CheckRuleItem(itemName, found, false, info);
}
