#include "Main/app/yAtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemError(const QString &what, const QString &path)
{
    return QStringLiteral("%1 %2: %3").arg(what, QDir::toNativeSeparators(path),
                                           QString::fromLocal8Bit(std::strerror(errno)));
}

bool writeAll(int fd, const QByteArray &content)
{
    const char *data = content.constData();
    qsizetype left = content.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        left -= n;
    }
    return true;
}

} // namespace

bool yWriteFileAtomic(const QString &path, const QByteArray &content, QString *error)
{
    QString target = QFileInfo(path).absoluteFilePath();
    const QFileInfo info(target);
    if (info.isSymLink()) {
        const QString linked = info.symLinkTarget();
        if (!linked.isEmpty())
            target = linked;
    }
    const QString folder = QFileInfo(target).absolutePath();
    QByteArray pattern = QFile::encodeName(folder + QStringLiteral("/.") + QFileInfo(target).fileName()
                                           + QStringLiteral(".XXXXXX"));
    // mkstemp makes the file with mode 0600.
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = systemError(QStringLiteral("Cannot write"), target);
        return false;
    }
    const bool written = writeAll(fd, content) && ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && ::fsync(fd) == 0;
    const int savedErrno = errno;
    ::close(fd);
    if (!written || ::rename(pattern.constData(), QFile::encodeName(target).constData()) != 0) {
        if (written == false)
            errno = savedErrno;
        if (error)
            *error = systemError(QStringLiteral("Cannot write"), target);
        ::unlink(pattern.constData());
        return false;
    }
    // The rename itself survives a crash once the folder is on disk.
    const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}
