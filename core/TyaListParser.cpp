#include "core/TyaListParser.h"

#include "core/TyaListRuleMaster.h"

std::unique_ptr<TyaRuleMaster> TyaListParser::CreateRuleMaster()
{
    return std::make_unique<TyaListRuleMaster>(this);
}

bool TyaListParser::DefaultSupperMode()
{
    return true;
}
