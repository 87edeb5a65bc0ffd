#pragma once
// Rule master of paging steps: the keys that say how many pages a list has
// (given by the rule, or where on the page a count stands) and how the URL
// of each page is built.

#include "core/parse/TyaRuleMaster.h"

#include <QString>

class TyaSubRuleMaster : public TyaRuleMaster
{
public:
    using TyaRuleMaster::TyaRuleMaster;

    // A count given by the rule (TotalPage, TotalCount, PerPageCount, Max):
    // the item's Value expanded, its number taken and capped. False, value
    // untouched, when the item has no Value.
    virtual bool ReadRuleCount(const QString &itemName, int &value);
    // The Value of a paging item expanded, "" when it has none.
    virtual QString ReadPagingValue(const QString &itemName);
    // PlusZero: a Boolean rule item.
    virtual bool ReadPlusZero();
    // A count condition (TotalPageStart, ...) at the current token.
    bool CheckCountItem(const QString &itemName, TyaRuleItemInfo *info);
};
