#pragma once
// The ETag of the version whose bytes a part file holds, kept in a small
// file beside it ("<name>.tdv", one line "ETag: <tag>"), so a later run can
// tell a file that changed on the server under the same size and date.
// The part file and its index stay as they are; a version of the program
// that knows no tag file leaves it alone.

#include <QString>

// The stored ETag; empty when there is no tag file or it names none.
QString yLoadPartFileTag(const QString &path);

// Stores etag (empty: removes the tag file). A tag file that exists is
// replaced only whole (safe save); a new one is written without a sync,
// as there is nothing old to protect. False (with errno) on failure.
bool ySavePartFileTag(const QString &path, const QString &etag);
