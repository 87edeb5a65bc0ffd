/*
 * Turns the paths and keys written in rule packages into files on disk and values. The readers go
 * through openRuleIni, which tries a name as given and then falls back to a look-up that ignores
 * case. Step files, list files and save files each have their own order of tries. A refused step,
 * list or folder path is answered by an empty string, so callers must test for that. The state
 * kept between calls is the table of resolved step files in yGetRuleFile, guarded by a mutex.
 */
#include "core/rules/yRuleFile.h"

#include "core/base/yDebugLog.h"
#include "shared/TyaIniFile.h"
#include "shared/yAppPaths.h"

#include <QDir>
#include <QHash>
#include <QMutex>
#include <QFileInfo>

#include <algorithm>
#include <climits>
#include <sys/stat.h>

namespace {

// True for folders as well as files. stat follows symbolic links, so a link whose target is gone
// counts as not there.
bool pathExists(const QString &path)
{
    struct stat st {};
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0;
}

// Stricter than pathExists: a folder of the right name is no rule file or list file, but a link to
// a regular file is.
bool isFile(const QString &path)
{
    struct stat st {};
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

std::shared_ptr<const TyaIniFile> openRuleIni(const QString &file)
{
    // The file as named is the common case and costs no look at the disk
    // while it is cached; only a name that is not there is resolved.
    std::shared_ptr<const TyaIniFile> ini = TyaIniFile::open(file);
    if (ini->exists() || file.isEmpty())
        return ini;
    return TyaIniFile::open(yResolvePathIgnoringCase(yRulePath(file)));
}

// The folder part of a path: everything before the last "/" (the file name
// alone gives "").
QString folderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash);
}

QString withoutTrailingSlashes(QString path)
{
    // The size check keeps a lone "/" from becoming "", which would no longer name the root.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

// Expects "/" as separator, so the name must have gone through yRulePath first. A ".." counts only
// as a whole component: "a/../b.txt" is refused although it would end up inside, while "a..b.txt"
// passes.
bool escapesFolder(const QString &relative)
{
    if (relative.isEmpty())
        return false;
    if (yPathHasDrive(relative))
        return true;
    const QStringList parts = relative.split(QLatin1Char('/'));
    return parts.contains(QStringLiteral(".."));
}

} // namespace

QString yRulePath(const QString &pathFromRule)
{
    QString p = pathFromRule;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p;
}

bool yPathHasDriveLetter(const QString &path)
{
    // The limit of 128 keeps to ASCII letters, since isLetter alone would also accept letters of
    // other scripts.
    return path.size() >= 2 && path[1] == QLatin1Char(':') && path[0].unicode() < 128 && path[0].isLetter();
}

bool yPathHasDrive(const QString &path)
{
    if (path.isEmpty())
        return false;
    return path[0] == QLatin1Char('/') || path[0] == QLatin1Char('\\') || yPathHasDriveLetter(path);
}

QString yResolveRulePath(const QString &pathFromRule)
{
    // The name is tried before "\" is replaced, because a backslash is a legal character in a file
    // name here.
    if (pathFromRule.isEmpty() || pathExists(pathFromRule))
        return pathFromRule;
    return yResolvePathIgnoringCase(yRulePath(pathFromRule));
}

QString yResolveListFile(const QString &ruleFile, const QString &fileFromRule, QString &why)
{
    why.clear();
    QString path = yRulePath(fileFromRule);
    // Must come before the test below: yPathHasDrive is also true for "C:", and would treat it
    // like a path with a leading "/".
    if (yPathHasDriveLetter(path)) {
        why = QStringLiteral("List file with a drive letter refused: ") + fileFromRule;
        return QString();
    }
    if (yPathHasDrive(path)) {
        const QString absolute = yResolvePathIgnoringCase(path);
        if (isFile(absolute))
            return absolute;
        // Drops the leading "/" so that the path can be joined to the rule file's folder:
        // "/list.txt" beside "/p/Rules.ini" becomes "/p/list.txt".
        path.remove(0, 1);
    }
    const QString relative = yResolvePathIgnoringCase(folderOf(ruleFile) + QLatin1Char('/') + path);
    if (isFile(relative))
        return relative;
    why = QStringLiteral("List file not found: ") + fileFromRule;
    return QString();
}

