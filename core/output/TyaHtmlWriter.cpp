#include "core/output/TyaHtmlWriter.h"

#include "core/items/TyaHtmlItem.h"
#include "core/items/TyaStringList.h"
#include "core/text/yRecords.h"
#include "core/output/yRuleOutput.h"
#include "core/text/yRuleText.h"
#include "shared/TyaIniFile.h"

#include <QDir>
#include <QFileInfo>

TyaHtmlWriter::TyaHtmlWriter(TyaWriterSource source, QString ruleFile)
    : TyaCustomWriter(std::move(source))
    , FRuleFile(std::move(ruleFile))
{
}

std::vector<const TyaStringList *> TyaHtmlWriter::Records() const
{
    if (!FSource.ResultList)
        return {};
    return {FSource.ResultList};
}

QString TyaHtmlWriter::BuildLine(const TyaStringList &fields, int fileIndex)
{
    QStringList columns;
    for (const auto &item : fields) {
        const auto *field = dynamic_cast<const TyaHtmlItem *>(item.get());
        if (!field || field->FileIndex != fileIndex)
            continue;
        const int at = qBound(0, field->SaveIndex, TyaHtmlItem::kMaxSaveIndex);
        while (columns.size() < at)
            columns.append(QString());
        columns.insert(at, field->Text);
    }
    return columns.join(u',');
}

bool TyaHtmlWriter::Write()
{
    FLastError.clear();
    const std::shared_ptr<const TyaIniFile> ini = TyaIniFile::open(FRuleFile);
    if (!ini->exists())
        return true;
    const QStringList files = ini->sectionValues(u"Files");
    const std::vector<const TyaStringList *> records = Records();
    QStringList errors;
    for (int i = 0; i < files.size(); ++i) {
        const QString name = yListValueAt(files, i);
        if (yIsBlank(name))
            continue;
        const QString file = yResolveRuleOutputFile(name, FSource.OutputPath, FSource.TopRule);
        if (file.isEmpty()) {
            errors.append(QStringLiteral("No file for Files line ") + QString::number(i) + QStringLiteral(": ") + name);
            continue;
        }
        const QString folder = QFileInfo(file).absolutePath();
        if (!QDir().mkpath(folder)) {
            errors.append(QStringLiteral("Cannot create the folder ") + folder);
            continue;
        }
        QStringList lines;
        for (const TyaStringList *fields : records) {
            const QString line = BuildLine(*fields, i);
            if (!line.isEmpty())
                lines.append(line);
        }
        QString error;
        if (!yAppendTextLines(file, lines, &error))
            errors.append(error);
    }
    FLastError = errors.join(QStringLiteral("; "));
    return errors.isEmpty();
}
