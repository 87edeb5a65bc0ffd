#pragma once
// List pages (RuleType 1): the results are kept as found and passed on; no
// CSV file is written. SupperMode defaults to true.

#include "core/pagekinds/TyaCustomListParser.h"

class TyaListParser : public TyaCustomListParser
{
public:
    using TyaCustomListParser::TyaCustomListParser;
    std::unique_ptr<TyaRuleMaster> CreateRuleMaster() override;
    std::unique_ptr<TyaCustomWriter> CreateWriter() override;
    bool DefaultSupperMode() override;
};
