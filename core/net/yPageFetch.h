#pragma once
// Fetching pages and asking servers about files, for the parsers, value
// operations and item parser. All synchronous; called on worker threads.

#include <QString>

// The page text of a URL (http and https alike). Throws TyaHttpError after
// the retries are used up, or at once for 400, 404 and 10038. An empty page
// (also content that is not text, with the HEAD check on) is logged.
QString yGetHtml(const QString &url, bool useCookie, bool useReferer, int retryCount, bool useHead,
                 bool useRedirects);

// Fetches a page and takes the URL written after a marker. sign holds
// alternative markers separated by "&&"; matchIndex is the 0-based number of
// the matching line to use. "" when nothing is found; never throws.
QString GetFinalFileUrl(const QString &url, const QString &sign, bool useCookie, bool useReferer,
                        int retryCount, int matchIndex);

// The size the server gives for a file, in kilobytes (a HEAD request without
// redirects); negative when it gives none or the request fails. Never throws.
double yURLGetSize(const QString &url, bool useCookie, bool useReferer);

// The Last-Modified date-time of a file (OLE date); 0 when the server gives
// none or the request fails. Never throws.
double yURLGetTime(const QString &url, bool useCookie, bool useReferer);