QString yReadIniString(const QString &section, const QString &key, const QString &file, const QString &def)
{
    // Answers "" here and not def, unlike the integer and bool readers below, which give back
    // their default.
    if (file.isEmpty() || section.isEmpty())
        return QString();
    QString value = openRuleIni(file)->readString(section, key, def);
    static const QString marker = QStringLiteral("%CurrentDir%");
    if (value.contains(marker, Qt::CaseInsensitive)) {
        // The folder is taken from the file as found on disk, so the inserted path has the real
        // spelling even when the caller's name differs in case.
        const QString resolved = yResolveRulePath(file);
        QString dir = withoutTrailingSlashes(folderOf(QFileInfo(resolved).absoluteFilePath()));
        value.replace(marker, dir, Qt::CaseInsensitive);
    }
    return value;
}

int yReadIniInteger(const QString &section, const QString &key, const QString &file, int def)
{
    if (file.isEmpty() || section.isEmpty())
        return def;
    return openRuleIni(file)->readInteger(section, key, def);
}

bool yReadIniBool(const QString &section, const QString &key, const QString &file, bool def)
{
    if (file.isEmpty() || section.isEmpty())
        return def;
    return openRuleIni(file)->readBool(section, key, def);
}

QString yReadRuleOption(const QString &ruleFile, const QString &key, const QString &def)
{
    if (ruleFile.isEmpty() || key.isEmpty())
        return QString();
    // Reads the raw value: "%CurrentDir%" is not replaced here as it is in yReadIniString.
    return openRuleIni(ruleFile)->readString(u"Options", key, def);
}

namespace {
QString resolveRuleFile(const QString &topRuleFile, const QString &ruleName);
} // namespace

QString yGetRuleFile(const QString &topRuleFile, const QString &ruleName)
{
    if (ruleName.isEmpty())
        return QString();
    // Every page asks for its step's file: the answer is kept while the rule
    // set is the same parse (a changed file is read and resolved again).
    struct Known {
        std::shared_ptr<const TyaIniFile> ini;
        QString file;
    };
    static QMutex knownLock;
    static QHash<QString, Known> known;
    const std::shared_ptr<const TyaIniFile> ini = openRuleIni(topRuleFile);
    // The null character keeps the two parts apart; without it "ab" with "c" and "a" with "bc"
    // would share one entry.
    const QString key = topRuleFile + QChar(0) + ruleName;
    {
        QMutexLocker lock(&knownLock);
        const auto it = known.constFind(key);
        // Comparing pointers is enough to notice a new parse: the entry holds the old one alive,
        // so its address cannot be reused. A rule set that does not exist is resolved afresh on
        // each call.
        if (it != known.constEnd() && it->ini == ini && ini->exists())
            return it->file;
    }
    // Resolved outside the lock, since this reads files. Two threads may both do the work for one
    // key; the later insert simply replaces the earlier.
    const QString file = resolveRuleFile(topRuleFile, ruleName);
    QMutexLocker lock(&knownLock);
    // Keeps the table bounded. Dropping everything costs just a new resolve per step.
    if (known.size() > 256)
        known.clear();
    known.insert(key, Known{ini, file});
    return file;
}

namespace {

// Tries in order: drive letter (refused), absolute path, relative path as it stands from the
// current directory, then yFindAppFile. An absolute path is returned without a check that it
// exists, so callers have to look.
QString resolveRuleFile(const QString &topRuleFile, const QString &ruleName)
{
    const QString raw = yReadIniString(QStringLiteral("Rules"), ruleName, topRuleFile, QString());
    if (raw.isEmpty())
        return QString();
    if (yPathHasDriveLetter(raw)) {
        yDebugLog(QStringLiteral("Rule file with a drive letter refused: ") + raw);
        return QString();
    }
    const QString path = yRulePath(raw);
    if (yPathHasDrive(path))
        return yResolvePathIgnoringCase(path);
    if (pathExists(path))
        return path;
    return yFindAppFile(path);
}

} // namespace

