#pragma once
// Reading HTTP response headers.

#include <QString>
#include <QStringList>

// True for the media types "text/html", "text/xml" and "text/plain" (any
// case, parameters ignored); an empty media type gives the default.
bool yIsTextContentType(const QString &contentType, bool def);

// The value of every "Set-Cookie:" line cut before its first ";", joined with
// "; " in header order ("a=1; b=2"); empty when there is none.
QString yGetSetCookies(const QStringList &rawHeaders);

// "text/html; charset=UTF-8" -> "text/html" (trimmed, case kept).
QString yMediaType(const QString &contentType);
// The charset parameter of a Content-Type ("" when none), unquoted.
QString yContentTypeCharset(const QString &contentType);

// The first header of that name in "Name: value" lines, case-insensitive;
// "" when missing.
QString yHeaderValue(const QStringList &rawHeaders, const QString &name);

// Takes one header line as libcurl hands it over (line end included) into
// the response being read: a status line starts a new response (after a
// redirect or a 1xx answer: only the last one is kept), a line starting with
// white space continues the previous header, the empty line ends the
// headers (answers true). Status code -1 when the status line has none.
bool yTakeHeaderLine(QString line, QString &statusLine, int &statusCode, QStringList &rawHeaders);

// An HTTP date (RFC 7231 and the older forms) as a local OLE date-time
// (days since 30 December 1899); 0 when the text is no date.
double yHttpDateToOle(const QString &httpDate);
