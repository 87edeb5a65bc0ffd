/*
 * Replaces a file as a whole: the content goes to a temporary file in the same folder, is synced,
 * and is then renamed over the target, so a reader finds either the old content or the new. When a
 * step fails the temporary is removed and the target stays as it was. A crash can leave a
 * temporary behind, and yRemoveAtomicLeftovers finds those by name, so the pattern in
 * isTemporaryOf has to match the names createTemporary makes.
 */
#include "shared/yAtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Takes the code as an argument because errno may change before the message is built.
QString systemError(const char *what, const QString &path, int code)
{
    return QStringLiteral("%1 %2: %3").arg(QLatin1String(what), QDir::toNativeSeparators(path),
                                           QString::fromLocal8Bit(std::strerror(code)));
}

// A write may take only part of the data, so the loop goes on from where it stopped. An
// interrupted call is repeated, not treated as a failure.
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
    // Beside the target because rename works only within one file system. For settings.ini a name
    // looks like .settings.ini.0012ab9f.new.
    const QString prefix = QFileInfo(target).absolutePath() + QStringLiteral("/.") + QFileInfo(target).fileName();
    const mode_t mode = access == TyaFileAccess::OwnerOnly ? 0600 : 0666;
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = QFile::encodeName(prefix + QStringLiteral(".%1.new").arg(QRandomGenerator::global()->generate(), 8, 16,
                                                                         QLatin1Char('0')));
        // O_EXCL makes the call fail if the name exists, and only that failure leads to another
        // random name. Other errors, such as a missing folder, are returned at once.
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

bool isTemporaryOf(QStringView entry, const QString &prefix)
{
    if (!entry.startsWith(prefix))
        return false;
    QStringView rest = entry.mid(prefix.size());
    auto all = [](QStringView text, auto accept) { return std::all_of(text.begin(), text.end(), accept); };
    // Eight hex digits and the four characters of ".new" make 12. Six ASCII letters or digits are
    // accepted as well.
    if (rest.size() == 12 && rest.endsWith(u".new"))
        return all(rest.first(8), [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'); });
    return rest.size() == 6 && all(rest, [](QChar c) { return c.isLetterOrNumber() && c.unicode() < 128; });
}

} // namespace

// Must not run while the same file is being saved: that save's temporary matches too, and its
// rename would then fail.
void yRemoveAtomicLeftovers(const QString &path)
{
    QFileInfo info(QFileInfo(path).absoluteFilePath());
    // Beside the file a link names, where its saves make them.
    if (info.isSymLink() && !info.symLinkTarget().isEmpty())
        info = QFileInfo(info.symLinkTarget());
    const QString prefix = QStringLiteral(".") + info.fileName() + QStringLiteral(".");
    const QDir dir(info.absolutePath());
    // The names begin with a dot, so they are listed only with QDir::Hidden. The wildcard is a
    // first pick: .settings.ini.bak passes it but is kept by isTemporaryOf.
    for (const QString &entry : dir.entryList({prefix + u'*'}, QDir::Files | QDir::Hidden | QDir::System)) {
        if (isTemporaryOf(entry, prefix))
            ::unlink(QFile::encodeName(dir.filePath(entry)).constData());
    }
}

bool yWriteFileAtomic(const QString &path, const QByteArray &content, QString *error, TyaFileAccess access)
{
    QString target = QFileInfo(path).absoluteFilePath();
    const QFileInfo info(target);
    // Renaming onto a link would replace the link itself, so the file it names becomes the target.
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
    // An existing file keeps its permissions, for example 0640, while owner-only access forces
    // 0600 over whatever was there. A new file with normal access keeps what the umask left: 0666
    // under 022 gives 0644.
    if (!setMode && ::stat(QFile::encodeName(target).constData(), &old) == 0) {
        mode = old.st_mode & 07777;
        setMode = true;
    }
    const char *failed = nullptr;
    int code = 0;
    // Saves errno at once, before close or unlink can overwrite it.
    auto fail = [&](const char *what) {
        failed = what;
        code = errno;
    };
    if (!writeAll(fd, content) || (setMode && ::fchmod(fd, mode) != 0))
        fail("Cannot write");
    else if (::fsync(fd) != 0)
        fail("Cannot sync");
    // The descriptor is closed in every case, but a close error counts only if nothing failed
    // earlier, so the first cause is reported.
    if (::close(fd) != 0 && !failed)
        fail("Cannot write");
    if (!failed && ::rename(temporary.constData(), QFile::encodeName(target).constData()) != 0)
        fail("Cannot replace");
    if (failed) {
        ::unlink(temporary.constData());
        if (error)
            *error = systemError(failed, target, code);
        // Put back after the clean-up so that the caller can still read the cause.
        errno = code;
        return false;
    }
    // The rename itself survives a crash once the folder is on disk.
    const int dir = ::open(QFile::encodeName(QFileInfo(target).absolutePath()).constData(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Failing to open or sync the folder does not change the answer, as the new content is already
    // in place.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}
