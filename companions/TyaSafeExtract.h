#pragma once
// Unpacks a zip archive into a private staging folder with nothing left to
// chance. Every entry is checked before the first byte is written; a single
// entry that would land outside the folder (an absolute name, a ".." part,
// a link pointing out, a hard link, a device or other special file) refuses
// the whole archive. "\" in entry names separates folders, as in archives
// made on Windows. Limits on what an archive may unpack (total size, ratio
// to the archive's own size, entry count) refuse a bomb before the disk
// fills. Files and folders get the modes the user's umask allows. No shared
// state: runs on any thread.

#include <QList>
#include <QString>

#include <atomic>
#include <optional>

// 0 in a field: no limit.
struct TyaExtractLimits {
    qint64 MaxTotalBytes = 0;   // all files together, unpacked
    qint64 MaxRatio = 0;        // unpacked bytes per byte of the archive file
    qint64 MaxEntries = 0;
    // Set by another thread: the extraction ends as soon as it sees it.
    const std::atomic<bool> *Cancel = nullptr;
};

struct TyaExtractedEntry {
    enum Kind { File, Folder, Link };
    QString path;   // relative, "/"-separated
    Kind kind = File;
};

struct TyaExtractResult {
    bool ok = false;
    QString error;  // a language text; empty when ok
    QList<TyaExtractedEntry> entries;  // archive order
    bool cancelled = false;
};

class TyaSafeExtract
{
public:
    // stagingDir must exist. Nothing is written when a check fails. A failure
    // while writing leaves partial content inside stagingDir only; callers
    // throw the folder away.
    static TyaExtractResult Extract(const QString &archiveFile, const QString &stagingDir,
                                    const TyaExtractLimits &limits = {});
    // True when Extract ended because Cancel was set.
    static bool WasCancelled(const TyaExtractResult &result) { return result.cancelled; }

    // "a\b/./c" gives "a/b/c"; none for empty, absolute, drive-letter and
    // ".." names.
    static std::optional<QString> RelativeEntryPath(const QString &name);
    // A link may point only downwards from its own folder: relative, no ".." part.
    static bool SafeLinkTarget(const QString &target);
    // The mode an entry gets: its own permission bits (read and write for
    // everyone when the archive kept none, as archives made on Windows),
    // less the umask, always usable by the owner, never set-id.
    static unsigned EntryMode(unsigned archivePerm, bool folder, unsigned umask);
    // The process's umask, read without changing it.
    static unsigned ProcessUmask();
};
