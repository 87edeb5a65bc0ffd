/*
 * Keeps a rule's text in a file of a temporary folder that is made on the first write, reused
 * afterwards and removed with its QTemporaryDir.
 */
#include "Editor/TyaTempRule.h"

#include "shared/yTextCodec.h"

#include <QDir>
#include <QFileInfo>

TyaTempRule::TyaTempRule(const QString &fileName) : FFileName(fileName) {}

QString TyaTempRule::Text(const QString &ruleText, const QString &rulePath)
{
    if (rulePath.isEmpty())
        return ruleText;
    QString text = ruleText;
    // For a rule at /rules/news/step.ini the placeholder becomes /rules/news.
    text.replace(QStringLiteral("%CurrentDir%"), QFileInfo(rulePath).absolutePath(), Qt::CaseInsensitive);
    return text;
}

bool TyaTempRule::Write(const QString &ruleText, const QString &rulePath)
{
    if (!FDir || !FDir->isValid()) {
        FDir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/ruleforge-XXXXXX"));
        if (!FDir->isValid()) {
            // A path from earlier must not outlive a failed folder.
            FFile.clear();
            return false;
        }
    }
    FFile = FDir->filePath(FFileName);
    return yWriteTextFile(FFile, Text(ruleText, rulePath), TyaTextEncoding::Utf8);
}
