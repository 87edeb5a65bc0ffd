/*
 * Guards a project with an flock on a ".lock" file beside it, which also carries the holder's
 * process id and program name as text. Lock opens and locks that file, makes sure the path still
 * leads to it, writes the holder, and then lets Unlock drop the lock held before. When it is
 * refused, holderOf reads the text back for the message. FFd, FLockFile and FFile are set and
 * cleared together, except that a project used unlocked has FFile alone.
 */
#include "Main/app/TyaProjectLock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// "process 1234 (trawlex-run)" from what the holder wrote into the file.
QString holderOf(int fd)
{
    char buffer[256] = {};
    const ssize_t n = ::pread(fd, buffer, sizeof buffer - 1, 0);
    const QString text = n > 0 ? QString::fromUtf8(buffer, int(n)).trimmed() : QString();
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    bool ok = false;
    const qint64 pid = parts.value(0).toLongLong(&ok);
    // A holder that has locked the file but not yet written to it leaves it empty; parts.value(0)
    // is then a null string, which is no number.
    if (!ok || pid <= 0)
        return QStringLiteral("another process");
    QString name = parts.mid(1).join(QLatin1Char(' '));
    if (name.isEmpty()) {
        QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
        if (comm.open(QIODevice::ReadOnly))
            name = QString::fromUtf8(comm.readAll()).trimmed();
    }
    return name.isEmpty() ? QStringLiteral("process %1").arg(pid) : QStringLiteral("process %1 (%2)").arg(pid).arg(name);
}

// Device and inode together identify a file. When the name is gone, stat fails, and that counts as
// not the same file.
bool sameFile(int fd, const QByteArray &path)
{
    struct stat open {}, named {};
    return ::fstat(fd, &open) == 0 && ::stat(path.constData(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

} // namespace

TyaProjectLock::~TyaProjectLock()
{
    Unlock();
}

QString TyaProjectLock::LockFileOf(const QString &projectFile)
{
    return QFileInfo(projectFile).absoluteFilePath() + QStringLiteral(".lock");
}

bool TyaProjectLock::Lock(const QString &projectFile, QString *error)
{
    const QString lockFile = LockFileOf(projectFile);
    // FFd is tested as well, so a project used unlocked tries for the lock again.
    if (FFd >= 0 && lockFile == FLockFile)
        return true;
    const QByteArray path = QFile::encodeName(lockFile);
    for (int attempt = 0; attempt < 5; ++attempt) {
        // An flock belongs to the open file, so a child process that inherited the descriptor
        // would keep the lock alive: hence O_CLOEXEC.
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
        if (fd < 0) {
            // Used unlocked; saving will say what is wrong with the folder.
            Unlock();
            FFile = QFileInfo(projectFile).absoluteFilePath();
            return true;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (error)
                *error = QStringLiteral("The project %1 is in use by %2.")
                             .arg(QDir::toNativeSeparators(QFileInfo(projectFile).absoluteFilePath()), holderOf(fd));
            ::close(fd);
            return false;
        }
        // The holder before may have removed the file between our open and
        // our lock: the lock must be on the file that bears the name.
        if (!sameFile(fd, path)) {
            ::close(fd);
            continue;
        }
        const QByteArray holder = QByteArray::number(qint64(::getpid())) + ' ' +
                                  QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8() + '\n';
        // Emptied first, as pwrite changes only the bytes it covers and the end of a longer
        // earlier text would stay.
        if (::ftruncate(fd, 0) == 0)
            (void)!::pwrite(fd, holder.constData(), size_t(holder.size()), 0);
        // Unlock clears all three fields, so it must run before they are set.
        Unlock();
        FFd = fd;
        FLockFile = lockFile;
        FFile = QFileInfo(projectFile).absoluteFilePath();
        return true;
    }
    if (error)
        *error = QStringLiteral("The project %1 could not be locked.").arg(QDir::toNativeSeparators(projectFile));
    return false;
}

void TyaProjectLock::Unlock()
{
    if (FFd >= 0) {
        // Removed while still held, so no one takes a lock on a file that
        // is about to go.
        ::unlink(QFile::encodeName(FLockFile).constData());
        ::close(FFd);
    }
    FFd = -1;
    FFile.clear();
    FLockFile.clear();
}
