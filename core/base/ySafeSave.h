#pragma once
// Replacing a file so that a full disk, a kill or a power loss leaves the
// old file or the new one whole, never an empty or half-written one: the
// bytes go to a temporary file beside it, every write and the sync are
// checked, and only then does the temporary file take the name.

#include <QByteArray>
#include <QString>

// True when path holds bytes now; otherwise the old file is untouched, the
// temporary file is gone and error (when given) says why.
bool ySaveFileSafely(const QString &path, const QByteArray &bytes, QString *error = nullptr);
