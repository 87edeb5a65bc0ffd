/*
 * Reports success and puts out nothing of its own.
 */
#include "core/TyaListWriter.h"

bool TyaListWriter::Write()
{
    return true;
}
