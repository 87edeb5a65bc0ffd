/*
 * Falls back to the default parser class when none is set.
 */
#include "core/run/TyaResultParserController.h"

TyaParserClass TyaResultParserController::GetParserClass()
{
    return FParserClass ? FParserClass : yDefaultParserClass();
}
