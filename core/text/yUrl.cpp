/*
 * Cuts URLs and links into parts and joins links to the page they were found on. splitUri parses
 * an address for the functions that need its host or document, while others simply search for a
 * marker or for the last delimiter. yResolveUrl handles a leading "/" and "../" itself and leaves
 * other links to yJoinUrl, which asks yIsAbsoluteLink whether the link may be joined at all;
 * yResolveUrlStandard is a separate route through QUrl. Work is done on views into the caller's
 * strings, copied when a result is returned.
 */
#include "core/text/yUrl.h"

#include "core/text/yTrimText.h"

#include <QUrl>

namespace {

bool startsWithText(QStringView text, QStringView prefix)
{
    return text.startsWith(prefix, Qt::CaseInsensitive);
}

// 1-based position of the last character of text that is one of set; 0 when none.
qsizetype lastDelimiter(QStringView text, QStringView set)
{
    // Counting from 1 makes the result double as a length: first(k) keeps the delimiter and
    // sliced(k) starts right after it. With 0 for "none", sliced(0) is the whole text.
    for (qsizetype i = text.size(); i > 0; --i)
        if (set.contains(text[i - 1]))
            return i;
    return 0;
}

// The text after the first occurrence of marker, or the text itself.
QStringView afterFirst(QStringView text, QStringView marker)
{
    const qsizetype p = text.indexOf(marker);
    return p < 0 ? text : text.sliced(p + marker.size());
}

bool isAsciiDigits(QStringView text)
{
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// A URI taken apart without ever failing: text without "://" is a relative
// reference (path only); an authority that cannot be read leaves the host
// empty. All parts are views into the input.
struct UriParts {
    QStringView scheme;
    QStringView host;
    QStringView port;
    QStringView path;
    QStringView document;
};

UriParts splitUri(QStringView uri)
{
    UriParts parts;
    QStringView rest = yTrimView(uri);
    const qsizetype schemeEnd = rest.indexOf(u"://");
    if (schemeEnd >= 0) {
        parts.scheme = rest.first(schemeEnd);
        rest = rest.sliced(schemeEnd + 3);
        qsizetype authorityEnd = 0;
        while (authorityEnd < rest.size() && rest[authorityEnd] != u'/' && rest[authorityEnd] != u'?'
               && rest[authorityEnd] != u'#')
            ++authorityEnd;
        QStringView hostPort = rest.first(authorityEnd);
        rest = rest.sliced(authorityEnd);
        // User information goes before the colon search below, since it may contain a colon of its
        // own. The last "@" is taken, so an earlier one counts as part of that information.
        const qsizetype at = hostPort.lastIndexOf(u'@');
        if (at >= 0)
            hostPort = hostPort.sliced(at + 1);
        QStringView host = hostPort;
        QStringView afterHost;
        if (hostPort.startsWith(u'[')) {  // IPv6 literal
            // The address itself contains colons, so the port is looked for only after the
            // bracket. The brackets stay in the host; without a closing one the host is empty and
            // the authority is rejected.
            const qsizetype close = hostPort.indexOf(u']');
            host = close < 0 ? QStringView() : hostPort.first(close + 1);
            afterHost = close < 0 ? QStringView() : hostPort.sliced(close + 1);
        } else {
            const qsizetype colon = hostPort.indexOf(u':');
            if (colon >= 0) {
                host = hostPort.first(colon);
                afterHost = hostPort.sliced(colon);
            }
        }
        bool valid = !host.isEmpty();
        if (valid && !afterHost.isEmpty()) {
            // "h:" passes with an empty port, because no digits also count as digits, while "h:8x"
            // loses both host and port. The size of the number is not tested.
            valid = afterHost.startsWith(u':') && isAsciiDigits(afterHost.sliced(1));
            parts.port = afterHost.sliced(1);
        }
        if (valid)
            parts.host = host;
        else
            parts.port = QStringView();
    }
    qsizetype pathEnd = 0;
    while (pathEnd < rest.size() && rest[pathEnd] != u'?' && rest[pathEnd] != u'#')
        ++pathEnd;
    parts.path = rest.first(pathEnd);
    // Without a slash lastIndexOf gives -1, so the slice starts at 0 and the whole path is the
    // document. A path ending in "/" has an empty document.
    parts.document = parts.path.sliced(parts.path.lastIndexOf(u'/') + 1);
    return parts;
}

} // namespace

bool yHasKnownScheme(QStringView link)
{
    // Schemes a page links to; a relative name such as "http.client.html"
    // or "news.html" has no colon after the letters and stays relative.
    static constexpr const char16_t *kSchemes[] = {
        u"http", u"https", u"ftp", u"ftps", u"sftp", u"mailto", u"file", u"javascript", u"data", u"tel",
        u"sms", u"news", u"nntp", u"irc", u"ircs", u"magnet", u"ws", u"wss", u"about", u"git", u"ssh",
        u"telnet", u"gopher", u"feed", u"webcal", u"urn", u"callto", u"skype", u"xmpp",
    };
    const QStringView text = yTrimView(link);
    const qsizetype colon = text.indexOf(u':');
    // Covers both a missing colon and one at the very start, where there is no scheme to compare.
    if (colon <= 0)
        return false;
    const QStringView scheme = text.first(colon);
    // The whole word before the colon must match, so "localhost:80/x" is not taken for a scheme.
    for (const char16_t *known : kSchemes)
        if (scheme.compare(QStringView(known), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// No dot is asked for after "www", so "www2.a.com" counts as well.
bool yIsAbsoluteLink(QStringView link)
{
    return startsWithText(yTrimView(link), u"www") || yHasKnownScheme(link);
}

QString yResolveUrlStandard(const QString &link, const QString &pageUrl, const QString &baseHref)
{
    QUrl base(yTrimView(pageUrl).toString());
    if (!yTrimView(baseHref).isEmpty())
        base = base.resolved(QUrl(yTrimView(baseHref).toString()));
    const QUrl target(yTrimView(link).toString());
    // Nothing absolute can be built on such a base, so the link is returned on its own.
    if (!base.isValid() || base.isRelative())
        return target.toString();
    return base.resolved(target).toString();
}

QString yJoinUrl(const QString &base, const QString &link)
{
    const QStringView trimmedBase = yTrimView(base);
    const QStringView trimmedLink = yTrimView(link);
    if (trimmedBase.isEmpty() || trimmedLink.isEmpty() || yIsAbsoluteLink(trimmedLink))
        return link;
    QString result;
    result.reserve(trimmedBase.size() + 1 + link.size());
    result += trimmedBase;
    if (!trimmedBase.endsWith(u'/'))
        result += u'/';
    result += link.startsWith(u'/') ? QStringView(link).sliced(1) : QStringView(link);
    return result;
}

QString yResolveUrl(const QString &link, const QString &pageUrl, const QString &host)
{
    // Each "../" climbs one level and goes on with the shortened page URL as
    // both page and host. A loop over views of the link, so a long chain
    // costs neither stack nor copies.
    QStringView currentLink = link;
    QString currentPage = pageUrl;
    QString currentHost = host;
    for (;;) {
        const QStringView trimmedLink = yTrimView(currentLink);
        if (trimmedLink.startsWith(u'/')) {
            QString result = currentHost;
            if (!result.endsWith(u'/'))
                result += u'/';
            result += trimmedLink.sliced(1);
            return result;
        }
        // Equal sizes mean that no "../" was taken off, so link itself can be passed without a
        // copy.
        if (!trimmedLink.startsWith(u"../"))
            return yJoinUrl(currentHost, currentLink.size() == link.size() ? link : currentLink.toString());

        QStringView page = yTrimView(currentPage);
        // Without this the last slash would be the trailing one and the step would remove nothing.
        if (page.endsWith(u'/'))
            page.chop(1);
        const qsizetype lastSlash = lastDelimiter(page, u"/");
        const bool onlySchemeSlashes = lastSlash > 0 && lastSlash <= 7 && page.contains(u"http://");
        if (lastSlash > 0 && !onlySchemeSlashes)
            page = page.first(lastDelimiter(page, u"/:"));

        currentLink = trimmedLink.sliced(3);
        // page is a view into currentPage, so it has to be copied out before currentPage is
        // assigned.
        currentHost = page.toString();
        currentPage = currentHost;
    }
}

QString yGetUrlHost(const QString &url, bool withScheme)
{
    if (yTrimView(url).isEmpty())
        return QString();
    // The parts below are views into this string, so it must stay a named variable until the
    // result is built.
    const QString withHttp = startsWithText(url, u"www") ? QStringLiteral("http://") + url : url;
    const UriParts parts = splitUri(withHttp);
    if (parts.host.isEmpty())
        return QString();
    if (!withScheme)
        return parts.host.toString();
    // The scheme is always given (a host such as "httpbin.org" needs it too),
    // and an explicit port is kept so that referer and cookie visit reach the
    // same server as the page.
    QString result;
    result.reserve(parts.scheme.size() + 3 + parts.host.size() + 1 + parts.port.size());
    result += parts.scheme;
    result += u"://";
    result += parts.host;
    if (!parts.port.isEmpty()) {
        result += u':';
        result += parts.port;
    }
    return result;
}

QString yStripUrlScheme(const QString &url)
{
    const qsizetype p = url.indexOf(u"://");
    return p < 0 ? url : url.sliced(p + 3);
}

QString yStripWww(const QString &text)
{
    const qsizetype p = text.indexOf(u"www.");
    return p < 0 ? text : text.sliced(p + 4);
}

QString yGetUrlSiteKey(const QString &url)
{
    QStringView key = afterFirst(afterFirst(yTrimView(url), u"://"), u"www.");
    if (key.endsWith(u'/'))
        key.chop(1);
    return key.toString();
}

QString yGetUrlDomain(const QString &url, bool addHttp, bool keepWww)
{
    QStringView domain = afterFirst(yTrimView(url), u"://");
    const qsizetype slash = domain.indexOf(u'/');
    if (slash >= 0)
        domain = domain.first(slash);
    if (!keepWww)
        domain = afterFirst(domain, u"www.");
    if (!addHttp)
        return domain.toString();
    QString result = QStringLiteral("http://");
    result += domain;
    return result;
}

// The last dot, slash or colon decides: "/p/b.jpg?x=1" gives ".jpg?x=1", while "/p.d/b" gives ""
// because the slash comes after the dot.
QString yGetUrlFileExt(const QString &url)
{
    const qsizetype k = lastDelimiter(url, u"./:");
    if (k >= 1 && url[k - 1] == u'.')
        return url.sliced(k - 1);
    return QString();
}

// An empty text passes. "=" is refused too, although file systems commonly allow it.
bool yIsValidFileText(const QString &text)
{
    static constexpr QStringView invalid = u"\"*/:<=>?\\|";
    for (QChar c : text)
        if (invalid.contains(c))
            return false;
    return true;
}

QString yGetUrlFileExtEx(const QString &url)
{
    QString ext = yGetUrlFileExt(url);
    if (!ext.isEmpty() && !yIsValidFileText(ext))
        return QString();
    return ext;
}

// Any query stays: "/p/a.jpg?x=1" gives "a.jpg?x=1", where yGetUrlDocument gives "a.jpg".
QString yGetUrlFileName(const QString &url)
{
    return url.sliced(lastDelimiter(url, u"/:"));
}

QString yGetUrlDocument(const QString &url)
{
    return splitUri(url).document.toString();
}

QString yGetUrlDocumentExt(const QString &url)
{
    // The temporary parts may go away here, since the view refers to the characters of url.
    const QStringView document = splitUri(url).document;
    const qsizetype dot = document.lastIndexOf(u'.');
    return dot < 0 ? QString() : document.sliced(dot).toString();
}

QString yIncludeTrailingSlash(const QString &text)
{
    return text.endsWith(u'/') ? text : text + u'/';
}

QString yStripLeadingDots(const QString &text)
{
    qsizetype stop = 0;  // 0-based; the last character is never examined
    // size() is signed, so an empty text gives the limit -1 and the loop does not start. "../../a"
    // becomes "a", and "../" becomes "/".
    while (stop < text.size() - 1 && (text[stop] == u'.' || text[stop] == u'/'))
        ++stop;
    return stop == 0 ? text : text.sliced(stop);
}

QString yExtractUrl(const QString &text)
{
    qsizetype p = text.indexOf(u"http://");
    if (p < 0)
        p = text.indexOf(u"www.");
    if (p < 0)
        p = text.indexOf(u"ftp://");
    if (p < 0)
        return text;
    QStringView url = QStringView(text).sliced(p);
    // The closing marks are ranked as well: a double quote counts only when no single quote
    // follows, and ")" only when neither does. With none of them the URL runs to the end of the
    // text.
    qsizetype q = url.indexOf(u'\'');
    if (q < 0)
        q = url.indexOf(u'"');
    if (q < 0)
        q = url.indexOf(u')');
    if (q >= 0)
        url = url.first(q);
    return url.toString();
}

QString yExtractNumber(const QString &text)
{
    const QStringView trimmed = yTrimView(text);
    if (trimmed.isEmpty())
        return text;
    qsizetype start = 0;
    // Starting at 1 to 9 skips leading zeros: "007,120 KB" gives "7120". A text without such a
    // digit gives "", while a blank text comes back unchanged.
    while (start < trimmed.size() && (trimmed[start] < u'1' || trimmed[start] > u'9'))
        ++start;
    QString digits;
    for (QChar c : trimmed.sliced(start)) {
        if (c == u',')
            continue;
        if (c < u'0' || c > u'9')
            break;
        digits += c;
    }
    return digits;
}
