/*
 * Writes the bytes to a sibling file, syncs and closes it, then renames it over the target; a step
 * runs only if the one before it succeeded.
 */
#include "core/base/ySafeSave.h"

#include "core/base/TyaFileDescriptor.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

bool ySaveFileSafely(const QString &path, const QByteArray &bytes, QString *error)
{
    const QByteArray target = QFile::encodeName(path);
    const QByteArray temporary = target + ".new";
    auto fail = [&](const char *what) {
        // unlink and building the text may change errno, so it is kept first and put back for the
        // caller.
        const int saved = errno;
        ::unlink(temporary.constData());
        if (error)
            *error = QStringLiteral("%1 %2: %3").arg(QLatin1String(what), path,
                                                      QString::fromLocal8Bit(std::strerror(saved)));
        errno = saved;
        return false;
    };
    TyaFileDescriptor fd(::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!fd)
        return fail("Cannot create");
    if (!fd.WriteAll(bytes.constData(), bytes.size()))
        return fail("Cannot write");
    if (::fdatasync(fd.Get()) != 0)
        return fail("Cannot sync");
    // A write error may surface only at close, so this result counts too.
    if (!fd.Close())
        return fail("Cannot write");
    if (::rename(temporary.constData(), target.constData()) != 0)
        return fail("Cannot replace");
    return true;
}
