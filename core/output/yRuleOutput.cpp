/*
 * Decides which file a rule may write to and appends lines to it in the encoding the file already
 * has. A name goes through yResolveRuleOutputFile, which refuses places outside the output and
 * rule folders, then yMakeFolderOf makes the folder and yAppendTextLines writes. The state is
 * shared by the whole process: accepted names, known folders, and the files last appended to, each
 * group under its own mutex, and none of these functions holds two of them at once. The kept
 * answers only save disk work; dropping them costs a new check or a new read.
 */
#include "core/output/yRuleOutput.h"

#include "core/base/yDebugLog.h"
#include "core/rules/yRuleFile.h"
#include "shared/yAppPaths.h"
#include "shared/yTextCodec.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QStringEncoder>

#include <QSet>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The path with the existing part of it resolved through symbolic links,
// so a link cannot carry a file out of an allowed folder.
QString realPath(const QString &path)
{
    QString head = QDir::cleanPath(path);
    QStringList tail;
    while (!QFileInfo::exists(head)) {
        const qsizetype slash = head.lastIndexOf(QLatin1Char('/'));
        // Nothing but the root is left to try, so the path is only cleaned.
        if (slash <= 0)
            return QDir::cleanPath(path);
        tail.prepend(head.mid(slash + 1));
        head.truncate(slash);
    }
    QString real = QFileInfo(head).canonicalFilePath();
    if (real.isEmpty())
        real = head;
    for (const QString &part : std::as_const(tail))
        real += QLatin1Char('/') + part;
    return real;
}

// Both paths have to be resolved already. The slash in the comparison keeps /out2/x.csv from
// counting as inside /out, and the folder itself is not inside either. An empty folder holds
// nothing, which is how a run without a rule file is treated.
bool isInside(const QString &path, const QString &folder)
{
    if (folder.isEmpty())
        return false;
    if (folder == QLatin1String("/"))
        return true;
    return path.startsWith(folder + QLatin1Char('/'));
}

// A folder that exists in another letter case (packages written on Windows).
QString resolveFolderCase(const QString &file)
{
    const QString resolved = yResolvePathIgnoringCase(file);
    // When the whole path comes back unchanged, the folder is looked up by itself, so a file that
    // does not exist yet can still go into a folder written in another letter case.
    if (resolved != file)
        return resolved;
    const QFileInfo info(file);
    return yDirWithSlash(yResolvePathIgnoringCase(info.path())) + info.fileName();
}

// Text files without a byte-order mark that this process knows to be UTF-8
// and to end with a line break: the file as it was after this process's
// last append, and a descriptor kept open on it, so the next append is one
// check of the name and one write.
struct KnownUtf8File {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    timespec modified{};
    int fd = -1; // O_APPEND; -1 when none is kept
};

// Device and inode tell whether the name still leads to the same file, size and time whether
// something else wrote to it. If one of them differs, what is known about the encoding and the
// ending no longer counts.
bool sameFile(const struct stat &st, const KnownUtf8File &known)
{
    return st.st_dev == known.device && st.st_ino == known.inode && st.st_size == known.size &&
           st.st_mtim.tv_sec == known.modified.tv_sec && st.st_mtim.tv_nsec == known.modified.tv_nsec;
}

// Held for the whole of an append to disk, so the lines of two threads do not mix and the recorded
// state matches the file.
QMutex g_appendMutex;
QHash<QString, KnownUtf8File> g_knownUtf8; // guarded by g_appendMutex
// Descriptors kept at most; more files than that are opened per append.
constexpr int kMaxKeptFiles = 32;
// The number of entries in g_knownUtf8 with an open descriptor; it has to change with each one
// opened or closed.
int g_keptFiles = 0;

// The caller holds g_appendMutex. References and iterators to the entry are invalid afterwards.
void forgetKnown(const QString &fileName)
{
    const auto it = g_knownUtf8.find(fileName);
    if (it == g_knownUtf8.end())
        return;
    if (it->fd >= 0) {
        ::close(it->fd);
        --g_keptFiles;
    }
    g_knownUtf8.erase(it);
}

