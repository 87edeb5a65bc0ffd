#include "core/output/TyaOutputPaths.h"

#include "core/base/yDebugLog.h"
#include "core/rules/yRuleFile.h"
#include "shared/yAppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <sys/stat.h>

namespace {

// The path with the existing part of it resolved through symbolic links,
// so a link cannot carry a file out of an allowed folder.
QString realPath(const QString &path)
{
    QString head = QDir::cleanPath(path);
    QStringList tail;
    while (!QFileInfo::exists(head)) {
        const qsizetype slash = head.lastIndexOf(QLatin1Char('/'));
        if (slash <= 0)
            return QDir::cleanPath(path);
        tail.prepend(head.mid(slash + 1));
        head.truncate(slash);
    }
    QString real = QFileInfo(head).canonicalFilePath();
    if (real.isEmpty())
        real = head;
    for (const QString &part : std::as_const(tail))
        real += QLatin1Char('/') + part;
    return real;
}

bool isInside(const QString &path, const QString &folder)
{
    if (folder.isEmpty())
        return false;
    if (folder == QLatin1String("/"))
        return true;
    return path.startsWith(folder + QLatin1Char('/'));
}

// A folder that exists in another letter case (packages written on Windows).
QString resolveFolderCase(const QString &file)
{
    const QString resolved = yResolvePathIgnoringCase(file);
    if (resolved != file)
        return resolved;
    const QFileInfo info(file);
    return yDirWithSlash(yResolvePathIgnoringCase(info.path())) + info.fileName();
}

bool lstatOf(const QString &path, struct stat &st)
{
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

QString folderPart(const QString &file)
{
    const qsizetype slash = file.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : file.left(slash);
}

QString resolvedKey(const QString &name, const QString &outputPath, const QString &ruleSetFile)
{
    return name + QChar(0) + outputPath + QChar(0) + ruleSetFile;
}

QString resolveUncached(const QString &nameFromRule, const QString &outputPath, const QString &ruleSetFile)
{
    const QString name = yRulePath(nameFromRule);
    const QString outputFolder = yGetAbsolutePath(outputPath);
    if (name.isEmpty() || outputFolder.isEmpty())
        return QString();
    if (yPathHasDriveLetter(name)) {
        yDebugLog(QStringLiteral("Output file with a drive letter refused: ") + nameFromRule);
        return QString();
    }
    const QString candidate = QDir::cleanPath(yPathHasDrive(name) ? name : yDirWithSlash(outputFolder) + name);
    const QString file = resolveFolderCase(candidate);

    const QString real = realPath(file);
    const QString ruleFolder = ruleSetFile.isEmpty()
                                   ? QString()
                                   : realPath(QFileInfo(yResolveRulePath(ruleSetFile)).absolutePath());
    if (isInside(real, realPath(outputFolder)) || isInside(real, ruleFolder))
        return file;
    yDebugLog(QStringLiteral("Output file outside the output folder and the rule folder refused: ") + nameFromRule);
    return QString();
}

} // namespace

QString TyaOutputPaths::Resolve(const QString &nameFromRule, const QString &outputPath, const QString &ruleSetFile,
                                bool checkOnDisk)
{
    const QString key = resolvedKey(nameFromRule, outputPath, ruleSetFile);
    {
        QMutexLocker lock(&FMutex);
        struct stat st {};
        const auto it = FResolved.constFind(key);
        if (!checkOnDisk) {
            if (it != FResolved.constEnd())
                return *it;
            const auto missing = FMissing.constFind(key);
            if (missing != FMissing.constEnd())
                return missing->file;
        }
        if (it != FResolved.constEnd() && lstatOf(*it, st) && S_ISREG(st.st_mode))
            return *it;
        const auto missing = FMissing.constFind(key);
        if (missing != FMissing.constEnd() && !lstatOf(missing->file, st) && errno == ENOENT &&
            lstatOf(folderPart(missing->file), st) && S_ISDIR(st.st_mode) && st.st_dev == missing->folderDevice &&
            st.st_ino == missing->folderInode)
            return missing->file;
    }
    const QString file = resolveUncached(nameFromRule, outputPath, ruleSetFile);
    if (file.isEmpty())
        return file;
    struct stat st {};
    if (QFileInfo::exists(file) && realPath(file) == file) {
        QMutexLocker lock(&FMutex);
        if (FResolved.size() > 1024)
            FResolved.clear();
        FResolved.insert(key, file);
        FMissing.remove(key);
    } else if (!lstatOf(file, st) && errno == ENOENT && realPath(file) == file &&
               lstatOf(folderPart(file), st) && S_ISDIR(st.st_mode)) {
        QMutexLocker lock(&FMutex);
        if (FMissing.size() > 1024)
            FMissing.clear();
        FMissing.insert(key, MissingFile{file, st.st_dev, st.st_ino});
    }
    return file;
}
