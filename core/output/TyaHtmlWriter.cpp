#include "core/output/TyaHtmlWriter.h"

#include "core/items/TyaHtmlItem.h"
#include "core/items/TyaStringList.h"
#include "core/text/yRecords.h"
#include "core/output/yJsonLines.h"
#include "core/output/TyaResultSink.h"
#include "core/rules/yRuleFile.h"
#include "core/text/yRuleText.h"
#include "shared/TyaIniFile.h"


TyaHtmlWriter::TyaHtmlWriter(TyaWriterSource source, QString ruleFile)
    : TyaCustomWriter(std::move(source))
    , FRuleFile(std::move(ruleFile))
{
}

// Without a ResultList there are no records, so Write adds no line and does not touch a null
// pointer.
std::vector<const TyaStringList *> TyaHtmlWriter::Records() const
{
    if (!FSource.ResultList)
        return {};
    return {FSource.ResultList};
}

void TyaHtmlWriter::BuildColumns(const TyaStringList &fields, int fileIndex, bool exact, QStringList &names,
                                 QStringList &values)
{
    names.clear();
    values.clear();
    for (const auto &item : fields) {
        const auto *field = dynamic_cast<const TyaHtmlItem *>(item.get());
        if (!field || field->FileIndex != fileIndex)
            continue;
        // A negative SaveIndex becomes 0, and the upper bound limits how many empty columns one
        // field can cause.
        const int at = qBound(0, field->SaveIndex, TyaHtmlItem::kMaxSaveIndex);
        // Both lists are filled up to the place of the insert and so stay equally long. Fields A
        // with SaveIndex 0 and B with SaveIndex 2 give "A", "", "B", which is the line A,,B.
        while (values.size() < at) {
            values.append(QString());
            names.append(QString());
        }
        values.insert(at, exact && field->Quoted ? field->ExactText : field->Text);
        names.insert(at, field->ItemName);
    }
}

QString TyaHtmlWriter::BuildLine(const TyaStringList &fields, int fileIndex)
{
    QStringList names;
    QStringList columns;
    BuildColumns(fields, fileIndex, false, names, columns);
    return columns.join(u',');
}

bool TyaHtmlWriter::Write()
{
    FLastError.clear();
    const std::shared_ptr<const TyaIniFile> ini = TyaIniFile::open(FRuleFile);
    if (!ini->exists())
        return true;
    const QStringList files = ini->sectionValues(u"Files");
    const TyaOutputOptions &options = FSource.Output->Options;
    const bool jsonLines = options.JsonLines || yReadIniBool(FSource.RuleName, QStringLiteral("JsonLines"),
                                                             FSource.TopRule, false);
    const std::vector<const TyaStringList *> records = Records();
    QStringList errors;
    for (int i = 0; i < files.size(); ++i) {
        const QString name = yListValueAt(files, i);
        if (yIsBlank(name))
            continue;
        QStringList lines;
        QStringList json;
        QString header;
        TyaResultBatch batch;
        int record = -1;
        for (const TyaStringList *fields : records) {
            ++record;
            QStringList names;
            QStringList values;
            BuildColumns(*fields, i, false, names, values);
            const QString line = values.join(u',');
            if (line.isEmpty())
                continue;
            lines.append(line);
            if (header.isEmpty())
                header = names.join(u',');
            if (FSource.ResultSink) {
                // The exact values, as JSON Lines has them; columns no field fills are left out.
                BuildColumns(*fields, i, true, names, values);
                QStringList rowValues;
                if (batch.Names.isEmpty())
                    for (const QString &n : std::as_const(names))
                        if (!n.isEmpty() && !batch.Names.contains(n))
                            batch.Names << n;
                rowValues.resize(batch.Names.size());
                for (qsizetype c = 0; c < names.size(); ++c) {
                    const qsizetype at = batch.Names.indexOf(names[c]);
                    if (at >= 0 && rowValues[at].isEmpty())
                        rowValues[at] = values[c];
                }
                batch.Rows.push_back({rowValues, FSource.PageUrl, record});
            }
            if (jsonLines) {
                BuildColumns(*fields, i, true, names, values);
                QStringList usedNames;
                QStringList usedValues;
                for (qsizetype c = 0; c < names.size(); ++c)
                    if (!names[c].isEmpty()) {
                        usedNames << names[c];
                        usedValues << values[c];
                    }
                json.append(yJsonObjectLine(usedNames, usedValues));
            }
        }
        // A file that gets no line this page need not be checked on disk.
        const QString file = FSource.Output->Paths.Resolve(name, FSource.OutputPath, FSource.TopRule,
                                                    /*checkOnDisk=*/!lines.isEmpty());
        if (file.isEmpty()) {
            errors.append(QStringLiteral("No file for Files line ") + QString::number(i) + QStringLiteral(": ") + name);
            continue;
        }
        QString folderError;
        if (!FSource.Output->Files.MakeFolderOf(file, &folderError)) {
            errors.append(folderError);
            continue;
        }
        QString error;
        if (!FSource.Output->Files.Append(file, lines, &error, options.Header ? header : QString())) {
            errors.append(error);
            continue;
        }
        if (FSource.ResultSink && !batch.Rows.empty()) {
            batch.Table = yResultTableOf(file);
            batch.Key = {QStringLiteral("page_url"), QStringLiteral("record")};
            yFillResultBatch(batch, FSource.RuleName, FSource.TopRule);
            FSource.ResultSink->AddRows(std::move(batch));
        }
        if (jsonLines && !FSource.Output->Files.Append(yJsonLinesFileOf(file), json, &error))
            errors.append(error);
    }
    FLastError = errors.join(QStringLiteral("; "));
    return errors.isEmpty();
}
