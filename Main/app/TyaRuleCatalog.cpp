#include "Main/app/TyaRuleCatalog.h"

#include "core/rules/yRuleFile.h"
#include "core/text/yTrimText.h"
#include "shared/yAppPaths.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <climits>

namespace {

// An index that is missing or not a whole number sorts as INT_MAX and so goes last; "-5" is a
// valid number and goes before "0".
int sortKey(const TyaRuleEntry &entry)
{
    bool ok = false;
    const int value = entry.RuleIndex.toInt(&ok);
    return ok ? value : INT_MAX;
}

} // namespace

QString TyaRuleCatalog::DefaultFolder()
{
    return yUserDataDir() + QStringLiteral("Rules");
}

void TyaRuleCatalog::Refresh(const QString &rulesFolder)
{
    FEntries.clear();
    // A package of the user's hides an installed one of the same name.
    QStringList seen;
    const QStringList folders = rulesFolder.isEmpty() ? yRulesDirs() : QStringList{rulesFolder};
    for (const QString &folderPath : folders) {
        const QDir folder(folderPath);
        const QStringList packages = folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString &package : packages) {
            if (seen.contains(package, Qt::CaseInsensitive))
                continue;
            const QString ruleFile = yResolvePathIgnoringCase(folder.filePath(package) + QStringLiteral("/Rules.ini"));
            if (!QFileInfo(ruleFile).isFile())
                continue;
            seen << package;
            if (yReadRuleOption(ruleFile, QStringLiteral("Visible"), QString()) == QLatin1String("0"))
                continue;
            TyaRuleEntry entry;
            entry.RuleFile = QFileInfo(ruleFile).absoluteFilePath();
            entry.Caption = yTrimText(yReadRuleOption(ruleFile, QStringLiteral("DisplayName"), QString()));
            if (entry.Caption.isEmpty())
                entry.Caption = package;
            entry.Predefined = yReadRuleOption(ruleFile, QStringLiteral("Predefined"), QString());
            entry.RuleIndex = yReadRuleOption(ruleFile, QStringLiteral("RuleIndex"), QString());
            FEntries << entry;
        }
    }
    std::stable_sort(FEntries.begin(), FEntries.end(),
                     [](const TyaRuleEntry &a, const TyaRuleEntry &b) { return sortKey(a) < sortKey(b); });
}

QStringList TyaRuleCatalog::RuleFiles() const
{
    QStringList files;
    for (const TyaRuleEntry &entry : FEntries)
        files << entry.RuleFile;
    return files;
}

int TyaRuleCatalog::IndexOf(const QString &ruleFile) const
{
    for (int i = 0; i < FEntries.size(); ++i)
        if (FEntries[i].RuleFile.compare(ruleFile, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int TyaRuleCatalog::ChooseForStartUrls(const QStringList &startLines) const
{
    QString first;
    for (const QString &line : startLines) {
        first = yTrimText(line);
        if (!first.isEmpty())
            break;
    }
    if (first.isEmpty())
        return -1;
    // An empty Predefined must be skipped, because contains("") is true for any line and would
    // choose that package for every start URL.
    for (int i = 0; i < FEntries.size(); ++i)
        if (!FEntries[i].Predefined.isEmpty() && first.contains(FEntries[i].Predefined, Qt::CaseInsensitive))
            return i;
    return -1;
}
