#include "upgrade/yCheckUtils.h"

#include "shared/yAppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace upmend {

namespace {

QString gUpdateUrl;
QString gRestartProgram;

} // namespace

void yReadCommandLine(const QStringList &arguments)
{
    // Index 0 is the program itself, so the address needs at least two entries and the restart
    // program three.
    gUpdateUrl = arguments.size() > 1 ? arguments.at(1).trimmed() : QString();
    gRestartProgram = arguments.size() > 2 ? arguments.at(2) : QString();
}

QString yUpdateUrl()
{
    return gUpdateUrl;
}

QString yRestartProgram()
{
    return gRestartProgram;
}

void ySetCommandLineValues(const QString &updateUrl, const QString &restartProgram)
{
    gUpdateUrl = updateUrl.trimmed();
    gRestartProgram = restartProgram;
}

QString yPackageFileName(const QString &updateUrl)
{
    // "a/b:c.zip" gives "c.zip". With neither sign both searches return -1 and the whole text is
    // kept; a trailing "/" gives an empty name.
    const qsizetype cut = std::max(updateUrl.lastIndexOf(QLatin1Char('/')), updateUrl.lastIndexOf(QLatin1Char(':')));
    return updateUrl.mid(cut + 1);
}

QString yChecksumUrl(const QString &updateUrl)
{
    return updateUrl + QStringLiteral(".sha256");
}

QString yMainProgramFile()
{
    return gRestartProgram.trimmed().isEmpty() ? yProgramFile(QStringLiteral("trawlex")) : gRestartProgram;
}

bool yIsProgramRunning(const QString &path)
{
    // Links are resolved because /proc reports the real executable path. A missing file gives an
    // empty path and counts as not running.
    const QString wanted = QFileInfo(path).canonicalFilePath();
    if (wanted.isEmpty())
        return false;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    const qint64 self = QCoreApplication::applicationPid();
    for (const QString &pid : pids) {
        bool numeric = false;
        const qint64 id = pid.toLongLong(&numeric);
        if (!numeric || id == self)
            continue;
        // Processes of other users cannot be read and do not count.
        QString exe = QFile::symLinkTarget(QStringLiteral("/proc/") + pid + QStringLiteral("/exe"));
        // A program whose file was replaced while it runs still counts.
        if (exe.endsWith(QLatin1String(" (deleted)")))
            exe.chop(10);
        if (exe == wanted)
            return true;
    }
    return false;
}

} // namespace upmend
