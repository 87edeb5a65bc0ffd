#pragma once
// Rule master of item lists (that of item pages unchanged).

#include "core/pagekinds/TyaHtmlRuleMaster.h"

class TyaHtmlListRuleMaster : public TyaHtmlRuleMaster
{
public:
    using TyaHtmlRuleMaster::TyaHtmlRuleMaster;
};
