/*
 * Supplies the default file name that TyaResultWriter::Resolve uses for URL results.
 */
#include "core/output/TyaUrlWriter.h"

QString TyaUrlWriter::DefaultFileName() const
{
    return QStringLiteral("Urls.csv");
}
