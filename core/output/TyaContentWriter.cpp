/*
 * Supplies the default file name that TyaResultWriter::Resolve uses for content results.
 */
#include "core/output/TyaContentWriter.h"

QString TyaContentWriter::DefaultFileName() const
{
    return QStringLiteral("Contents.csv");
}
