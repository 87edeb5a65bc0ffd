/*
 * Supplies the parser's URL-specific parts: each call makes a new object, which the caller then
 * owns.
 */
#include "core/TyaUrlParser.h"

#include "core/TyaUrlRuleMaster.h"
#include "core/TyaUrlWriter.h"

std::unique_ptr<TyaRuleMaster> TyaUrlParser::CreateRuleMaster()
{
    return std::make_unique<TyaUrlRuleMaster>(this);
}

std::unique_ptr<TyaCustomWriter> TyaUrlParser::CreateWriter()
{
    return std::make_unique<TyaUrlWriter>(WriterSource());
}