QStringList yMissingStepRuleFiles(const QString &topRuleFile)
{
    QStringList problems;
    const auto ini = openRuleIni(topRuleFile);
    for (const QString &step : ini->keyNames(u"Rules")) {
        const QString path = yGetRuleFile(topRuleFile, step);
        // An empty path fails this test too, so steps with no file or a refused one are reported
        // as well.
        if (isFile(path))
            continue;
        const QString written = ini->readString(u"Rules", step);
        // Both texts go into one arg call, so a "%2" inside a step name is not taken for the
        // second placeholder.
        problems << QStringLiteral("step \"%1\": rule file not found: %2")
                        .arg(step, path.isEmpty() ? (written.isEmpty() ? QStringLiteral("(none given)") : written)
                                                  : path);
    }
    return problems;
}

QString yGetAbsolutePath(const QString &path)
{
    if (yPathHasDriveLetter(path)) {
        yDebugLog(QStringLiteral("Path with a drive letter refused: ") + path);
        return QString();
    }
    QString p = yRulePath(path);
    if (yPathHasDrive(p))
        return p;
    // No separator is put between the two parts; an empty path gives the base folder itself.
    return yOutputBaseDir() + p;
}

QString yGetSaveFile(const QString &ruleName, const QString &defaultFile, const QString &topRuleFile,
                     const QString &key, const QString &outputPath)
{
    if (yReadIniBool(ruleName, QStringLiteral("NoSave"), topRuleFile, false))
        return QString();
    const QString k = key.isEmpty() ? QStringLiteral("SaveFile") : key;
    QString name = yReadIniString(ruleName, k, topRuleFile, defaultFile);
    // Catches a key that is present but empty, for which the default given to the reader may not
    // apply.
    if (name.isEmpty())
        name = defaultFile;
    name = yRulePath(name);
    // Checked after yRulePath, so that "..\x.txt" is recognised as well as "../x.txt".
    if (escapesFolder(name)) {
        yDebugLog(QStringLiteral("Save file outside the output folder refused: ") + name);
        name = yRulePath(defaultFile);
    }
    const QString folder = yGetAbsolutePath(outputPath);
    if (folder.isEmpty())
        return QString();
    return yDirWithSlash(folder) + name;
}

void yListRuleFiles(QStringList &list)
{
    // A package of the user's hides an installed one of the same name.
    QStringList seen;
    for (const QString &root : yRulesDirs()) {
        // chopped(1) relies on each root ending in "/".
        const QString rulesDir = yResolvePathIgnoringCase(root.chopped(1));
        const QDir dir(rulesDir);
        if (!dir.exists())
            continue;
        // QDir lists without touching the process's current directory.
        const QStringList folders = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                                                  QDir::Name | QDir::IgnoreCase);
        for (const QString &folder : folders) {
            if (seen.contains(folder, Qt::CaseInsensitive))
                continue;
            const QString file =
                yResolvePathIgnoringCase(rulesDir + QLatin1Char('/') + folder + QStringLiteral("/Rules.ini"));
            if (isFile(file)) {
                list.append(file);
                // Noted only once a Rules.ini was found, so a folder without one does not hide a
                // package of the same name in a later root.
                seen << folder;
            }
        }
    }
}

void ySortRulesByIndex(QStringList &list)
{
    // The index is read once per file before sorting; reading it in the comparison would open the
    // files again and again.
    QList<std::pair<int, QString>> keyed;
    keyed.reserve(list.size());
    for (const QString &file : list) {
        qint64 index = 0;
        const bool ok = TyaIniFile::parseInteger(yReadRuleOption(file, QStringLiteral("RuleIndex"), QString()), index)
                        && index >= INT_MIN && index <= INT_MAX;
        // A number outside the range of int is treated like a missing one. Files of equal index
        // keep their order, so indexes 5, none, 2, 5 give 2, 5, 5, none with the two fives as they
        // came.
        keyed.append({ok ? int(index) : INT_MAX, file});
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    list.clear();
    for (const auto &item : keyed)
        list.append(item.second);
}

QString yGetFolderName(const QString &file)
{
    const QString folder = withoutTrailingSlashes(folderOf(yRulePath(file)));
    if (folder == QLatin1String("/"))
        return QString();
    // With no "/" left, lastIndexOf gives -1 and mid(0) returns the whole text: "Pack/Rules.ini"
    // gives "Pack", as does "/a/Pack/Rules.ini".
    return folder.mid(folder.lastIndexOf(QLatin1Char('/')) + 1);
}

std::shared_ptr<const TyaIniFile> yOpenRuleIni(const QString &file)
{
    return openRuleIni(file);
}
