/*
 * Carries out the editor's package and step commands on the folders and ini files on disk,
 * answering each with a Result. Commands that take a new name check it first, then look for a
 * clash, and only then write. Packages are made by copying files into a folder of their own, while
 * steps are edited as keys of [Rules] through the ini helpers. Deleting goes to the trash and is
 * limited to what lies inside a package.
 */
#include "Editor/TyaRulePackages.h"

#include "Editor/TyaRuleTree.h"
#include "Editor/yIniRename.h"
#include "core/rules/yRuleFile.h"
#include "shared/TyaIniFile.h"
#include "shared/yAppPaths.h"
#include "shared/yTextCodec.h"
#include "shared/yMoveToTrash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Letter case is ignored, so a package "news" clashes with an existing "News".
bool exists(const QString &path)
{
    return QFileInfo::exists(yResolvePathIgnoringCase(path));
}

// Copies unless the target is there.
void copyKeeping(const QString &from, const QString &toFolder)
{
    if (from.isEmpty() || !QFileInfo(from).isFile())
        return;
    // Only the file name is kept, so a/b/Step.ini lands as toFolder/Step.ini. Of two sources with
    // the same name, the first one copied wins.
    const QString target = toFolder + QLatin1Char('/') + QFileInfo(from).fileName();
    if (!exists(target))
        QFile::copy(from, target);
}

// Resolves links and dots, so two spellings of one file compare equal. The result is empty for a
// missing file, so callers must test for that before acting on a match.
QString canonical(const QString &path)
{
    return QFileInfo(path).canonicalFilePath();
}

bool hasRuleKey(const QString &ruleSetFile, const QString &name)
{
    // Dropped first so the answer reflects the file as it is now, not an earlier reading.
    TyaIniFile::clearCache();
    return TyaIniFile::open(ruleSetFile)->valueExists(u"Rules", name);
}

} // namespace

QString TyaRulePackages::RulesDir()
{
    return yResolvePathIgnoringCase(yUserDataDir() + QStringLiteral("Rules"));
}

QString TyaRulePackages::TemplateFile()
{
    return yFindAppFile(QStringLiteral("Rules/Docs/templates/Rules.ini"));
}

bool TyaRulePackages::ValidName(const QString &name)
{
    // The trimmed name is judged, so callers must trim as well before using it: " News " passes
    // and stands for "News".
    const QString n = name.trimmed();
    if (n.isEmpty() || n == QLatin1String(".") || n == QLatin1String(".."))
        return false;
    // In an ini file "[" opens a section and ";" a comment, so such a key could not be read back.
    if (n.startsWith(QLatin1Char('[')) || n.startsWith(QLatin1Char(';')))
        return false;
    // Separators would lead into another folder, "=" would end the key early, and codes below 32
    // include line breaks, which would split the ini line.
    for (const QChar c : n)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char('=') || c.unicode() < 32)
            return false;
    return true;
}

TyaRulePackages::Result TyaRulePackages::AddRule(const QString &name, QString *ruleSet)
{
    if (!ValidName(name))
        return Invalid;
    const QString folder = RulesDir() + QLatin1Char('/') + name.trimmed();
    const QString file = folder + QStringLiteral("/Rules.ini");
    // The rule set file decides, not the folder: a folder without Rules.ini is accepted and
    // filled.
    if (exists(file))
        return Exists;
    if (!QDir().mkpath(folder))
        return Failed;
    const QString templ = TemplateFile();
    if (QFileInfo(templ).isFile()) {
        if (!QFile::copy(templ, file))
            return Failed;
        const auto ini = TyaIniFile::open(templ);
        // Step paths are resolved against the template, where the files lie; the new folder does
        // not hold them yet.
        for (const QString &step : ini->keyNames(u"Rules"))
            copyKeeping(TyaRuleTree::StepFile(templ, step), folder);
    } else if (!yWriteTextFile(file, QString())) {
        return Failed;
    }
    // A new package joins links and decodes values as browsers do, unless
    // its template says otherwise; older packages keep their defaults.
    for (const char *key : {"StandardLinks", "DecodeEntities"}) {
        const QString option = QString::fromLatin1(key);
        // A blank value counts as unset and becomes "1"; a template's "0" is kept.
        if (TyaIniFile::open(file)->readString(u"Options", option).trimmed().isEmpty())
            yWriteIniString(file, QStringLiteral("Options"), option, QStringLiteral("1"));
    }
    if (ruleSet)
        *ruleSet = file;
    return Done;
}

