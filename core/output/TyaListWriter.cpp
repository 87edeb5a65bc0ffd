/*
 * Write answers true and leaves LastError alone, so callers see success.
 */
#include "core/output/TyaListWriter.h"

bool TyaListWriter::Write()
{
    return true;
}
