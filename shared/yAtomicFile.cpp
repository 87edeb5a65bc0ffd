#include "shared/yAtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemError(const char *what, const QString &path, int code)
{
    return QStringLiteral("%1 %2: %3").arg(QLatin1String(what), QDir::toNativeSeparators(path),
                                           QString::fromLocal8Bit(std::strerror(code)));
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

// A new file beside target that nobody else has opened. Created with mode
// 0666 (0600 for owner-only) so that the umask applies as for any new file.
int createTemporary(const QString &target, TyaFileAccess access, QByteArray &name)
{
    const QString prefix = QFileInfo(target).absolutePath() + QStringLiteral("/.") + QFileInfo(target).fileName();
    const mode_t mode = access == TyaFileAccess::OwnerOnly ? 0600 : 0666;
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = QFile::encodeName(prefix + QStringLiteral(".%1.new").arg(QRandomGenerator::global()->generate(), 8, 16,
                                                                         QLatin1Char('0')));
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

} // namespace

bool yWriteFileAtomic(const QString &path, const QByteArray &content, QString *error, TyaFileAccess access)
{
    QString target = QFileInfo(path).absoluteFilePath();
    const QFileInfo info(target);
    if (info.isSymLink()) {
        const QString linked = info.symLinkTarget();
        if (!linked.isEmpty())
            target = linked;
    }
    QByteArray temporary;
    const int fd = createTemporary(target, access, temporary);
    if (fd < 0) {
        if (error)
            *error = systemError("Cannot create", target, errno);
        return false;
    }
    struct stat old {};
    mode_t mode = 0600;
    bool setMode = access == TyaFileAccess::OwnerOnly;
    if (!setMode && ::stat(QFile::encodeName(target).constData(), &old) == 0) {
        mode = old.st_mode & 07777;
        setMode = true;
    }
    const char *failed = nullptr;
    int code = 0;
    auto fail = [&](const char *what) {
        failed = what;
        code = errno;
    };
    if (!writeAll(fd, content) || (setMode && ::fchmod(fd, mode) != 0))
        fail("Cannot write");
    else if (::fsync(fd) != 0)
        fail("Cannot sync");
    if (::close(fd) != 0 && !failed)
        fail("Cannot write");
    if (!failed && ::rename(temporary.constData(), QFile::encodeName(target).constData()) != 0)
        fail("Cannot replace");
    if (failed) {
        ::unlink(temporary.constData());
        if (error)
            *error = systemError(failed, target, code);
        errno = code;
        return false;
    }
    // The rename itself survives a crash once the folder is on disk.
    const int dir = ::open(QFile::encodeName(QFileInfo(target).absolutePath()).constData(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}
