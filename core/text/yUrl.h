#pragma once
// Taking URLs apart and putting them together. Every function is a pure,
// re-entrant string operation that never fails: malformed input yields the
// input unchanged or an empty string. Positions are 1-based in the comments.
// Starts-with / ends-with tests ignore case; contains / position searches
// are case-sensitive (a search for "www." does not find "WWW.").

#include <QString>

// A known scheme followed by ":" ("http:", "ftp:", "mailto:", ...).
bool yHasKnownScheme(QStringView link);
// "www." and a host name ("www.example.com/a"): a link without scheme.
// A page name that merely begins with the letters ("WWW-Access.html",
// "www.html") is not one.
bool yStartsWithWwwHost(QStringView link);
// A link that is taken as it is: a known scheme, or "www." + host at its start.
bool yIsAbsoluteLink(QStringView link);
// A link resolved as browsers do (RFC 3986) against the page's URL, or
// against the page's <base href> (itself resolved against the page) when it
// has one. Blanks around the link are dropped.
QString yResolveUrlStandard(const QString &link, const QString &pageUrl, const QString &baseHref = QString());
// The URL up to its first "#": the fragment is never sent and never makes
// another page.
QString yUrlWithoutFragment(const QString &url);
// Joins a link to a base: absolute links (yIsAbsoluteLink) and empty
// operands pass unchanged; anything else is appended after one "/".
QString yJoinUrl(const QString &base, const QString &link);

// Resolves a link found on pageUrl; host is the page's host with scheme.
// Plain relative links join the host root; each "../" strips one segment
// of the page URL.
QString yResolveUrl(const QString &link, const QString &pageUrl, const QString &host);

// With scheme: scheme + "://" + host, plus ":" + port when the URL names
// one, so links, referer and cookie visit stay on that server. Without
// scheme: the bare host name, never a port. A URL starting with "www" counts
// as "http://"; anything else without "://", or with an unreadable
// authority, gives "".
QString yGetUrlHost(const QString &url, bool withScheme);

QString yStripUrlScheme(const QString &url);   // drops up to the first "://"
QString yStripWww(const QString &text);        // drops up to the first "www."
QString yGetUrlSiteKey(const QString &url);    // key of the site logins
QString yGetUrlDomain(const QString &url, bool addHttp, bool keepWww);

QString yGetUrlFileExt(const QString &url);    // ".ext" with any query, or ""
QString yGetUrlFileExtEx(const QString &url);  // the same, "" when unusable in a file name
bool yIsValidFileText(const QString &text);    // no character that is illegal in file names

QString yGetUrlFileName(const QString &url);     // after the last "/" or ":"
QString yGetUrlDocument(const QString &url);     // last path segment, no query/fragment
QString yGetUrlDocumentExt(const QString &url);  // its extension with the dot, or ""

QString yIncludeTrailingSlash(const QString &text);
QString yStripLeadingDots(const QString &text);  // leading "." and "/" (never the last character)

QString yExtractUrl(const QString &text);     // first URL in free text, or the text unchanged
QString yExtractNumber(const QString &text);  // digits of the first number ("1,234" -> "1234")
