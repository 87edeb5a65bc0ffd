#pragma once
// The step controller of a run: its parser class is the one its RuleType
// chose, or the plain result parser when none was set.

#include "core/run/TyaCustomParserController.h"

class TyaResultParserController : public TyaCustomParserController
{
public:
    using TyaCustomParserController::TyaCustomParserController;
    TyaParserClass GetParserClass() override;
};
