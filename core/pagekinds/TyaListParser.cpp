/*
 * Supplies list pages with their own rule master and writer, and switches SupperMode on by
 * default; the parsing itself is inherited.
 */
#include "core/pagekinds/TyaListParser.h"

#include "core/pagekinds/TyaListRuleMaster.h"
#include "core/output/TyaListWriter.h"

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
