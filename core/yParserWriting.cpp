/*
 * Gathers a parser's output settings for a writer, and runs a writer so that failure becomes a log
 * line and a false return.
 */
#include "core/yParserWriting.h"

#include "core/TyaCustomResultParser.h"
#include "core/yDebugLog.h"

TyaWriterSource yWriterSourceOf(const TyaCustomResultParser &parser)
{
    TyaWriterSource source;
    source.ResultList = parser.ResultList();
    source.RuleName = parser.RuleName();
    source.TopRule = parser.TopRule();
    source.OutputPath = parser.OutputPath();
    return source;
}

bool yRunWriter(TyaCustomWriter &writer)
{
    if (writer.Write())
        return true;
    // Level 0 is enough to be shown without debug mode.
    yDebugLog(QStringLiteral("Write error: ") + writer.LastError(), 0);
    return false;
}
