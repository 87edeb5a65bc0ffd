#pragma once
// The files of one download while it runs: the part file ("<name>.tdc"),
// preallocated at the file's size, written chunk by chunk at each chunk's
// offset, and its index ("<name>.tdi"), one "start;end" line appended per
// stored chunk. Both stay open for the run and are closed with the object.
//
// Durability: a chunk's bytes reach the part file before its line reaches
// the index, both into the page cache, so a killed process (even SIGKILL)
// never leaves an index that lists bytes the part file lacks. Chunks are not
// synced one by one: after a power loss the newest chunks may be fetched
// again. The finished file is synced before it takes its name.
//
// While a download has its part file (from Create or Open until Close) it
// holds it (an advisory lock on a descriptor of its own): another download,
// of this process or another, that looks for a part file under the same
// name leaves a held one alone. No file here is opened through a symbolic
// link; errno is ELOOP for one.

#include "core/base/TyaFileDescriptor.h"
#include "core/download/TyaDownloadFileIndexList.h"

#include <QString>

class TyaPartFile
{
public:
    // Creates (or empties) path at size bytes. errno is set on failure
    // (EWOULDBLOCK: another download holds it; it is left as it is).
    // It stays open for the Open of the same path that follows.
    bool Create(const QString &path, qint64 size);

    // Holds the part file at path for this download; false (errno
    // EWOULDBLOCK) when another holds it, or when it cannot be opened.
    bool Hold(const QString &path);

    // Opens the part file for the run; the index is rewritten (Rewrite).
    bool Open(const QString &partPath, const QString &indexPath);
    bool IsOpen() const { return bool(FPart); }
    // Open opens the part file only; the index comes with RewriteIndex.
    bool HasIndex() const { return bool(FIndex); }
    void Close();

    bool Write(const char *data, qint64 count, qint64 offset) const { return FPart.WriteAll(data, count, offset); }
    // A descriptor of its own on the open part file (for the chunk threads).
    TyaFileDescriptor DuplicatePart() const;
    // Closes the files and hands the part file's descriptor over (to make
    // its data durable elsewhere); it stays held until Close.
    TyaFileDescriptor TakePart();
    // The whole index as ranges says, replacing the old one only once it
    // is written and synced (a full disk keeps the old one); appends go to
    // the new one. An empty list just starts an empty index.
    bool RewriteIndex(const TyaDownloadFileIndexList &ranges);
    // One line, in one write: a kill never leaves half a line.
    bool AppendIndexLine(qint64 start, qint64 end) const;

    // The open part file no longer has its name (deleted or replaced).
    bool Vanished() const;

private:
    QString FPartPath;
    QString FIndexPath;
    TyaFileDescriptor FPart;
    TyaFileDescriptor FIndex;
    QString FCreatedPath;
    TyaFileDescriptor FCreated;
    QString FHeldPath;
    TyaFileDescriptor FHeld;  // carries the lock, nothing is written through it
};
