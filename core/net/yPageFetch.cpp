/*
 * Loads pages through TyaIdHttp and takes a URL out of the text, or asks for a file's headers and
 * takes its size or time. GetFinalFileUrl splits the sign into markers, gets the page from
 * yGetHtml and passes both to urlAfterMarker. The size and time queries share headInfo, which logs
 * a failed request and hands back the initial values. yGetHtml lets exceptions through, so a
 * direct caller must be ready for them.
 */
#include "core/net/yPageFetch.h"

#include "core/net/TyaIdHttp.h"
#include "core/base/yDebugLog.h"
#include "core/text/yRecords.h"
#include "shared/yTextCodec.h"

namespace {

QString exceptionText(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

// The markers of a sign: "&&" and line breaks separate them; empty ones
// can never match and are left out.
QStringList markersOf(const QString &sign)
{
    // Turning "&&" into a line break lets one split handle both separators: "src=&&href=" gives
    // the markers "src=" and "href=".
    QString text = sign;
    text.replace(QLatin1String("&&"), QLatin1String("\n"));
    QStringList markers;
    for (const QString &marker : ySplitLines(text))
        if (!marker.isEmpty())
            markers.append(marker);
    return markers;
}

// The second character is looked for only when the first is absent; without either, the text comes
// back whole.
QString cutBefore(const QString &text, QChar first, QChar second)
{
    qsizetype at = text.indexOf(first);
    if (at < 0)
        at = text.indexOf(second);
    return at < 0 ? text : text.left(at);
}

QString urlAfterMarker(const QString &page, const QStringList &markers, int matchIndex)
{
    int skipped = 0;
    // The page is searched line by line, so a marker and its URL must stand on the same line.
    for (const QString &rawLine : ySplitLines(page.trimmed())) {
        QString line = rawLine.trimmed();
        qsizetype at = -1;
        qsizetype markerLength = 0;
        // The order in the sign decides: the first marker found is used, even if another one
        // stands further left in the line.
        for (const QString &marker : markers) {
            at = line.indexOf(marker);
            if (at >= 0) {
                markerLength = marker.size();
                break;
            }
        }
        if (at < 0)
            continue;
        // Lines are counted, not occurrences: a line with two markers counts once. With matchIndex
        // 2 two matching lines are passed over and the third is used; a negative index acts like
        // 0.
        if (matchIndex > 0 && skipped < matchIndex) {
            ++skipped;
            continue;
        }
        line = yDequote(line.mid(at + markerLength).trimmed());
        line = cutBefore(line, QLatin1Char('"'), QLatin1Char('\''));
        line = cutBefore(line, QLatin1Char(';'), QLatin1Char(','));
        return line.trimmed();
    }
    return QString();
}

// HEAD for a file's entity headers; the record keeps its initial values
// when the request fails.
TyaHttpResponse headInfo(const QString &url, bool useCookie, bool useReferer, const QString &errorPrefix)
{
    TyaHttpResponse info;
    // Set before the request, so a failure leaves -1, which differs from the 0 of an empty file.
    info.ContentLength = -1;
    info.LastModified = 0;
    try {
        TyaIdHttp http(url, useCookie, useReferer, false, false);
        http.Head(&info);
    } catch (const std::exception &e) {
        yDebugLog(errorPrefix + url + QStringLiteral("|Error:") + exceptionText(e), 0, true);
    }
    return info;
}

} // namespace

QString yGetHtml(const QString &url, bool useCookie, bool useReferer, int retryCount, bool useHead,
                 bool useRedirects)
{
    TyaIdHttp http(url, useCookie, useReferer, useHead, useRedirects);
    const QString result = http.Get(retryCount);
    if (result.trimmed().isEmpty())
        yDebugLog(QStringLiteral("Warning! yGetHtml return Empty. Url: ") + url, 0, true);
    return result;
}

QString GetFinalFileUrl(const QString &url, const QString &sign, bool useCookie, bool useReferer,
                        int retryCount, int matchIndex)
{
    QString result;
    // A blank URL ends here without a request or a log entry.
    if (url.trimmed().isEmpty())
        return result;
    try {
        const QString page = yGetHtml(url, useCookie, useReferer, retryCount, false, true);
        result = urlAfterMarker(page, markersOf(sign), matchIndex);
    } catch (const std::exception &e) {
        yDebugLog(QStringLiteral("Error! GetFinalFileUrl. Url: ") + url + QStringLiteral("|Sign: ") + sign, 0, true);
        yDebugLog(exceptionText(e), 0, true);
        // Control goes on to the "Not Found!" entry below, so a failed fetch is logged there as
        // well.
        result.clear();
    }
    if (result.isEmpty())
        yDebugLog(QStringLiteral("Not Found! GetFinalFileUrl. Url: ") + url + QStringLiteral("|Sign: ") + sign, 0, true);
    return result;
}

double yURLGetSize(const QString &url, bool useCookie, bool useReferer)
{
    const TyaHttpResponse info = headInfo(url, useCookie, useReferer, QStringLiteral("yURLGetSize error. Url: "));
    // 2048 bytes give 2.0. The initial -1 becomes about -0.001, so callers must test for a
    // negative value, not for -1.
    return double(info.ContentLength) / 1024.0;
}

double yURLGetTime(const QString &url, bool useCookie, bool useReferer)
{
    const TyaHttpResponse info = headInfo(url, useCookie, useReferer, QStringLiteral("yURLGetTime error. Url: "));
    return info.LastModified;
}
