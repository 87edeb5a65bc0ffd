#pragma once
// Opening the files the program creates or replaces in folders others may
// write to (the output folder): a symbolic link in the file's place is
// never followed, so a planted link cannot make the program write, create
// or empty a file somewhere else. A link found there is an error that
// names it. Any thread.

#include "core/base/TyaFileDescriptor.h"

#include <QString>

#include <sys/types.h>

// open(2) of path with O_NOFOLLOW and O_CLOEXEC added to flags. A final
// symbolic link fails (errno ELOOP, also where O_CREAT | O_EXCL meets one).
TyaFileDescriptor yOpenNoFollow(const QString &path, int flags, mode_t mode = 0644);

// path itself is a symbolic link (whatever it points to, if anything).
bool yIsSymbolicLink(const QString &path);

// Why an open of path failed with error (an errno): "it is a symbolic link
// (not followed)" for a link, else the system's text.
QString yOpenErrorReason(const QString &path, int error);
