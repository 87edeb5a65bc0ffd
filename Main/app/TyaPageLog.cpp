/*
 * Records pages without results, newest first, by rewriting the whole log file with the new line
 * in front. LogParser decides whether a page is logged and under which address, and AddLine
 * formats and writes the line.
 */
#include "Main/app/TyaPageLog.h"

#include "core/items/TyaStringList.h"
#include "core/pagekinds/yParserClass.h"
#include "core/parse/TyaCustomResultParser.h"
#include "shared/yAppPaths.h"
#include "shared/yTextCodec.h"

#include <QFileInfo>
#include <QLocale>

TyaPageLog::TyaPageLog(const QString &fileName) : FFileName(fileName.isEmpty() ? DefaultFileName() : fileName) {}

QString TyaPageLog::DefaultFileName()
{
    return yUserDataDir() + QStringLiteral("logs.txt");
}

bool TyaPageLog::LogParser(TyaCustomResultParser &parser)
{
    const TyaStringList *found = yParserOutputList(parser);
    // A parser that has no output list counts as having found nothing, so its page is logged too.
    if (found && !found->IsEmpty())
        return false;
    // The page as its source item named it; the address fetched otherwise.
    const QString url = parser.ParentUrl().isEmpty() ? parser.CurUrl() : parser.ParentUrl();
    return AddLine(url);
}

bool TyaPageLog::AddLine(const QString &url, const QDateTime &when)
{
    const QLocale locale = QLocale::system();
    const QString line = locale.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ')
                         + locale.toString(when.time(), QLocale::LongFormat) + QLatin1Char('|') + url;
    // Stays empty when there is no log file yet, so the first entry is written alone.
    QString previous;
    TyaDecodedText old;
    if (QFileInfo(FFileName).isFile() && yReadTextFile(FFileName, old))
        previous = old.text;
    return yWriteTextFile(FFileName, line + QStringLiteral("\r\n") + previous);
}
