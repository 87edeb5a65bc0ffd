#include "core/TyaUrlParser.h"

#include "core/TyaUrlRuleMaster.h"

std::unique_ptr<TyaRuleMaster> TyaUrlParser::CreateRuleMaster()
{
    return std::make_unique<TyaUrlRuleMaster>(this);
}