// Records the file as this process left it, keeping a descriptor on it
// when there is room.
void rememberKnown(const QString &fileName)
{
    // Drops the old entry first; overwriting it would leak its descriptor and leave the count too
    // high.
    forgetKnown(fileName);
    const QByteArray path = QFile::encodeName(fileName);
    KnownUtf8File known;
    struct stat st {};
    if (g_keptFiles < kMaxKeptFiles) {
        // O_APPEND puts each write at the current end of the file, even if another process made it
        // longer; O_CLOEXEC keeps the descriptor out of programs started later.
        known.fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
        // The state is read from the descriptor, not the name, so it belongs to the very file that
        // was opened. Pipes and devices are not kept.
        if (known.fd >= 0 && (::fstat(known.fd, &st) != 0 || !S_ISREG(st.st_mode))) {
            ::close(known.fd);
            known.fd = -1;
        }
    }
    // Without a descriptor the file is still recorded, which saves the next append from reading
    // it. If that fails too, no entry is made.
    if (known.fd >= 0)
        ++g_keptFiles;
    else if (::stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return;
    known.device = st.st_dev;
    known.inode = st.st_ino;
    known.size = st.st_size;
    known.modified = st.st_mtim;
    g_knownUtf8.insert(fileName, known);
}

bool writeAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        // write may take only part of the bytes, so the loop goes on with the rest; a call
        // interrupted by a signal is repeated. On failure errno is left for the caller to report.
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        left -= n;
    }
    return true;
}

// Folders this process has made or found for its output files.
QMutex g_foldersMutex;
QSet<QString> g_folders;

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// Leaves out the mark because the text goes at the end of a file that already has one; a mark in
// the middle would be read as a character. UTF-8 with a mark takes the default branch.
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
    // Expects at least one unit in the file. When the end cannot be read, the answer is true, so
    // no extra break is added.
    if (!file.seek(size - unit))
        return true;
    const QByteArray last = file.read(unit);
    if (last.size() != unit)
        return true;
    // A line feed is 0A 00 in little-endian and 00 0A in big-endian UTF-16, so the character's low
    // byte is first or last. The other byte has to be zero: 0A 01 is a letter, not a break.
    const char c = encoding == TyaTextEncoding::Utf16LE ? last[0] : last[unit - 1];
    const bool highByteZero = !utf16 || last[encoding == TyaTextEncoding::Utf16LE ? 1 : 0] == 0;
    return highByteZero && (c == '\n' || c == '\r');
}

} // namespace

