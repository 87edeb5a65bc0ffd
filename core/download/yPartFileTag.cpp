#include "core/download/yPartFileTag.h"

#include "core/base/TyaFileDescriptor.h"
#include "core/net/yHttpHeaders.h"
#include "shared/yAtomicFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr qint64 kMaxTagFile = 4096;  // a tag file is one short line

QByteArray tagFileText(const QString &etag)
{
    return "ETag: " + etag.toLatin1() + "\r\n";
}

} // namespace

QString yLoadPartFileTag(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray text = file.read(kMaxTagFile);
    const QStringList lines = QString::fromLatin1(text).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    return yHeaderValue(lines, QStringLiteral("ETag")).trimmed();
}

bool ySavePartFileTag(const QString &path, const QString &etag)
{
    const QByteArray native = QFile::encodeName(path);
    if (etag.isEmpty())
        return ::unlink(native.constData()) == 0 || errno == ENOENT;
    const QByteArray text = tagFileText(etag);
    if (!QFile::exists(path)) {
        TyaFileDescriptor fd(::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
        if (!fd)
            return false;
        if (fd.WriteAll(text.constData(), text.size()) && fd.Close())
            return true;
        const int saved = errno;
        ::unlink(native.constData());
        errno = saved;
        return false;
    }
    if (yLoadPartFileTag(path) == etag.trimmed())
        return true;
    return yWriteFileAtomic(path, text);
}
