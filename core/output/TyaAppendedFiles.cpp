/*
 * Appends lines to text files, following the byte-order mark a file has, and remembers files it
 * wrote so that the next append need not read them. Append compares a file's present state with
 * the remembered one: on a match it writes at once, through a kept descriptor if there is one,
 * otherwise it checks the encoding and the last character first. Forget and Remember change the
 * shared table without locking, so FMutex must be held around them. Known folders have their own
 * mutex. When a sink is set, it takes the lines instead.
 */
#include "core/output/TyaAppendedFiles.h"

#include "shared/yTextCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Descriptors kept at most; more files than that are opened per append.
constexpr int kMaxKeptFiles = 32;

// Known: TyaAppendedFiles::KnownUtf8File (private there).
template <typename Known>
bool sameFile(const struct stat &st, const Known &known)
{
    // Device and inode tell whether another file has taken the name; size and modification time
    // tell whether someone else wrote to it.
    return st.st_dev == known.device && st.st_ino == known.inode && st.st_size == known.size &&
           st.st_mtim.tv_sec == known.modified.tv_sec && st.st_mtim.tv_nsec == known.modified.tv_nsec;
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

QByteArray encodeWithoutMark(const QString &text, TyaTextEncoding encoding)
{
    switch (encoding) {
    case TyaTextEncoding::Utf16LE:
        return QStringEncoder(QStringEncoder::Utf16LE).encode(text);
    case TyaTextEncoding::Utf16BE:
        return QStringEncoder(QStringEncoder::Utf16BE).encode(text);
    default:
        return text.toUtf8();
    }
}

bool endsWithLineBreak(QFile &file, qint64 size, TyaTextEncoding encoding)
{
    const bool utf16 = encoding == TyaTextEncoding::Utf16LE || encoding == TyaTextEncoding::Utf16BE;
    const int unit = utf16 ? 2 : 1;
    // The caller makes sure that there is text behind the mark. If the end cannot be read, the
    // answer is true and no extra line break gets written.
    if (!file.seek(size - unit))
        return true;
    const QByteArray last = file.read(unit);
    if (last.size() != unit)
        return true;
    // In UTF-16LE the low byte comes first, so a line feed is 0A 00; in UTF-16BE it is 00 0A. The
    // high byte must be zero, or U+010A (0A 01) would pass for a line feed.
    const char c = encoding == TyaTextEncoding::Utf16LE ? last[0] : last[unit - 1];
    const bool highByteZero = !utf16 || last[encoding == TyaTextEncoding::Utf16LE ? 1 : 0] == 0;
    return highByteZero && (c == '\n' || c == '\r');
}

QString linesText(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines) {
        text += line;
        text += QLatin1String("\r\n");
    }
    return text;
}

} // namespace

void TyaAppendedFiles::Forget(const QString &fileName)
{
    const auto it = FKnown.find(fileName);
    if (it == FKnown.end())
        return;
    // Only entries holding a descriptor were counted, so only they lower the count.
    if (it->second.fd)
        --FKeptFiles;
    FKnown.erase(it);
}