TyaRulePackages::Result TyaRulePackages::CopyRule(const QString &ruleSetFile, const QStringList &files,
                                                  const QString &newName, QString *ruleSet)
{
    if (!ValidName(newName))
        return Invalid;
    const QString folder = RulesDir() + QLatin1Char('/') + newName.trimmed();
    const QString file = folder + QStringLiteral("/Rules.ini");
    if (exists(file))
        return Exists;
    if (!QDir().mkpath(folder))
        return Failed;
    // QFile::copy does not overwrite, so the path has to be free. The result is ignored because
    // normally there is nothing to remove.
    QFile::remove(file);
    if (!QFile::copy(ruleSetFile, file))
        return Failed;
    // The rule set is in place by now, so a child that is also called Rules.ini cannot replace it.
    for (const QString &child : files)
        copyKeeping(child, folder);
    if (ruleSet)
        *ruleSet = file;
    return Done;
}

TyaRulePackages::Result TyaRulePackages::DeleteRule(const QString &ruleSetFile)
{
    // For Rules/News/Rules.ini this is Rules/News, whose parent is "Rules".
    // Rules/Docs/templates/Rules.ini is refused, being one level too deep, and so is a Rules.ini
    // directly in "Rules".
    const QString folder = QFileInfo(ruleSetFile).absolutePath();
    // Only a package folder right under "Rules" goes.
    if (QFileInfo(folder).dir().canonicalPath() != QDir(RulesDir()).canonicalPath())
        return Failed;
    return yMoveToTrash(folder) ? Done : Failed;
}

TyaRulePackages::Result TyaRulePackages::AddItem(const QString &ruleSetFile, const QString &name)
{
    if (!ValidName(name))
        return Invalid;
    const QString n = name.trimmed();
    const QString folder = QFileInfo(ruleSetFile).absolutePath();
    const QString file = folder + QLatin1Char('/') + n + QStringLiteral(".ini");
    // Both are checked: a listed step may have its file elsewhere, and a file may lie here without
    // being listed.
    if (exists(file) || hasRuleKey(ruleSetFile, n))
        return Exists;
    // The file comes before its key, so a failure here leaves [Rules] untouched.
    if (!QDir().mkpath(folder) || !yWriteTextFile(file, QString()))
        return Failed;
    // Written relative to the package, so that after CopyRule the copy's steps lead to the copy's
    // own files.
    if (!yWriteIniString(ruleSetFile, QStringLiteral("Rules"), n, QStringLiteral("%CurrentDir%\\") + n + QStringLiteral(".ini")))
        return Failed;
    return Done;
}

TyaRulePackages::Result TyaRulePackages::DeleteItem(const QString &ruleSetFile, const QString &ruleName)
{
    // Must be found before the key is deleted, since the step's file is looked up by its name in
    // the rule set.
    const QString stepFile = canonical(TyaRuleTree::StepFile(ruleSetFile, ruleName));
    TyaIniFile::clearCache();
    const auto ini = TyaIniFile::open(ruleSetFile);
    // If steps A and B both lead to Common.ini, deleting A must leave the file for B.
    bool shared = false;
    for (const QString &other : ini->keyNames(u"Rules"))
        if (other.compare(ruleName, Qt::CaseInsensitive) != 0
            && canonical(TyaRuleTree::StepFile(ruleSetFile, other)) == stepFile)
            shared = true;
    // The key goes first: if the rule set cannot be written, the step stays listed and keeps its
    // file.
    if (!yDeleteIniKey(ruleSetFile, QStringLiteral("Rules"), ruleName))
        return Failed;
    const QString folder = QFileInfo(ruleSetFile).canonicalPath();
    if (!stepFile.isEmpty() && !shared && stepFile != canonical(ruleSetFile)
        && QFileInfo(stepFile).canonicalPath() == folder)
        yMoveToTrash(stepFile);
    return Done;
}

TyaRulePackages::Result TyaRulePackages::RenameItem(const QString &ruleSetFile, const QString &oldName,
                                                    const QString &newName)
{
    if (!ValidName(newName))
        return Invalid;
    const QString n = newName.trimmed();
    // Compared exactly, so changing only the case, "title" to "Title", still goes on to the
    // rename.
    if (n == oldName)
        return Done;
    // A change of case alone skips this check, as a lookup that ignores case would find the step
    // itself.
    if (n.compare(oldName, Qt::CaseInsensitive) != 0 && hasRuleKey(ruleSetFile, n))
        return Exists;
    if (!yRenameIniKey(ruleSetFile, QStringLiteral("Rules"), oldName, n))
        return Failed;
    TyaIniFile::clearCache();
    const auto ini = TyaIniFile::open(ruleSetFile);
    // The step's options follow it, unless its name is one of the file's own sections.
    const bool ownSection = oldName.compare(QLatin1String("Rules"), Qt::CaseInsensitive) != 0
                            && oldName.compare(QLatin1String("Options"), Qt::CaseInsensitive) != 0;
    // If another section already has the new name, the options stay under the old one, so two
    // steps' options are not mixed.
    if (ownSection && ini->sectionExists(oldName)
        && (n.compare(oldName, Qt::CaseInsensitive) == 0 || !ini->sectionExists(n)))
        yRenameIniSection(ruleSetFile, oldName, n);
    return Done;
}
