#include "core/output/TyaResultWriter.h"

#include "core/items/TyaStringList.h"
#include "core/text/yRecords.h"
#include "core/rules/yRuleFile.h"
#include "core/output/yRuleOutput.h"

#include <QDir>
#include <QFileInfo>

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
    const QString checked = yResolveRuleOutputFile(name, FSource.OutputPath, FSource.TopRule);
    if (checked.isEmpty())
        return;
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
    const QString folder = QFileInfo(file).absolutePath();
    if (!QDir().mkpath(folder)) {
        FLastError = QStringLiteral("Cannot create the folder ") + folder;
        return false;
    }
    const TyaStringList *results = FSource.ResultList;
    if (!results || results->IsEmpty())
        return true;
    QStringList lines;
    lines.reserve(results->Count());
    for (const auto &item : *results)
        lines.append(CsvLine(*item));
    return yAppendTextLines(file, lines, &FLastError);
}
