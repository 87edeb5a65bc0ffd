/*
 * Works out the program's folder from the /proc/self/exe link once and keeps it, unless an
 * override set through ySetAppDir is in force, which yAppDir checks first, under a lock, on each
 * call.
 */
#include "shared/yAppPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

namespace {
QMutex overrideLock;
QString overrideDir;

QString exeFromProc()
{
    const QString target = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    return target;
}
} // namespace

QString yDirWithSlash(const QString &path)
{
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')))
        return path;
    return path + QLatin1Char('/');
}

QString yAppExeFile()
{
    static const QString exe = exeFromProc();
    return exe;
}

QString yAppDir()
{
    {
        QMutexLocker lock(&overrideLock);
        if (!overrideDir.isEmpty())
            return overrideDir;
    }
    static const QString dir = yDirWithSlash(QFileInfo(yAppExeFile()).absolutePath());
    return dir;
}

void ySetAppDir(const QString &dir)
{
    QMutexLocker lock(&overrideLock);
    // A relative folder is fixed against the current directory here, so a later change of
    // directory cannot move it.
    overrideDir = dir.isEmpty() ? QString() : yDirWithSlash(QDir(dir).absolutePath());
}
