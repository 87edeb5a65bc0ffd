#include "core/base/yNoFollowOpen.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

TyaFileDescriptor yOpenNoFollow(const QString &path, int flags, mode_t mode)
{
    const QByteArray native = QFile::encodeName(path);
    int fd;
    do {
        fd = ::open(native.constData(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    // An exclusive create meets a link as a file that exists: told apart
    // here, so every caller sees a link the same way.
    if (fd < 0 && errno == EEXIST && (flags & O_EXCL) && yIsSymbolicLink(path))
        errno = ELOOP;
    return TyaFileDescriptor(fd);
}

bool yIsSymbolicLink(const QString &path)
{
    struct stat st {};
    const int saved = errno;
    const bool link = ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
    errno = saved;
    return link;
}

QString yOpenErrorReason(const QString &path, int error)
{
    // ELOOP also means too many links on the way to a folder; only a link
    // in the file's own place is called one.
    if (error == ELOOP && yIsSymbolicLink(path))
        return QStringLiteral("it is a symbolic link (not followed)");
    return QString::fromLocal8Bit(std::strerror(error));
}