void TyaAppendedFiles::Remember(const QString &fileName)
{
    // The old entry goes first, so its descriptor is not counted twice and nothing stale stays
    // behind if the file cannot be examined.
    Forget(fileName);
    const QByteArray path = QFile::encodeName(fileName);
    KnownUtf8File known;
    struct stat st {};
    if (FKeptFiles < kMaxKeptFiles) {
        // O_APPEND puts each write at the current end of the file, even if it has grown since;
        // O_CLOEXEC keeps the descriptor out of programs started later.
        known.fd = TyaFileDescriptor(::open(path.constData(), O_WRONLY | O_APPEND | O_CLOEXEC));
        if (known.fd && (::fstat(known.fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)))
            known.fd.Close();
    }
    if (known.fd)
        ++FKeptFiles;
    else if (::stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return;
    known.device = st.st_dev;
    known.inode = st.st_ino;
    known.size = st.st_size;
    known.modified = st.st_mtim;
    FKnown.insert_or_assign(fileName, std::move(known));
}

bool TyaAppendedFiles::MakeFolderOf(const QString &fileName, QString *error)
{
    const QString folder = QFileInfo(fileName).absolutePath();
    QMutexLocker lock(&FFoldersMutex);
    if (FFolders.contains(folder))
        return true;
    if (!QDir().mkpath(folder)) {
        setError(error, QStringLiteral("Cannot create the folder ") + folder);
        return false;
    }
    // Emptying the set bounds its memory and costs no more than calling mkpath again for folders
    // that exist.
    if (FFolders.size() > 1024)
        FFolders.clear();
    FFolders.insert(folder);
    return true;
}

void TyaAppendedFiles::Release()
{
    QMutexLocker lock(&FMutex);
    // The count must be reset together with the table, or later files would find the places for
    // descriptors taken.
    FKeptFiles = 0;
    FKnown.clear();
}

QHash<QString, qint64> TyaAppendedFiles::LineCounts() const
{
    QMutexLocker lock(&FMutex);
    return FAppended;
}

bool TyaAppendedFiles::Append(const QString &fileName, const QStringList &lines, QString *error, const QString &header)
{
    if (lines.isEmpty())
        return true;
    // The sink runs before the lock is taken, and lines handed to it do not enter the counts of
    // LineCounts.
    if (FSink) {
        if (FSink(fileName, lines, header))
            return true;
        if (error)
            *error = QStringLiteral("Cannot hand the lines of %1 to the job").arg(fileName);
        return false;
    }
    QMutexLocker lock(&FMutex);
    bool startsFile = true;

    TyaTextEncoding encoding = TyaTextEncoding::Utf8;
    bool needsBreak = false;
    const QByteArray path = QFile::encodeName(fileName);
    struct stat st {};
    const bool exists = ::stat(path.constData(), &st) == 0;
    const auto known = FKnown.find(fileName);
    // An empty file takes the other branch even when remembered, so that it still gets the header.
    if (exists && known != FKnown.end() && known->second.size > 0 && sameFile(st, known->second)) {
        // This run appended last: UTF-8 without a mark, ending with a
        // line break; nothing to read.
        if (known->second.fd) {
            const int fd = known->second.fd.Get();
            const QByteArray bytes = linesText(lines).toUtf8();
            if (!known->second.fd.WriteAll(bytes.constData(), bytes.size())) {
                // errno is saved before other calls can change it. The entry is dropped because a
                // partial write may have left the file without a final line break.
                const int failure = errno;
                Forget(fileName);
                setError(error, QStringLiteral("Cannot write ") + fileName + QStringLiteral(": ")
                                    + QString::fromLocal8Bit(::strerror(failure)));
                return false;
            }
            struct stat after {};
            // The new size and time are stored because the next append would otherwise take this
            // write for a foreign change.
            if (::fstat(fd, &after) == 0) {
                known->second.size = after.st_size;
                known->second.modified = after.st_mtim;
            } else {
                Forget(fileName);
            }
            FAppended[fileName] += lines.size();
            return true;
        }
        // The defaults set above stay valid for a remembered file: UTF-8 and no missing line
        // break.
        startsFile = false;
    } else if (exists) {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly)) {
            setError(error, QStringLiteral("Cannot read ") + fileName + QStringLiteral(": ") + file.errorString());
            return false;
        }
        const qint64 size = file.size();
        // Three bytes are enough for the longest of the marks tested here.
        const QByteArray head = file.read(3);
        qint64 markSize = 0;
        if (head.startsWith("\xEF\xBB\xBF")) {
            encoding = TyaTextEncoding::Utf8Bom;
            markSize = 3;
        } else if (head.startsWith("\xFF\xFE")) {
            encoding = TyaTextEncoding::Utf16LE;
            markSize = 2;
        } else if (head.startsWith("\xFE\xFF")) {
            encoding = TyaTextEncoding::Utf16BE;
            markSize = 2;
        } else if (known == FKnown.end() || known->second.size != size || !sameFile(st, known->second)) {
            // An unmarked file that is new to the table or has changed is checked as a whole, from
            // the start, as reading the head moved the position.
            file.seek(0);
            const QByteArray bytes = file.readAll();
            if (!yIsValidUtf8(bytes)) {
                // Written in the legacy code page: convert it once, so the
                // file stays in one encoding.
                file.close();
                if (!yWriteTextFile(fileName, yDecodeTextBytes(bytes).text, TyaTextEncoding::Utf8)) {
                    setError(error, QStringLiteral("Cannot write ") + fileName);
                    return false;
                }
                if (!file.open(QIODevice::ReadOnly)) {
                    setError(error, QStringLiteral("Cannot read ") + fileName + QStringLiteral(": ")
                                        + file.errorString());
                    return false;
                }
            }
        }
        // The size is asked again because a conversion may have changed it: a character of one
        // byte can take two or more in UTF-8.
        const qint64 currentSize = file.size();
        needsBreak = currentSize > markSize && !endsWithLineBreak(file, currentSize, encoding);
        // A file holding nothing but its mark, such as 2 bytes of UTF-16LE, still counts as empty
        // and gets the header.
        startsFile = currentSize <= markSize;
    }

    QString text;
    // The break and the header exclude each other: one needs text behind the mark, the other needs
    // none.
    if (needsBreak)
        text += QLatin1String("\r\n");
    if (startsFile && !header.isEmpty())
        text += header + QLatin1String("\r\n");
    text += linesText(lines);
    // No mark is added, since it would land in the middle of a file that already has one. A new
    // file becomes UTF-8 without a mark.
    const QByteArray bytes = encodeWithoutMark(text, encoding);

    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        // The folder went away meanwhile: made again.
        if (exists || !QDir().mkpath(QFileInfo(fileName).absolutePath()) ||
            !file.open(QIODevice::WriteOnly | QIODevice::Append)) {
            setError(error, QStringLiteral("Cannot write ") + fileName + QStringLiteral(": ") + file.errorString());
            return false;
        }
    }
    const qint64 written = file.write(bytes);
    // write() may only fill QFile's buffer, so a full disk can first show up in flush().
    const bool flushed = file.flush();
    file.close();
    if (written != bytes.size() || !flushed) {
        Forget(fileName);
        setError(error, QStringLiteral("Cannot write ") + fileName + QStringLiteral(": ") + file.errorString());
        return false;
    }
    // Only unmarked UTF-8 is remembered, because the short path above writes plain UTF-8 without
    // looking at the file. Remember comes after close(), so it records the final size and time.
    if (encoding == TyaTextEncoding::Utf8)
        Remember(fileName);
    else
        Forget(fileName);
    FAppended[fileName] += lines.size();
    return true;
}
