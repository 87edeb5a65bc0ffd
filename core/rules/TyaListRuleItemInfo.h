#pragma once
// The item machine of item-list pages: records are framed by ListItemStart
// and ListItemEnd; a record that ends is reported through OnListItemChanged.

#include "core/rules/TyaRuleItemInfo.h"

class TyaListRuleItemInfo : public TyaRuleItemInfo
{
public:
    void Init() override;

    bool ListItemStart() const { return FListItemStart; }
    bool ListItemEnd() const { return FListItemEnd; }
    // Starting a record clears its end; ending it clears its start and
    // fires OnListItemChanged.
    virtual void SetListItemStart(bool value);
    virtual void SetListItemEnd(bool value);

    void SetOnListItemChanged(TyaRuleItemInfoEvent callback, void *context);

protected:
    bool FListItemStart = false;
    bool FListItemEnd = false;
    TyaRuleItemInfoEvent FOnListItemChanged = nullptr;
    void *FOnListItemChangedContext = nullptr;
};
