/*
 * Supplies URL pages with the rule master that asks for links and with their own writer; the
 * parsing is inherited.
 */
#include "core/pagekinds/TyaUrlParser.h"

#include "core/pagekinds/TyaUrlRuleMaster.h"
#include "core/output/TyaUrlWriter.h"

std::unique_ptr<TyaRuleMaster> TyaUrlParser::CreateRuleMaster()
{
    return std::make_unique<TyaUrlRuleMaster>(this);
}

std::unique_ptr<TyaCustomWriter> TyaUrlParser::CreateWriter()
{
    return std::make_unique<TyaUrlWriter>(WriterSource());
}
