#pragma once
// Shared base of the list parsers (list pages and the paging parser).

#include "core/parse/TyaCustomResultParser.h"

class TyaCustomListParser : public TyaCustomResultParser
{
public:
    using TyaCustomResultParser::TyaCustomResultParser;
};
