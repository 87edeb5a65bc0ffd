#include "core/download/TyaPartFile.h"

#include "shared/yAtomicFile.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>

bool TyaPartFile::Create(const QString &path, qint64 size)
{
    FCreated.Close();
    const QByteArray native = QFile::encodeName(path);
    TyaFileDescriptor fd(::open(native.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    bool ok = bool(fd);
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
        if (fd || QFile::exists(path))
            QFile::remove(path);
        errno = saved;
        return false;
    }
    FCreatedPath = path;
    FCreated = std::move(fd);
    return true;
}

bool TyaPartFile::Open(const QString &partPath, const QString &indexPath)
{
    TyaFileDescriptor created = std::move(FCreated);
    const bool fresh = created && FCreatedPath == partPath;
    Close();
    FPartPath = partPath;
    FIndexPath = indexPath;
    FPart = fresh ? std::move(created)
                  : TyaFileDescriptor(::open(QFile::encodeName(partPath).constData(), O_RDWR | O_CLOEXEC));
    return bool(FPart);
}

TyaFileDescriptor TyaPartFile::DuplicatePart() const
{
    return FPart.Duplicate();
}

TyaFileDescriptor TyaPartFile::TakePart()
{
    TyaFileDescriptor part = std::move(FPart);
    Close();
    return part;
}

void TyaPartFile::Close()
{
    FPart.Close();
    FIndex.Close();
    FCreated.Close();
}

bool TyaPartFile::RewriteIndex(const TyaDownloadFileIndexList &ranges)
{
    FIndex.Close();
    const QByteArray path = QFile::encodeName(FIndexPath);
    if (ranges.Count() == 0) {
        // Nothing stored yet: an empty index, no old one worth a sync (a
        // new download costs no disk flush before its first byte).
        FIndex = TyaFileDescriptor(::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644));
        return bool(FIndex);
    }
    QByteArray text;
    for (int i = 0; i < ranges.Count(); ++i)
        text += TyaDownloadFileIndexList::LineOf(ranges.Item(i)).toLatin1() + "\r\n";
    if (!yWriteFileAtomic(FIndexPath, text))
        return false;
    FIndex = TyaFileDescriptor(::open(path.constData(), O_WRONLY | O_APPEND | O_CLOEXEC));
    return bool(FIndex);
}

bool TyaPartFile::AppendIndexLine(qint64 start, qint64 end) const
{
    if (!FIndex)
        return false;
    const QByteArray line = QByteArray::number(start) + ';' + QByteArray::number(end) + "\r\n";
    return FIndex.WriteAll(line.constData(), line.size());
}

bool TyaPartFile::Vanished() const
{
    struct stat byFd {};
    struct stat byName {};
    if (!FPart || ::fstat(FPart.Get(), &byFd) != 0 || byFd.st_nlink == 0)
        return true;
    if (::stat(QFile::encodeName(FPartPath).constData(), &byName) != 0)
        return true;
    return byFd.st_dev != byName.st_dev || byFd.st_ino != byName.st_ino;
}
