/*
 * Hands its stored record pointers to TyaHtmlWriter::Write; the records are not owned and must
 * live until writing is done.
 */
#include "core/output/TyaHtmlListWriter.h"

TyaHtmlListWriter::TyaHtmlListWriter(TyaWriterSource source, QString ruleFile,
                                     std::vector<const TyaStringList *> records)
    : TyaHtmlWriter(std::move(source), std::move(ruleFile))
    , FRecords(std::move(records))
{
}

std::vector<const TyaStringList *> TyaHtmlListWriter::Records() const
{
    return FRecords;
}
