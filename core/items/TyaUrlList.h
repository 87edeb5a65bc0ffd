#pragma once
// A list of URL items: the result list of URL and list pages.

#include "core/items/TyaStringList.h"
#include "core/items/TyaUrlItem.h"

class TyaUrlList : public TyaStringList
{
protected:
    std::unique_ptr<TyaStringItem> NewItem() const override { return std::make_unique<TyaUrlItem>(); }
};
