#pragma once
// Shared base of the parsers whose results are links (URL pages).

#include "core/parse/TyaCustomResultParser.h"

class TyaCustomUrlParser : public TyaCustomResultParser
{
public:
    using TyaCustomResultParser::TyaCustomResultParser;
};
