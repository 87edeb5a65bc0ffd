/*
 * Supplies the default file name that TyaResultWriter::Resolve uses for page URLs.
 */
#include "core/output/TyaSubWriter.h"

QString TyaSubWriter::DefaultFileName() const
{
    return QStringLiteral("Pages.csv");
}
