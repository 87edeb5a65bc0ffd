/*
 * Turns a part file's validator into header-like lines and back, and keeps them in a small file.
 * Loading hands the bytes it reads to the parser; saving builds the text first, and that text
 * decides whether the file is removed, created, left alone or replaced. The functions for the ETag
 * alone go through the same load and save.
 */
#include "core/download/yPartFileTag.h"

#include "core/base/TyaFileDescriptor.h"
#include "core/base/yNoFollowOpen.h"
#include "core/base/yOleDate.h"
#include "core/net/yHttpHeaders.h"
#include "shared/yAtomicFile.h"

#include <QFile>
#include <QLocale>
#include <QStringList>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 kMaxTagFile = 4096;  // a few short lines

QString httpDate(double ole)
{
    // The C locale gives English day and month names whatever the user's language; GMT is literal
    // text here, so the time must be UTC first.
    return QLocale::c().toString(yOleToDateTime(ole).toUTC(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
}

} // namespace

QByteArray yPartFileValidatorText(const TyaPartFileValidator &v)
{
    QByteArray text;
    // Header values are one line each: a line break would start another.
    auto line = [&](const char *name, const QString &value) {
        if (!value.isEmpty() && !value.contains(u'\r') && !value.contains(u'\n'))
            text += QByteArray(name) + ": " + value.toUtf8() + "\r\n";
    };
    line("ETag", v.ETag);
    if (v.LastModified != 0)
        line("Last-Modified", httpDate(v.LastModified));
    if (v.Size >= 0)
        line("Content-Length", QString::number(v.Size));
    line("Url", v.Url);
    return text;
}

TyaPartFileValidator yLoadPartFileValidator(const QString &path)
{
    TyaFileDescriptor fd = yOpenNoFollow(path, O_RDONLY);
    if (!fd)
        return TyaPartFileValidator();
    QByteArray text(kMaxTagFile, Qt::Uninitialized);
    const ssize_t n = ::read(fd.Get(), text.data(), size_t(text.size()));
    if (n <= 0)
        return TyaPartFileValidator();
    text.truncate(n);
    return yParsePartFileValidator(text);
}

TyaPartFileValidator yParsePartFileValidator(const QByteArray &text)
{
    TyaPartFileValidator v;
    const QStringList lines = QString::fromUtf8(text).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    v.ETag = yHeaderValue(lines, QStringLiteral("ETag")).trimmed();
    v.LastModified = yHttpDateToOle(yHeaderValue(lines, QStringLiteral("Last-Modified")).trimmed());
    bool ok = false;
    const qint64 size = yHeaderValue(lines, QStringLiteral("Content-Length")).trimmed().toLongLong(&ok);
    // "abc" clears ok and "-5" fails the range test; both give -1, no size.
    v.Size = ok && size >= 0 ? size : -1;
    v.Url = yHeaderValue(lines, QStringLiteral("Url")).trimmed();
    return v;
}

bool ySavePartFileValidator(const QString &path, const TyaPartFileValidator &validator)
{
    const QByteArray native = QFile::encodeName(path);
    const QByteArray text = yPartFileValidatorText(validator);
    // A validator whose only value holds a line break also gives no text and ends here; a file
    // already gone counts as removed.
    if (text.isEmpty())
        return ::unlink(native.constData()) == 0 || errno == ENOENT;
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0) {
        // O_EXCL makes the open fail if something took the name since lstat.
        TyaFileDescriptor fd = yOpenNoFollow(path, O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (!fd)
            return false;
        if (fd.WriteAll(text.constData(), text.size()) && fd.Close())
            return true;
        // unlink may change errno, so the error of the failed write or close is kept for the
        // caller.
        const int saved = errno;
        ::unlink(native.constData());
        errno = saved;
        return false;
    }
    if (S_ISLNK(st.st_mode)) {
        errno = ELOOP;
        return false;
    }
    QFile old(path);
    if (old.open(QIODevice::ReadOnly) && old.read(kMaxTagFile + 1) == text)
        return true;
    return yWriteFileAtomic(path, text);
}

QString yLoadPartFileTag(const QString &path)
{
    return yLoadPartFileValidator(path).ETag;
}

bool ySavePartFileTag(const QString &path, const QString &etag)
{
    TyaPartFileValidator v;
    // The other fields stay at none, so a stored date, size or address is dropped.
    v.ETag = etag.trimmed();
    return ySavePartFileValidator(path, v);
}
