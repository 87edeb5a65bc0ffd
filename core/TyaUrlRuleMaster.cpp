/*
 * GetUrlResults reports success unconditionally and does no work here.
 */
#include "core/TyaUrlRuleMaster.h"

bool TyaUrlRuleMaster::GetUrlResults()
{
    return true;
}