namespace {

// Writers resolve the same few names for every page; the checks walk the
// folders (symbolic links, letter case), so an accepted answer is kept while
// its file exists and is no symbolic link.
QMutex g_resolvedMutex;
QHash<QString, QString> g_resolved;
// Accepted names whose file does not exist (yet): kept while the file is
// still missing and its folder is the same folder (no link put in its place).
struct MissingFile {
    QString file;
    dev_t folderDevice = 0;
    ino_t folderInode = 0;
};
QHash<QString, MissingFile> g_resolvedMissing;

// lstat looks at the name itself, so a symbolic link shows up as a link and not as the file it
// leads to.
bool lstatOf(const QString &path, struct stat &st)
{
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

QString folderPart(const QString &file)
{
    const qsizetype slash = file.lastIndexOf(QLatin1Char('/'));
    // A file directly under the root, such as /x.csv, gives "/" rather than an empty text.
    return slash <= 0 ? QStringLiteral("/") : file.left(slash);
}

QString resolvedKey(const QString &name, const QString &outputPath, const QString &ruleSetFile)
{
    // The zero characters keep the parts apart: "a" with "bc" and "ab" with "c" would otherwise
    // share a key.
    return name + QChar(0) + outputPath + QChar(0) + ruleSetFile;
}

QString resolveRuleOutputFileUncached(const QString &nameFromRule, const QString &outputPath,
                                      const QString &ruleSetFile);

} // namespace

// Answers from the kept names where it can, otherwise runs the full check and keeps the result. An
// empty result means the name was refused. With checkOnDisk false, a kept answer is returned
// without a look at the disk, while a name not seen before is still checked in full.
QString yResolveRuleOutputFile(const QString &nameFromRule, const QString &outputPath, const QString &ruleSetFile,
                               bool checkOnDisk)
{
    const QString key = resolvedKey(nameFromRule, outputPath, ruleSetFile);
    {
        QMutexLocker lock(&g_resolvedMutex);
        struct stat st {};
        const auto it = g_resolved.constFind(key);
        if (!checkOnDisk) {
            if (it != g_resolved.constEnd())
                return *it;
            const auto missing = g_resolvedMissing.constFind(key);
            if (missing != g_resolvedMissing.constEnd())
                return missing->file;
        }
        // A link put in place of the file is not a regular file to lstat, so it sends the name
        // through the full check again.
        if (it != g_resolved.constEnd() && lstatOf(*it, st) && S_ISREG(st.st_mode))
            return *it;
        const auto missing = g_resolvedMissing.constFind(key);
        // errno belongs to the lstat just before it, so the order of these conditions matters. A
        // file created since then fails this test and is checked anew.
        if (missing != g_resolvedMissing.constEnd() && !lstatOf(missing->file, st) && errno == ENOENT &&
            lstatOf(folderPart(missing->file), st) && S_ISDIR(st.st_mode) && st.st_dev == missing->folderDevice &&
            st.st_ino == missing->folderInode)
            return missing->file;
    }
    // Runs without the lock, since walking the folders is slow. Two threads may check the same
    // name at once; each then stores its own answer under the same key.
    const QString file = resolveRuleOutputFileUncached(nameFromRule, outputPath, ruleSetFile);
    // Refusals are not kept, so each attempt is checked and logged again.
    if (file.isEmpty())
        return file;
    struct stat st {};
    // Kept only if resolving links changes nothing in the path; a name that passes through a link
    // is checked on each call.
    if (QFileInfo::exists(file) && realPath(file) == file) {
        QMutexLocker lock(&g_resolvedMutex);
        // A simple bound on memory: past 1024 names all are dropped and checked again when next
        // used.
        if (g_resolved.size() > 1024)
            g_resolved.clear();
        g_resolved.insert(key, file);
        g_resolvedMissing.remove(key);
    } else if (!lstatOf(file, st) && errno == ENOENT && realPath(file) == file &&
               lstatOf(folderPart(file), st) && S_ISDIR(st.st_mode)) {
        QMutexLocker lock(&g_resolvedMutex);
        if (g_resolvedMissing.size() > 1024)
            g_resolvedMissing.clear();
        // st was filled last by the lstat of the folder, so these are the folder's device and
        // inode, not the file's.
        g_resolvedMissing.insert(key, MissingFile{file, st.st_dev, st.st_ino});
    }
    return file;
}

namespace {

QString resolveRuleOutputFileUncached(const QString &nameFromRule, const QString &outputPath,
                                      const QString &ruleSetFile)
{
    const QString name = yRulePath(nameFromRule);
    const QString outputFolder = yGetAbsolutePath(outputPath);
    if (name.isEmpty() || outputFolder.isEmpty())
        return QString();
    if (yPathHasDriveLetter(name)) {
        yDebugLog(QStringLiteral("Output file with a drive letter refused: ") + nameFromRule);
        return QString();
    }
    // cleanPath works out ".." before the check: "../x.csv" under /out/run becomes /out/x.csv,
    // which is no longer inside /out/run.
    const QString candidate = QDir::cleanPath(yPathHasDrive(name) ? name : yDirWithSlash(outputFolder) + name);
    const QString file = resolveFolderCase(candidate);

    const QString real = realPath(file);
    const QString ruleFolder = ruleSetFile.isEmpty()
                                   ? QString()
                                   : realPath(QFileInfo(yResolveRulePath(ruleSetFile)).absolutePath());
    // The resolved path decides, but the unresolved one is returned. That is why
    // yResolveRuleOutputFile compares the two before it keeps an answer.
    if (isInside(real, realPath(outputFolder)) || isInside(real, ruleFolder))
        return file;
    yDebugLog(QStringLiteral("Output file outside the output folder and the rule folder refused: ") + nameFromRule);
    return QString();
}

} // namespace

namespace {

// Lines appended per file name since the process started, without headers or added line breaks.
QHash<QString, qint64> g_appended; // guarded by g_appendMutex
// Atomics, so that writers on any thread can read the options without taking a lock.
std::atomic<bool> g_jsonLines{false};
std::atomic<bool> g_header{false};

QString jsonString(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'"': out += QLatin1String("\\\""); break;
        case u'\\': out += QLatin1String("\\\\"); break;
        case u'\n': out += QLatin1String("\\n"); break;
        case u'\r': out += QLatin1String("\\r"); break;
        case u'\t': out += QLatin1String("\\t"); break;
        default:
            // Control characters, and the two line separators JavaScript
            // does not allow in strings.
            if (c.unicode() < 0x20 || c.unicode() == 0x2028 || c.unicode() == 0x2029)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += u'"';
    return out;
}

} // namespace

QHash<QString, qint64> yAppendedLineCounts()
{
    // Returns a copy made under the lock, so the caller can go through it while other threads
    // append. Lines handed to the append sink are not counted.
    QMutexLocker lock(&g_appendMutex);
    return g_appended;
}

void ySetOutputOptions(const TyaOutputOptions &options)
{
    g_jsonLines.store(options.JsonLines);
    g_header.store(options.Header);
}

TyaOutputOptions yOutputOptions()
{
    TyaOutputOptions options;
    options.JsonLines = g_jsonLines.load();
    options.Header = g_header.load();
    return options;
}

QString yJsonLinesFileOf(const QString &csvFile)
{
    const qsizetype slash = csvFile.lastIndexOf(u'/');
    const qsizetype dot = csvFile.lastIndexOf(u'.');
    return (dot > slash ? csvFile.left(dot) : csvFile) + QStringLiteral(".jsonl");
}

QString yJsonObjectLine(const QStringList &names, const QStringList &values)
{
    QString line = QStringLiteral("{");
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (i > 0)
            line += u',';
        // A value missing for a name becomes an empty string, so each object carries all the
        // names.
        line += jsonString(names[i]) + u':' + jsonString(i < values.size() ? values[i] : QString());
    }
    return line + u'}';
}

