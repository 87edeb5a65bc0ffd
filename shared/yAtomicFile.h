#pragma once
// Replacing a whole file so that a full disk, a kill or a power loss leaves
// the old file or the new one whole, never an empty or half-written one: the
// bytes go to a fresh temporary file in the same folder, every write, the
// sync and the close are checked, and only then does it take the name (the
// folder is synced after). A symbolic link is followed: its target is
// replaced. The one way the system writes whole files.

#include <QByteArray>
#include <QString>

enum class TyaFileAccess {
    Keep,      // an existing file's permissions; a new file gets the usual ones (umask)
    OwnerOnly  // 0600 from the first byte on (files that hold passwords)
};

// True when path holds content now; otherwise the old file is untouched, the
// temporary file is gone and error (when given) says why.
bool yWriteFileAtomic(const QString &path, const QByteArray &content, QString *error = nullptr,
                      TyaFileAccess access = TyaFileAccess::Keep);

// Removes the temporary files that saves of path killed before their rename
// left beside it (this writer's ".<name>.<8 hex digits>.new" and the
// ".<name>.XXXXXX" of earlier versions). Only for files whose saves never
// overlap (a locked project, a run's own state).
void yRemoveAtomicLeftovers(const QString &path);
