#pragma once
// URL pages (RuleType 3): the results are links, made absolute against the
// page and written to "Urls.csv" (or the step's SaveFile).

#include "core/pagekinds/TyaCustomUrlParser.h"

class TyaUrlParser : public TyaCustomUrlParser
{
public:
    using TyaCustomUrlParser::TyaCustomUrlParser;
    std::unique_ptr<TyaRuleMaster> CreateRuleMaster() override;
    std::unique_ptr<TyaCustomWriter> CreateWriter() override;
};