bool yMakeFolderOf(const QString &fileName, QString *error)
{
    const QString folder = QFileInfo(fileName).absolutePath();
    QMutexLocker lock(&g_foldersMutex);
    // A folder once found is not looked for again, even if it is deleted later; yAppendTextLines
    // covers that by making it anew when opening a new file fails.
    if (g_folders.contains(folder))
        return true;
    if (!QDir().mkpath(folder)) {
        setError(error, QStringLiteral("Cannot create the folder ") + folder);
        return false;
    }
    if (g_folders.size() > 1024)
        g_folders.clear();
    g_folders.insert(folder);
    return true;
}

void yReleaseAppendedFiles()
{
    // Waits for an append in progress, then closes the descriptors. Later appends still work, but
    // read the file again first. The line counts stay.
    QMutexLocker lock(&g_appendMutex);
    for (KnownUtf8File &known : g_knownUtf8)
        if (known.fd >= 0) {
            ::close(known.fd);
            known.fd = -1;
        }
    g_keptFiles = 0;
    g_knownUtf8.clear();
}

namespace {

QString linesText(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines) {
        text += line;
        // The break after the last line matters: rememberKnown relies on files ending with one.
        text += QLatin1String("\r\n");
    }
    return text;
}

} // namespace

namespace {
TyaAppendSink g_appendSink;
} // namespace

void ySetAppendSink(TyaAppendSink sink)
{
    // Set and read without a lock, so this has to happen before other threads start to append.
    g_appendSink = std::move(sink);
}

