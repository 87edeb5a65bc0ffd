#pragma once
// Reading the file name a server suggests.
#include <QString>

// The "filename*" (RFC 5987, UTF-8) or else the "filename" parameter of a
// Content-Disposition value; empty when there is none. The result is the
// server's text: callers sanitise it before it names a file.
QString yContentDispositionFileName(const QString &headerValue);
