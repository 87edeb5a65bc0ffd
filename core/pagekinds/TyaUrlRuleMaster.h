#pragma once
// Rule master of URL pages: the results are links made absolute at the end
// of the page.

#include "core/parse/TyaRuleMaster.h"

class TyaUrlRuleMaster : public TyaRuleMaster
{
public:
    using TyaRuleMaster::TyaRuleMaster;
    bool GetUrlResults() override;
};
