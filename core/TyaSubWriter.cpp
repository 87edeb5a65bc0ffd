/*
 * Supplies the file name for when no other is given.
 */
#include "core/TyaSubWriter.h"

QString TyaSubWriter::DefaultFileName() const
{
    return QStringLiteral("Pages.csv");
}
