/*
 * Completes a batch of result rows with the step's name, the time, and the key and column types
 * its rule section gives, and derives the table name from the CSV file.
 */
#include "core/output/TyaResultSink.h"

#include "core/rules/yRuleFile.h"

#include <QDateTime>
#include <QFileInfo>

void yFillResultBatch(TyaResultBatch &batch, const QString &ruleName, const QString &ruleSet)
{
    batch.Step = ruleName;
    batch.FoundAt = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    // Names has to be filled before this call: a DatabaseKey that is not among the columns is
    // ignored, and the key the caller set stays.
    const QString key = yReadIniString(ruleName, QStringLiteral("DatabaseKey"), ruleSet, QString()).trimmed();
    if (!key.isEmpty() && batch.Names.contains(key))
        batch.Key = QStringList{key};
    const QString types = yReadIniString(ruleName, QStringLiteral("DatabaseTypes"), ruleSet, QString());
    for (const QString &entry : types.split(u',', Qt::SkipEmptyParts)) {
        const QString name = entry.section(u':', 0, 0).trimmed();
        const QString type = entry.section(u':', 1).trimmed().toLower();
        if (!name.isEmpty() && (type == QLatin1String("integer") || type == QLatin1String("real")
                                || type == QLatin1String("numeric")))
            batch.Types.insert(name, type);
    }
}

QString yResultTableOf(const QString &csvFile)
{
    return QFileInfo(csvFile).completeBaseName();
}
