/*
 * Turns a package name into paths below the rules folder and decides whether an offered package is
 * worth installing. Each path level goes through yResolvePathIgnoringCase, so a folder or
 * Rules.ini in another letter case is still found. yPackageUpdated checks the name first, then
 * looks for Rules.ini, and compares versions last.
 */
#include "rule-packages/yRulePackages.h"

#include "rule-packages/TyaRuleItem.h"
#include "shared/TyaIniFile.h"
#include "shared/yAppPaths.h"
#include "shared/yPathCase.h"

#include <QFileInfo>

namespace rulefetch {

QString yRulesDir()
{
    return yDirWithSlash(yResolvePathIgnoringCase(yUserDataDir() + QStringLiteral("Rules")));
}

QString yPackageDir(const QString &name)
{
    return yResolvePathIgnoringCase(yRulesDir() + name);
}

int yInstalledVersion(const QString &name)
{
    const auto ini = TyaIniFile::open(yResolvePathIgnoringCase(yPackageDir(name) + QStringLiteral("/Rules.ini")));
    return ini->readInteger(u"Options", u"Ver", 1);
}

bool yPackageUpdated(const TyaRuleItem &item)
{
    // A name that would leave "Rules" has no installed version to compare.
    if (!yValidPackageName(item.FName))
        return true;
    const QString ruleSet = yResolvePathIgnoringCase(yPackageDir(item.FName) + QStringLiteral("/Rules.ini"));
    if (!QFileInfo(ruleSet).isFile())
        return true;
    // A Rules.ini without Ver counts as 1, so an offer of 1 is no update and an offer of 2 is.
    return item.FVer > 0 && yInstalledVersion(item.FName) < item.FVer;
}

bool yValidPackageName(const QString &name)
{
    if (name.trimmed().isEmpty() || name != name.trimmed() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (QChar c : name)
        if (c.unicode() < 32 || c == QLatin1Char('/') || c == QLatin1Char('\\'))
            return false;
    return true;
}

QString yUrlFileName(const QString &url)
{
    // With neither character both searches give -1, so the cut starts at 0 and the whole text is
    // returned; a URL ending in "/" gives an empty name.
    const qsizetype cut = std::max(url.lastIndexOf(QLatin1Char('/')), url.lastIndexOf(QLatin1Char(':')));
    return url.mid(cut + 1);
}

} // namespace rulefetch
