/*
 * Prefers the parser class that was set; null means the default.
 */
#include "core/TyaResultParserController.h"

TyaParserClass TyaResultParserController::GetParserClass()
{
    return FParserClass ? FParserClass : yDefaultParserClass();
}
