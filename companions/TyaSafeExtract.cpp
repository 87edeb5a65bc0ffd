/*
 * Unpacks a zip archive in two passes over the same file. Extract first lets checkAll read every
 * header, vet names, links and kinds, and add up the sizes; writeAll runs only after that pass
 * succeeds, reopens the archive and writes the recorded entries below the staging folder. The list
 * of entries ties the passes together: it is in archive order, and the second pass matches it by
 * position, so the archive must not change in between. Each pass has its own Budget, and failures
 * travel back as a false answer with the error text filled in.
 */
#include "companions/TyaSafeExtract.h"

#include "companions/yCompanionText.h"
#include "shared/yLanguageText.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>

#include <archive.h>
#include <archive_entry.h>

#include <sys/stat.h>

#include <algorithm>
#include <memory>

namespace {

// Below this the ratio is not asked: a small text file may well pack to a
// hundredth of its size.
constexpr qint64 kRatioFloor = 1024 * 1024;

// What an archive has unpacked so far against its limits.
class Budget
{
public:
    // Keeps a reference to the limits, so they must outlive the budget; Extract holds both for the
    // length of its call.
    Budget(const TyaExtractLimits &limits, qint64 archiveSize) : FLimits(limits)
    {
        // With a ratio of 100, a 300-byte archive would be allowed 30,000 bytes, so the floor
        // raises that to 1 MiB; a 200,000-byte archive gets 20,000,000. An empty or missing file
        // counts as one byte here. Without a ratio, FRatioBytes stays 0 and AddBytes skips the
        // test.
        if (limits.MaxRatio > 0)
            FRatioBytes = std::max(kRatioFloor, limits.MaxRatio * std::max<qint64>(archiveSize, 1));
    }

    bool AddEntry(QString &error)
    {
        // The counter moves only while a limit is set. With a limit of 5000, entry 5000 still
        // passes and entry 5001 is refused.
        if (FLimits.MaxEntries > 0 && ++FEntries > FLimits.MaxEntries) {
            error = yLanguageFormat(QStringLiteral("rsArchiveTooManyEntries"),
                                    QStringLiteral("The archive was refused: it holds more than %d entries."),
                                    {QString::number(FLimits.MaxEntries)});
            return false;
        }
        return true;
    }

    // Adds to the running total and tests it against both limits. The check pass feeds it sizes
    // from headers or counted data, the write pass the blocks about to be written. A total exactly
    // at a limit still passes.
    bool AddBytes(qint64 bytes, QString &error)
    {
        // A negative size counts as 0, so that no entry can lower the total and make room for
        // others.
        FTotal += std::max<qint64>(bytes, 0);
        if (FLimits.MaxTotalBytes > 0 && FTotal > FLimits.MaxTotalBytes) {
            error = yLanguageFormat(QStringLiteral("rsArchiveTooLarge"),
                                    QStringLiteral("The archive was refused: it unpacks to more than %s."),
                                    {QLocale::system().formattedDataSize(FLimits.MaxTotalBytes)});
            return false;
        }
        if (FRatioBytes > 0 && FTotal > FRatioBytes) {
            error = yLanguageFormat(QStringLiteral("rsArchiveRatio"),
                                    QStringLiteral("The archive was refused: it unpacks to more than %d times its own size."),
                                    {QString::number(FLimits.MaxRatio)});
            return false;
        }
        return true;
    }

