#include "core/base/ySafeSave.h"

#include "core/base/TyaFileDescriptor.h"
#include "core/base/yNoFollowOpen.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool ySaveFileSafely(const QString &path, const QByteArray &bytes, QString *error)
{
    const QByteArray target = QFile::encodeName(path);
    const QByteArray temporary = target + ".new";
    const QString temporaryName = path + QStringLiteral(".new");
    bool ours = false;  // the temporary file is this call's to remove
    auto fail = [&](const char *what) {
        const int saved = errno;
        if (ours)
            ::unlink(temporary.constData());
        if (error) {
            // A link in the temporary file's place is named as such.
            const bool link = !ours && saved == ELOOP && yIsSymbolicLink(temporaryName);
            *error = QStringLiteral("%1 %2: %3").arg(QLatin1String(what), link ? temporaryName : path,
                                                      yOpenErrorReason(link ? temporaryName : path, saved));
        }
        errno = saved;
        return false;
    };
    // A leftover of a killed save is removed; a symbolic link in its place
    // is refused (the new file is made afresh, never written through one).
    struct stat st {};
    if (::lstat(temporary.constData(), &st) == 0 && !S_ISLNK(st.st_mode))
        ::unlink(temporary.constData());
    TyaFileDescriptor fd = yOpenNoFollow(temporaryName, O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (!fd)
        return fail("Cannot create");
    ours = true;
    if (!fd.WriteAll(bytes.constData(), bytes.size()))
        return fail("Cannot write");
    if (::fdatasync(fd.Get()) != 0)
        return fail("Cannot sync");
    if (!fd.Close())
        return fail("Cannot write");
    // The rename replaces the name itself: a link there is replaced, not
    // followed.
    if (::rename(temporary.constData(), target.constData()) != 0)
        return fail("Cannot replace");
    return true;
}
