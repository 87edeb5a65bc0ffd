/*
 * Ties the list parser to its rule master and writer, both handed over to the caller, and has
 * supper mode on by default.
 */
#include "core/TyaListParser.h"

#include "core/TyaListRuleMaster.h"
#include "core/TyaListWriter.h"

std::unique_ptr<TyaRuleMaster> TyaListParser::CreateRuleMaster()
{
    return std::make_unique<TyaListRuleMaster>(this);
}

bool TyaListParser::DefaultSupperMode()
{
    return true;
}

std::unique_ptr<TyaCustomWriter> TyaListParser::CreateWriter()
{
    return std::make_unique<TyaListWriter>(WriterSource());
}
