#pragma once
// The text files a run appends its result lines to. One object per run
// keeps what it knows of each file between appends (and a descriptor open
// on it), the folders it made and the lines it added; nothing of it is
// shared with other runs. Safe from any thread.

#include "core/base/TyaFileDescriptor.h"

#include <QHash>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>

#include <ctime>
#include <functional>
#include <sys/types.h>
#include <unordered_map>

class TyaAppendedFiles
{
public:
    // Adds lines at the end of a text file, each ended by CR LF, creating the
    // file when it is missing. The file keeps its encoding: a byte-order mark
    // (UTF-8, UTF-16) is honoured, a file without one is UTF-8. A file in the
    // legacy code page is converted to UTF-8 once, before the first append. A
    // last line without its line break gets one first. Lines are never read
    // back and written again, so adding to a long file costs only the new
    // lines. Answers false with a message when the file cannot be written.
    // With a header, a file that is new or empty starts with that line.
    bool Append(const QString &fileName, const QStringList &lines, QString *error = nullptr,
                const QString &header = QString());

    // Makes the folder of an output file unless this run has made or found
    // it before (a folder removed later is made again by the append that
    // needs it). Answers false with "Cannot create the folder <folder>".
    bool MakeFolderOf(const QString &fileName, QString *error = nullptr);

    // Where Append sends its lines instead of the files, when set (a worker
    // of a job shared by several machines hands them to the job). Set before
    // the run starts; it answers as the append would, on the appending thread.
    using Sink = std::function<bool(const QString &fileName, const QStringList &lines, const QString &header)>;
    void SetSink(Sink sink) { FSink = std::move(sink); }

    // Closes the files kept open between appends (the end of a run); the
    // next append opens them again.
    void Release();

    // Lines added to each file by Append (header lines not counted), by
    // file name.
    QHash<QString, qint64> LineCounts() const;

private:
    // A text file without a byte-order mark that this run knows to be UTF-8
    // and to end with a line break: the file as it was after the last
    // append, and a descriptor kept open on it, so the next append is one
    // check of the name and one write.
    struct KnownUtf8File {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = -1;
        timespec modified{};
        TyaFileDescriptor fd; // O_APPEND; none when not kept
    };

    void Forget(const QString &fileName);
    // Records the file as this run left it, keeping a descriptor on it when
    // there is room.
    void Remember(const QString &fileName);

    mutable QMutex FMutex;
    std::unordered_map<QString, KnownUtf8File> FKnown; // guarded by FMutex
    int FKeptFiles = 0;
    QHash<QString, qint64> FAppended;

    Sink FSink;

    QMutex FFoldersMutex;
    QSet<QString> FFolders;
};