    // Polled before each header of the check pass and before each data block of both passes. A
    // null Cancel means that the extraction cannot be stopped. The callers also set their own
    // cancelled flag, because the error text alone does not tell a stop from a failure.
    bool Cancelled(QString &error) const
    {
        if (!FLimits.Cancel || !FLimits.Cancel->load())
            return false;
        error = yGetLanguageText(QStringLiteral("rsArchiveStopped"), QStringLiteral("Unpacking was stopped."));
        return true;
    }

private:
    const TyaExtractLimits &FLimits;
    qint64 FRatioBytes = 0;
    qint64 FTotal = 0;
    qint64 FEntries = 0;
};

// The closers free libarchive's handles on every early return. Readers and writers each have their
// own free call, hence two pointer types over the same struct.
struct ReadCloser {
    void operator()(archive *a) const { archive_read_free(a); }
};
struct WriteCloser {
    void operator()(archive *a) const { archive_write_free(a); }
};
using ReadArchive = std::unique_ptr<archive, ReadCloser>;
using WriteArchive = std::unique_ptr<archive, WriteCloser>;

// Only the zip format is switched on, so a file of another format fails to be read instead of
// being unpacked. The error text is copied out of the handle before the handle is freed on return.
ReadArchive openArchive(const QString &file, QString &error)
{
    ReadArchive a(archive_read_new());
    archive_read_support_format_zip(a.get());
    if (archive_read_open_filename(a.get(), QFile::encodeName(file).constData(), 64 * 1024) != ARCHIVE_OK) {
        error = yLanguageFormat(QStringLiteral("rsArchiveCannotRead"), QStringLiteral("The archive cannot be read: %s"),
                                {QString::fromUtf8(archive_error_string(a.get()))});
        return nullptr;
    }
    return a;
}

QString entryName(archive_entry *entry)
{
    // Null means that the stored name could not be converted; it does not mean that the entry has
    // no name.
    if (const char *utf8 = archive_entry_pathname_utf8(entry))
        return QString::fromUtf8(utf8);
    // No conversion to UTF-8 (an old archive in a local code page): the
    // bytes as they are, which still shows "/", "\" and ".." faithfully.
    const char *raw = archive_entry_pathname(entry);
    return raw ? QString::fromLatin1(raw) : QString();
}

QString linkName(archive_entry *entry)
{
    if (const char *utf8 = archive_entry_symlink_utf8(entry))
        return QString::fromUtf8(utf8);
    const char *raw = archive_entry_symlink(entry);
    return raw ? QString::fromLatin1(raw) : QString();
}

QString refused(const QString &key, const QString &text, const QString &name)
{
    return yLanguageFormat(key, text, {name});
}

QString refusedOutside(const QString &name)
{
    return refused(QStringLiteral("rsArchiveEntryOutside"),
                   QStringLiteral("The archive was refused: the entry \"%s\" would land outside the target folder."),
                   name);
}

// Checks one entry; answers its relative path and kind, or an error.
bool checkEntry(archive_entry *entry, const QSet<QString> &links, TyaExtractedEntry &out, QString &error)
{
    // The name as stored is kept for the error messages; everything after this works on the
    // normalised path.
    const QString name = entryName(entry);
    const std::optional<QString> path = TyaSafeExtract::RelativeEntryPath(name);
    if (!path) {
        error = refusedOutside(name);
        return false;
    }
    // Writing below a link of the same archive would follow it.
    for (qsizetype slash = path->indexOf(QLatin1Char('/')); slash > 0;
         slash = path->indexOf(QLatin1Char('/'), slash + 1)) {
        // For "a/b/c" this looks up "a" and then "a/b". The set holds the same normalised paths,
        // so "a\b" and "a/./b" are recognised as one link.
        if (links.contains(path->left(slash))) {
            error = refusedOutside(name);
            return false;
        }
    }
    // Asked before the file type, since a hard link can carry the type of a regular file and would
    // then pass as one. Both forms are asked because the narrow one is null when the name does not
    // convert.
    if (archive_entry_hardlink(entry) || archive_entry_hardlink_w(entry)) {
        error = refused(QStringLiteral("rsArchiveEntryLink"),
                        QStringLiteral("The archive was refused: the entry \"%s\" is a link pointing out of its folder."),
                        name);
        return false;
    }
    out.path = *path;
    switch (archive_entry_filetype(entry)) {
    case AE_IFREG:
        out.kind = TyaExtractedEntry::File;
        return true;
    case AE_IFDIR:
        out.kind = TyaExtractedEntry::Folder;
        return true;
    case AE_IFLNK:
        out.kind = TyaExtractedEntry::Link;
        if (!TyaSafeExtract::SafeLinkTarget(linkName(entry))) {
            error = refused(QStringLiteral("rsArchiveEntryLink"),
                            QStringLiteral("The archive was refused: the entry \"%s\" is a link pointing out of its folder."),
                            name);
            return false;
        }
        return true;
    default:
        error = refused(QStringLiteral("rsArchiveEntrySpecial"),
                        QStringLiteral("The archive was refused: the entry \"%s\" is a device or another special file."),
                        name);
        return false;
    }
}

// The size of an entry whose header does not tell it, counted by reading
// its data (nothing is written); false as soon as the budget is spent.
bool countData(archive *in, Budget &budget, bool &cancelled, QString &error)
{
    const void *buffer = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    for (;;) {
        if (budget.Cancelled(error)) {
            cancelled = true;
            return false;
        }
        // libarchive's codes fall with severity: end of file is above zero, a warning below it,
        // and failures lower still. Warnings therefore count as success here and in the other read
        // and write steps that compare with ARCHIVE_WARN.
        const int r = archive_read_data_block(in, &buffer, &size, &offset);
        if (r == ARCHIVE_EOF)
            return true;
        if (r < ARCHIVE_WARN) {
            error = yLanguageFormat(QStringLiteral("rsArchiveCannotRead"), QStringLiteral("The archive cannot be read: %s"),
                                    {QString::fromUtf8(archive_error_string(in))});
            return false;
        }
        if (!budget.AddBytes(qint64(size), error))
            return false;
    }
}

// First pass: fills entries in archive order and writes nothing. On false the list may be partly
// filled; Extract clears it.
bool checkAll(const QString &archiveFile, QList<TyaExtractedEntry> &entries, Budget &budget, bool &cancelled,
              QString &error)
{
    ReadArchive a = openArchive(archiveFile, error);
    if (!a)
        return false;
    QSet<QString> links;
    archive_entry *entry = nullptr;
    for (;;) {
        if (budget.Cancelled(error)) {
            cancelled = true;
            return false;
        }
        const int r = archive_read_next_header(a.get(), &entry);
        if (r == ARCHIVE_EOF)
            return true;
        if (r < ARCHIVE_WARN) {
            error = yLanguageFormat(QStringLiteral("rsArchiveCannotRead"),
                                    QStringLiteral("The archive cannot be read: %s"),
                                    {QString::fromUtf8(archive_error_string(a.get()))});
            return false;
        }
        TyaExtractedEntry checked;
        // The entry is counted before it is looked at, so an archive with very many entries stops
        // at the limit whatever their kind.
        if (!budget.AddEntry(error) || !checkEntry(entry, links, checked, error))
            return false;
        if (checked.kind == TyaExtractedEntry::File) {
            // The header's size, or, when it gives none, the data counted.
            if (archive_entry_size_is_set(entry) ? !budget.AddBytes(archive_entry_size(entry), error)
                                                 : !countData(a.get(), budget, cancelled, error))
                return false;
        }
        // A later entry below an earlier link would be written through it.
        if (checked.kind == TyaExtractedEntry::Link)
            links.insert(checked.path);
        // Every accepted entry is appended, folders and links included, because writeAll steps
        // through the archive once per list element. Leaving one out would shift all later names
        // onto the wrong data.
        entries.append(checked);
    }
}

QString writeFailure(const QString &detail)
{
    return yLanguageFormat(QStringLiteral("rsArchiveWriteFailed"), QStringLiteral("Unpacking failed: %s"), {detail});
}

// Counts what is really written too: a header may understate its entry.
bool copyData(archive *in, archive *out, Budget &budget, bool &cancelled, QString &error)
{
    const void *buffer = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    for (;;) {
        if (budget.Cancelled(error)) {
            cancelled = true;
            return false;
        }
        const int r = archive_read_data_block(in, &buffer, &size, &offset);
        if (r == ARCHIVE_EOF)
            return true;
        if (r < ARCHIVE_WARN) {
            error = writeFailure(QString::fromUtf8(archive_error_string(in)));
            return false;
        }
        // Counted before the write, so the block that goes over a limit never reaches the disk.
        if (!budget.AddBytes(qint64(size), error))
            return false;
        // The reader's offset is passed on, so a gap between blocks stays a gap in the written
        // file.
        if (archive_write_data_block(out, buffer, size, offset) < ARCHIVE_WARN) {
            error = writeFailure(QString::fromUtf8(archive_error_string(out)));
            return false;
        }
    }
}

bool writeAll(const QString &archiveFile, const QString &stagingDir, const QList<TyaExtractedEntry> &entries,
              Budget &budget, bool &cancelled, QString &error)
{
    ReadArchive in = openArchive(archiveFile, error);
    if (!in)
        return false;
    WriteArchive out(archive_write_disk_new());
    // The names below are absolute paths we built from checked relative
    // ones, so the absolute-path refusal is left off; libarchive still
    // refuses ".." and writing through links on its own.
    archive_write_disk_set_options(out.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_SECURE_NODOTDOT
                                                  | ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_PERM);
    // Canonical, so the link check of libarchive never trips over a link in
    // the folder's own path (a linked home or temporary folder).
    const QString canonical = QFileInfo(stagingDir).canonicalFilePath();
    // canonicalFilePath() is empty for a folder that does not exist, and root would then become
    // "/", the top of the file system.
    if (canonical.isEmpty()) {
        error = writeFailure(stagingDir);
        return false;
    }
    const QString root = canonical + QLatin1Char('/');
    // ARCHIVE_EXTRACT_PERM makes libarchive set the mode as given, without taking off the umask,
    // so EntryMode has to do that. One reading serves all entries.
    const unsigned umask = TyaSafeExtract::ProcessUmask();
    archive_entry *entry = nullptr;
    // The header read in each round belongs to the list element of that round; its path and kind
    // come from the check pass.
    for (const TyaExtractedEntry &expected : entries) {
        if (archive_read_next_header(in.get(), &entry) < ARCHIVE_WARN) {
            error = writeFailure(QString::fromUtf8(archive_error_string(in.get())));
            return false;
        }
        // Replaces the stored name with the checked path below root. A link's target is left as
        // the archive has it.
        archive_entry_update_pathname_utf8(entry, (root + expected.path).toUtf8().constData());
        if (expected.kind != TyaExtractedEntry::Link)
            archive_entry_set_perm(entry, mode_t(TyaSafeExtract::EntryMode(archive_entry_perm(entry),
                                                                           expected.kind == TyaExtractedEntry::Folder,
                                                                           umask)));
        if (archive_write_header(out.get(), entry) < ARCHIVE_WARN) {
            error = writeFailure(QString::fromUtf8(archive_error_string(out.get())));
            return false;
        }
        if (expected.kind == TyaExtractedEntry::File && archive_entry_size(entry) > 0
            && !copyData(in.get(), out.get(), budget, cancelled, error))
            return false;
        if (archive_write_finish_entry(out.get()) < ARCHIVE_WARN) {
            error = writeFailure(QString::fromUtf8(archive_error_string(out.get())));
            return false;
        }
    }
    // Closing is where libarchive applies folder times and modes it had put off, so it can still
    // fail. Leaving it to the destructor would lose that error.
    if (archive_write_close(out.get()) != ARCHIVE_OK) {
        error = writeFailure(QString::fromUtf8(archive_error_string(out.get())));
        return false;
    }
    return true;
}

} // namespace

