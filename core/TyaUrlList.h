#pragma once
// A list of URL items: the result list of URL and list pages.

#include "core/TyaStringList.h"
#include "core/TyaUrlItem.h"

class TyaUrlList : public TyaStringList
{
protected:
    std::unique_ptr<TyaStringItem> NewItem() const override { return std::make_unique<TyaUrlItem>(); }
};
