#pragma once
// Shared base of the content parsers (the result parser unchanged).

#include "core/parse/TyaCustomResultParser.h"

class TyaCustomContentParser : public TyaCustomResultParser
{
public:
    using TyaCustomResultParser::TyaCustomResultParser;
};
