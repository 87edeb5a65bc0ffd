/*
 * Makes URL pages treat their results as links.
 */
#include "core/pagekinds/TyaUrlRuleMaster.h"

bool TyaUrlRuleMaster::GetUrlResults()
{
    return true;
}
