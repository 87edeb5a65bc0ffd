/*
 * Turns a page's result items into CSV lines and appends them to the step's file, then passes the
 * same items to the result sink and, when asked for, to a JSON Lines file. Write gets the file
 * name from SaveFile, which runs Resolve on first use and keeps the answer for the writer's life.
 * An empty name means nothing is to be written and counts as success. The CSV append comes first
 * and ends the method when it fails, so the sink and the JSON file receive no rows the CSV file
 * lacks.
 */
#include "core/output/TyaResultWriter.h"

#include "core/items/TyaStringList.h"
#include "core/text/yRecords.h"
#include "core/rules/yRuleFile.h"
#include "core/output/yJsonLines.h"
#include "core/output/TyaResultSink.h"


const QString &TyaResultWriter::DefSaveFile()
{
    Resolve();
    return FDefSaveFile;
}

const QString &TyaResultWriter::SaveFile()
{
    Resolve();
    return FSaveFile;
}

void TyaResultWriter::Resolve()
{
    if (FResolved)
        return;
    // Set before the work, so the early returns below are final too; the one for an empty standard
    // name leaves FSaveFile empty.
    FResolved = true;
    FDefSaveFile = DefaultFileName();
    if (FDefSaveFile.isEmpty())
        FDefSaveFile = FSource.RuleName + QStringLiteral(".csv");

    // NoSave, or no usable output folder.
    const QString standard = yGetSaveFile(FSource.RuleName, FDefSaveFile, FSource.TopRule, QString(),
                                          FSource.OutputPath);
    if (standard.isEmpty())
        return;
    QString name = yReadIniString(FSource.RuleName, QStringLiteral("SaveFile"), FSource.TopRule, FDefSaveFile);
    if (name.isEmpty())
        name = FDefSaveFile;
    const QString checked = FSource.Output->Paths.Resolve(name, FSource.OutputPath, FSource.TopRule);
    if (checked.isEmpty()) {
        // Refused (and logged): the results still go to the default file.
        FSaveFile = FSource.Output->Paths.Resolve(FDefSaveFile, FSource.OutputPath, FSource.TopRule);
        return;
    }
    // An absolute name can only come from "%CurrentDir%" (or names the
    // output folder itself); a relative one is the standard file.
    FSaveFile = yPathHasDrive(yRulePath(name)) ? checked : standard;
}

QString TyaResultWriter::CsvLine(const TyaStringItem &item)
{
    QString line = yQuoteField(item.Text) + QLatin1Char(',') + yQuoteField(item.Title) + QLatin1Char(',')
                   + yQuoteField(item.Suppers);
    if (!item.TitleEx.isEmpty())
        line += QLatin1Char(',') + yQuoteField(item.TitleEx);
    return line;
}

bool TyaResultWriter::Write()
{
    FLastError.clear();
    const QString &file = SaveFile();
    if (file.isEmpty())
        return true;
    // The folder is made before the results are looked at, so a page without results still leaves
    // its folder behind.
    if (!FSource.Output->Files.MakeFolderOf(file, &FLastError))
        return false;
    const TyaStringList *results = FSource.ResultList;
    if (!results || results->IsEmpty())
        return true;
    QStringList lines;
    lines.reserve(results->Count());
    for (const auto &item : *results)
        lines.append(CsvLine(*item));
    const TyaOutputOptions &options = FSource.Output->Options;
    static const QString header = QStringLiteral("\"Text\",\"Title\",\"Suppers\"");
    if (!FSource.Output->Files.Append(file, lines, &FLastError, options.Header ? header : QString()))
        return false;
    if (FSource.ResultSink) {
        TyaResultBatch batch;
        batch.Table = yResultTableOf(file);
        batch.Names = {QStringLiteral("text"), QStringLiteral("title"), QStringLiteral("second_title"),
                       QStringLiteral("suppers")};
        // The key used unless the rule names its own; yFillResultBatch may replace it, so it has
        // to be set before that call. The page URL is not in Names, it travels in each row's
        // PageUrl.
        batch.Key = {QStringLiteral("text"), QStringLiteral("page_url")};
        yFillResultBatch(batch, FSource.RuleName, FSource.TopRule);
        batch.Rows.reserve(results->Count());
        // The values follow the order of Names, with the second title before the suppers, unlike
        // the CSV line. An item's own Source wins over the page's URL.
        for (const auto &item : *results)
            batch.Rows.push_back({{item->Text, item->Title, item->TitleEx, item->Suppers},
                                  item->Source.isEmpty() ? FSource.PageUrl : item->Source, 0});
        FSource.ResultSink->AddRows(std::move(batch));
    }
    // Either the run's option or the step's own JsonLines setting is enough to get the second
    // file.
    if (!options.JsonLines && !yReadIniBool(FSource.RuleName, QStringLiteral("JsonLines"), FSource.TopRule, false))
        return true;
    static const QStringList names = {QStringLiteral("Text"), QStringLiteral("Title"), QStringLiteral("Suppers")};
    static const QStringList namesEx = names + QStringList{QStringLiteral("TitleEx")};
    QStringList json;
    json.reserve(results->Count());
    for (const auto &item : *results) {
        if (item->TitleEx.isEmpty())
            json.append(yJsonObjectLine(names, {item->Text, item->Title, item->Suppers}));
        else
            json.append(yJsonObjectLine(namesEx, {item->Text, item->Title, item->Suppers, item->TitleEx}));
    }
    // When this append fails, the CSV lines are already in place, so calling Write again would add
    // them a second time.
    return FSource.Output->Files.Append(yJsonLinesFileOf(file), json, &FLastError);
}
