#include "core/download/TyaPartFile.h"

#include "core/base/yNoFollowOpen.h"
#include "core/download/yIndexLine.h"
#include "shared/yAtomicFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

bool TyaPartFile::Create(const QString &path, qint64 size)
{
    FCreated.Close();
    // Opened without emptying it: a part file another download holds is
    // left as it is.
    TyaFileDescriptor fd = yOpenNoFollow(path, O_RDWR | O_CREAT, 0644);
    if (fd && !Hold(path)) {
        const int saved = errno;
        fd.Close();
        errno = saved;
        return false;
    }
    bool ok = bool(fd) && ::ftruncate(fd.Get(), 0) == 0;
    if (ok && size > 0) {
        // Preallocated so chunks can land in any order without holes
        // filling up the disk later.
        const int rc = ::posix_fallocate(fd.Get(), 0, off_t(size));
        if (rc != 0) {
            errno = rc;
            ok = rc == EOPNOTSUPP || rc == EINVAL ? ::ftruncate(fd.Get(), off_t(size)) == 0 : false;
        }
    }
    if (!ok) {
        const int saved = errno;
        // Only what this call made (or emptied) goes; a link stays as it is.
        if (fd) {
            QFile::remove(path);
            FHeld.Close();
        }
        errno = saved;
        return false;
    }
    FCreatedPath = path;
    FCreated = std::move(fd);
    return true;
}

bool TyaPartFile::Hold(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat held {};
    struct stat named {};
    if (FHeld && FHeldPath == path && ::fstat(FHeld.Get(), &held) == 0 && ::lstat(native.constData(), &named) == 0
        && held.st_dev == named.st_dev && held.st_ino == named.st_ino)
        return true;
    FHeld.Close();
    TyaFileDescriptor fd = yOpenNoFollow(path, O_RDONLY);
    if (!fd)
        return false;
    // Per open file: another descriptor on the same file, in this process
    // too, is refused.
    int rc;
    do {
        rc = ::flock(fd.Get(), LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    // A file system without locks (some network and user-space ones)
    // holds nothing: the part file is used as before there.
    if (rc != 0 && errno == EWOULDBLOCK)
        return false;
    FHeldPath = path;
    FHeld = std::move(fd);
    return true;
}

bool TyaPartFile::Open(const QString &partPath, const QString &indexPath)
{
    TyaFileDescriptor created = std::move(FCreated);
    const bool fresh = created && FCreatedPath == partPath;
    FPart.Close();
    FIndex.Close();
    FPartPath = partPath;
    FIndexPath = indexPath;
    FPart = fresh ? std::move(created) : yOpenNoFollow(partPath, O_RDWR);
    if (FPart && !Hold(partPath)) {
        const int saved = errno;
        FPart.Close();
        errno = saved;
    }
    return bool(FPart);
}

TyaFileDescriptor TyaPartFile::DuplicatePart() const
{
    return FPart.Duplicate();
}

TyaFileDescriptor TyaPartFile::TakePart()
{
    TyaFileDescriptor part = std::move(FPart);
    FIndex.Close();
    FCreated.Close();
    return part;
}

void TyaPartFile::Close()
{
    FPart.Close();
    FIndex.Close();
    FCreated.Close();
    FHeld.Close();
}

bool TyaPartFile::RewriteIndex(const TyaDownloadFileIndexList &ranges)
{
    FIndex.Close();
    if (ranges.Count() == 0) {
        // Nothing stored yet: an empty index, no old one worth a sync (a
        // new download costs no disk flush before its first byte).
        FIndex = yOpenNoFollow(FIndexPath, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
        return bool(FIndex);
    }
    QByteArray text;
    for (int i = 0; i < ranges.Count(); ++i)
        text += TyaDownloadFileIndexList::LineOf(ranges.Item(i)).toLatin1() + "\r\n";
    // Replaced, never written through a link planted in its place.
    if (yIsSymbolicLink(FIndexPath)) {
        errno = ELOOP;
        return false;
    }
    if (!yWriteFileAtomic(FIndexPath, text))
        return false;
    FIndex = yOpenNoFollow(FIndexPath, O_WRONLY | O_APPEND);
    return bool(FIndex);
}

bool TyaPartFile::AppendIndexLine(qint64 start, qint64 end) const
{
    if (!FIndex)
        return false;
    const QByteArray line = yIndexLineText(start, end) + "\r\n";
    return FIndex.WriteAll(line.constData(), line.size());
}

bool TyaPartFile::Vanished() const
{
    struct stat byFd {};
    struct stat byName {};
    // A deleted file stays usable through its open descriptor; a link count of 0 is what shows
    // that its name is gone.
    if (!FPart || ::fstat(FPart.Get(), &byFd) != 0 || byFd.st_nlink == 0)
        return true;
    if (::stat(QFile::encodeName(FPartPath).constData(), &byName) != 0)
        return true;
    // Device and inode together identify a file, so another file put under the same name is
    // noticed.
    return byFd.st_dev != byName.st_dev || byFd.st_ino != byName.st_ino;
}