std::optional<QString> TyaSafeExtract::RelativeEntryPath(const QString &name)
{
    QString text = name;
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A zero character would end the name early once it is passed on as a C string, so the path
    // written would differ from the path checked.
    if (text.isEmpty() || text.startsWith(QLatin1Char('/')) || text.contains(QChar(0)))
        return std::nullopt;
    // "C:..." names a drive on Windows; here it would at best be a strange
    // folder name, so it is refused like any absolute name.
    if (text.size() >= 2 && text[1] == QLatin1Char(':') && text[0].isLetter())
        return std::nullopt;
    QStringList parts;
    // Empty parts vanish, so "dir/" gives "dir" and "a//b" gives "a/b". Only a whole ".." part is
    // refused: "..a" passes, while "a/../b" does not, even though it would stay inside.
    for (const QString &part : text.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String(".."))
            return std::nullopt;
        parts.append(part);
    }
    // Reached by names made only of "." parts, such as "./", which name nothing below the folder.
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QLatin1Char('/'));
}

// Judges the target by its text alone, without looking at the disk: "sub/x" passes, "../x" and
// "a/../b" do not. Backslashes are turned only in the local copy used for the check.
bool TyaSafeExtract::SafeLinkTarget(const QString &target)
{
    QString text = target;
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (text.isEmpty() || text.startsWith(QLatin1Char('/')) || text.contains(QChar(0)))
        return false;
    if (text.size() >= 2 && text[1] == QLatin1Char(':') && text[0].isLetter())
        return false;
    for (const QString &part : text.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        if (part == QLatin1String(".."))
            return false;
    return true;
}

unsigned TyaSafeExtract::EntryMode(unsigned archivePerm, bool folder, unsigned umask)
{
    // The mask drops set-id and sticky bits: 04755 becomes 0755. With umask 022, a file without
    // stored bits goes from 0666 to 0644, and a read-only 0444 also ends as 0644, because the
    // owner's read and write bits are added last.
    unsigned perm = archivePerm & 0777;
    if (perm == 0)
        perm = folder ? 0777 : 0666;
    perm &= ~umask & 0777;
    return perm | (folder ? 0700 : 0600);
}

unsigned TyaSafeExtract::ProcessUmask()
{
    // /proc tells it without the moment of a zero umask that setting it
    // back and forth would give other threads.
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                // The value is octal text: "0022" is read as 022. If the line is absent or does
                // not parse, the fallback below is used.
                const unsigned mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mask & 0777;
            }
        }
    }
    // umask() tells the old mask only by setting a new one. Using 022 for that moment keeps files
    // that other threads create from becoming writable by everyone.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return unsigned(mask) & 0777;
}

TyaExtractResult TyaSafeExtract::Extract(const QString &archiveFile, const QString &stagingDir,
                                         const TyaExtractLimits &limits)
{
    TyaExtractResult result;
    const qint64 archiveSize = QFileInfo(archiveFile).size();
    // Two budgets, because both passes count the same data: with a shared one, an archive
    // unpacking to 600 MB would reach 1200 MB and fail a limit of 1000 MB.
    Budget checkBudget(limits, archiveSize);
    Budget writeBudget(limits, archiveSize);
    if (!checkAll(archiveFile, result.entries, checkBudget, result.cancelled, result.error)
        || !writeAll(archiveFile, stagingDir, result.entries, writeBudget, result.cancelled, result.error)) {
        // After a failure the list would name entries that were never written, or only partly, so
        // callers get none.
        result.entries.clear();
        return result;
    }
    result.ok = true;
    return result;
}
