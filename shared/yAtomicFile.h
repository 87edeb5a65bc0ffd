#pragma once
// Replacing a file that holds secrets (projects carry site-login
// passwords): the new content goes to a temporary file of mode 0600 in the
// same folder, is flushed to disk and renamed over the old file, so a crash
// while saving leaves either the old file or the new one, never half of one.
// A symbolic link is followed: its target is replaced.

#include <QByteArray>
#include <QString>

// False (and the reason in error) when the file cannot be written; the old
// file is then untouched.
bool yWriteFileAtomic(const QString &path, const QByteArray &content, QString *error = nullptr);