// Appends lines in the file's own encoding, by one of two ways: a single write through a kept
// descriptor when nothing touched the file since this process's last append, or a look at the
// file's mark, validity and ending first. The header is written only where the file has no content
// yet.
bool yAppendTextLines(const QString &fileName, const QStringList &lines, QString *error, const QString &header)
{
    if (lines.isEmpty())
        return true;
    if (g_appendSink) {
        // With a sink set, no file is touched: encoding, header and counting are left to the sink.
        if (g_appendSink(fileName, lines, header))
            return true;
        if (error)
            *error = QStringLiteral("Cannot hand the lines of %1 to the job").arg(fileName);
        return false;
    }
    QMutexLocker lock(&g_appendMutex);
    bool startsFile = true;

    TyaTextEncoding encoding = TyaTextEncoding::Utf8;
    bool needsBreak = false;
    const QByteArray path = QFile::encodeName(fileName);
    struct stat st {};
    const bool exists = ::stat(path.constData(), &st) == 0;
    const auto known = g_knownUtf8.constFind(fileName);
    if (exists && known != g_knownUtf8.constEnd() && known->size > 0 && sameFile(st, *known)) {
        // This process appended last: UTF-8 without a mark, ending with a
        // line break; nothing to read.
        if (known->fd >= 0) {
            const int fd = known->fd;
            if (!writeAll(fd, linesText(lines).toUtf8())) {
                // Saved at once, because closing the descriptor in forgetKnown may change errno.
                const int failure = errno;
                // Part of the text may have been written, so the file can no longer be taken to
                // end with a line break; the next append examines it again.
                forgetKnown(fileName);
                setError(error, QStringLiteral("Cannot write ") + fileName + QStringLiteral(": ")
                                    + QString::fromLocal8Bit(::strerror(failure)));
                return false;
            }
            struct stat after {};
            KnownUtf8File &entry = g_knownUtf8[fileName];
            // Records the state after this write; with the old size and time the next append would
            // take the file for changed by someone else.
            if (::fstat(fd, &after) == 0) {
                entry.size = after.st_size;
                entry.modified = after.st_mtim;
            } else {
                forgetKnown(fileName);
            }
            g_appended[fileName] += lines.size();
            return true;
        }
        // Known, but without a descriptor: the defaults of UTF-8 and no missing break hold, and
        // the file has content, so no header is due.
        startsFile = false;
    } else if (exists) {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly)) {
            setError(error, QStringLiteral("Cannot read ") + fileName + QStringLiteral(": ") + file.errorString());
            return false;
        }
        const qint64 size = file.size();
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
        } else if (known == g_knownUtf8.constEnd() || known->size != size || !sameFile(st, *known)) {
            // Without a mark the whole file has to be read to tell UTF-8 from the legacy code
            // page; a file whose recorded state still fits skips this.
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
                // Opened again so that the size and the ending below are those of the converted
                // file.
                if (!file.open(QIODevice::ReadOnly)) {
                    setError(error, QStringLiteral("Cannot read ") + fileName + QStringLiteral(": ")
                                        + file.errorString());
                    return false;
                }
            }
        }
        const qint64 currentSize = file.size();
        // A last line without a break would run into the first new one. A file holding just its
        // mark, 3 bytes with markSize 3, needs no break and counts as new, so it gets the header.
        needsBreak = currentSize > markSize && !endsWithLineBreak(file, currentSize, encoding);
        startsFile = currentSize <= markSize;
    }

    QString text;
    if (needsBreak)
        text += QLatin1String("\r\n");
    if (startsFile && !header.isEmpty())
        text += header + QLatin1String("\r\n");
    text += linesText(lines);
    const QByteArray bytes = encodeWithoutMark(text, encoding);

    QFile file(fileName);
    // Only a file that was missing before gets a second try with its folder made; for one that
    // existed, the failure is reported.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        // The folder went away meanwhile: made again.
        if (exists || !QDir().mkpath(QFileInfo(fileName).absolutePath()) ||
            !file.open(QIODevice::WriteOnly | QIODevice::Append)) {
            setError(error, QStringLiteral("Cannot write ") + fileName + QStringLiteral(": ") + file.errorString());
            return false;
        }
    }
    const qint64 written = file.write(bytes);
    const bool flushed = file.flush();
    file.close();
    // A short write or a failed flush may leave half a line, so the recorded state is dropped
    // before reporting.
    if (written != bytes.size() || !flushed) {
        forgetKnown(fileName);
        setError(error, QStringLiteral("Cannot write ") + fileName + QStringLiteral(": ") + file.errorString());
        return false;
    }
    // Only UTF-8 without a mark is remembered, because the quick way above writes plain UTF-8
    // without asking for the encoding; in a UTF-16 file that would be unreadable.
    if (encoding == TyaTextEncoding::Utf8)
        rememberKnown(fileName);
    else
        forgetKnown(fileName);
    g_appended[fileName] += lines.size();
    return true;
}
