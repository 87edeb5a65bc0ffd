#pragma once
// Rule master of content pages (the base rule master unchanged; it already
// answers the "URL"-prefixed items of the link machine).

#include "core/parse/TyaRuleMaster.h"

class TyaContentRuleMaster : public TyaRuleMaster
{
public:
    using TyaRuleMaster::TyaRuleMaster;
};
