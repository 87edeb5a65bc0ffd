#pragma once
// Unpacks a zip archive into a private staging folder with nothing left to
// chance. Every entry is checked before the first byte is written; a single
// entry that would land outside the folder (an absolute name, a ".." part,
// a link pointing out, a hard link, a device or other special file) refuses
// the whole archive. "\" in entry names separates folders, as in archives
// made on Windows. No shared state: runs on any thread.

#include <QList>
#include <QString>

#include <optional>

struct TyaExtractedEntry {
    enum Kind { File, Folder, Link };
    QString path;   // relative, "/"-separated
    Kind kind = File;
};

struct TyaExtractResult {
    bool ok = false;
    QString error;  // a language text; empty when ok
    QList<TyaExtractedEntry> entries;  // archive order
};

class TyaSafeExtract
{
public:
    // stagingDir must exist. Nothing is written when a check fails. A failure
    // while writing leaves partial content inside stagingDir only; callers
    // throw the folder away.
    static TyaExtractResult Extract(const QString &archiveFile, const QString &stagingDir);

    // "a\b/./c" gives "a/b/c"; none for empty, absolute, drive-letter and
    // ".." names.
    static std::optional<QString> RelativeEntryPath(const QString &name);
    // A link may point only downwards from its own folder: relative, no ".." part.
    static bool SafeLinkTarget(const QString &target);
};
