/*
 * Passes URLs and texts through unchanged, or answers empty for the host, document and extension
 * queries.
 */
#include "core/yUrl.h"

// The link is the second argument here but the first in yResolveUrl; both return it as it came,
// relative or not.
QString yJoinUrl(const QString &, const QString &link) { return link; }
QString yResolveUrl(const QString &link, const QString &, const QString &) { return link; }
QString yGetUrlHost(const QString &, bool) { return QString(); }
QString yStripUrlScheme(const QString &url) { return url; }
QString yStripWww(const QString &text) { return text; }
QString yGetUrlSiteKey(const QString &url) { return url; }
QString yGetUrlDomain(const QString &url, bool, bool) { return url; }
QString yGetUrlFileExt(const QString &) { return QString(); }
QString yGetUrlFileExtEx(const QString &) { return QString(); }
// Accepts every text, the empty one included, so a caller cannot rely on it to filter names.
bool yIsValidFileText(const QString &) { return true; }
QString yGetUrlFileName(const QString &url) { return url; }
QString yGetUrlDocument(const QString &) { return QString(); }
QString yGetUrlDocumentExt(const QString &) { return QString(); }
QString yIncludeTrailingSlash(const QString &text) { return text; }
QString yStripLeadingDots(const QString &text) { return text; }
QString yExtractUrl(const QString &text) { return text; }
QString yExtractNumber(const QString &text) { return text; }
