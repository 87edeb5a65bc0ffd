#pragma once
// Rule master of list pages (the base rule master unchanged).

#include "core/parse/TyaRuleMaster.h"

class TyaListRuleMaster : public TyaRuleMaster
{
public:
    using TyaRuleMaster::TyaRuleMaster;
};
