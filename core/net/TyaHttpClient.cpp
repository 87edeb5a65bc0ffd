/*
 * Sends HTTP requests through one libcurl easy handle and follows redirects itself, a hop at a
 * time. execute loops over the hops; for each one executeOnce has applyOptions set up the handle,
 * runs the transfer and turns the result into a response. During the transfer libcurl calls the
 * static callbacks, which reach the client through their self pointer and share m_transfer with
 * executeOnce: they fill the response there and note aborts, byte counts and the read timeout.
 * That state is valid only while executeOnce runs, as it points to its local response. get, head
 * and post add exceptions on top of execute.
 */
#include "core/net/TyaHttpClient.h"

#include "core/net/TyaConnectionReuse.h"
#include "core/net/TyaCurlMulti.h"
#include "core/net/TyaHttpError.h"
#include "core/net/yCookiePairs.h"
#include "core/net/yCurlProxy.h"
#include "core/net/yCurlTrust.h"
#include "core/net/yHttpHeaders.h"

#include <QUrl>

namespace {

// Statuses such as 300 and 304 are left out, so they end the loop in execute as ordinary answers.
bool isRedirectStatus(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool isHttpUrl(const QString &url)
{
    return url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

// Scheme, host and port; credentials must not follow a redirect elsewhere.
QString authorityOf(const QString &url)
{
    const QUrl u(url);
    return u.scheme().toLower() + QLatin1String("://") + u.host().toLower() + QLatin1Char(':')
        + QString::number(u.port(u.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80));
}

// A CR or LF inside a header would end its line and start another one, so applyOptions leaves out
// a header for which this is true.
bool hasControlChars(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() < 32 || c.unicode() == 127)
            return true;
    return false;
}

QByteArray bytesFor(const QString &text)
{
    return text.toUtf8();
}

// Links taken from pages often hold spaces or raw non-ASCII characters,
// which libcurl refuses or sends as they are; after the host they are
// percent-encoded the way browsers do. Existing escapes stay as they are.
QByteArray requestUrlBytes(const QString &url)
{
    const QByteArray bytes = url.trimmed().toUtf8();
    const qsizetype scheme = bytes.indexOf("://");
    qsizetype pathStart = bytes.size();
    // The search starts after "://", otherwise the slashes of the scheme would be taken for the
    // start of the path. Without a slash, question mark or hash after the host, pathStart stays at
    // the end and nothing is encoded.
    for (qsizetype i = scheme < 0 ? 0 : scheme + 3; i < bytes.size(); ++i) {
        if (bytes[i] == '/' || bytes[i] == '?' || bytes[i] == '#') {
            pathStart = i;
            break;
        }
    }
    QByteArray out = bytes.left(pathStart);
    static const char hex[] = "0123456789ABCDEF";
    for (qsizetype i = pathStart; i < bytes.size(); ++i) {
        // Unsigned, so that UTF-8 bytes from 0x80 up compare as large values and c >> 4 stays
        // within the hex table. For example "/b c%20é" becomes "/b%20c%20%C3%A9"; the percent sign
        // is not encoded, which is what leaves existing escapes alone.
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c <= 0x20 || c >= 0x7F) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        } else {
            out += char(c);
        }
    }
    return out;
}

} // namespace

TyaHttpClient::TyaHttpClient() = default;

TyaHttpClient::~TyaHttpClient() = default;

// Names match without regard to case, and since additions go through here the list holds at most
// one entry per name. A replaced value keeps the spelling of the name first given.
void TyaHttpClient::setHeader(const QString &name, const QString &value)
{
    for (qsizetype i = 0; i < m_headers.size(); ++i) {
        if (m_headers[i].first.compare(name, Qt::CaseInsensitive) == 0) {
            if (value.isEmpty())
                m_headers.removeAt(i);
            else
                m_headers[i].second = value;
            // Leaving at once matters after removeAt, which has shifted the later entries under
            // the loop's index.
            return;
        }
    }
    if (!value.isEmpty())
        m_headers.append({name, value});
}

void TyaHttpClient::setRange(qint64 from, qint64 to)
{
    // A negative start becomes 0 because -1 in m_rangeFrom means that no range is asked for.
    m_rangeFrom = from < 0 ? 0 : from;
    m_rangeTo = to;
}

void TyaHttpClient::enableCookies()
{
    // Without a handle the flag stays false, so cookiesEnabled does not report a store that does
    // not exist.
    if (m_cookiesEnabled || !m_easy)
        return;
    // An empty file name switches on libcurl's in-memory store for this handle.
    curl_easy_setopt(m_easy.handle(), CURLOPT_COOKIEFILE, "");
    m_cookiesEnabled = true;
}

void TyaHttpClient::clearCookies()
{
    // "ALL" is libcurl's command to erase the cookies held in memory, not a cookie line.
    if (m_cookiesEnabled && m_easy)
        curl_easy_setopt(m_easy.handle(), CURLOPT_COOKIELIST, "ALL");
}

void TyaHttpClient::addCookies(const QString &host, const QString &cookies)
{
    if (!m_easy)
        return;
    const QList<QByteArray> lines = yCookieStoreLines(host, cookies);
    if (lines.isEmpty())
        return;
    // Called only once there is something to add, so unusable input does not switch the store on.
    // It also sets the flag without which clearCookies would do nothing.
    enableCookies();
    for (const QByteArray &line : lines)
        curl_easy_setopt(m_easy.handle(), CURLOPT_COOKIELIST, line.constData());
}

// Works on local copies of the headers, address and method, so what a redirect changes holds for
// the later hops of this call but not for the next call. The outcome is also kept in m_last,
// failures included.
TyaHttpResponse TyaHttpClient::execute(Method method, const QString &url, const QByteArray &body,
                                       const QString &contentType)
{
    QList<QPair<QString, QString>> headers = m_headers;
    QString current = url;
    QList<QStringList> redirectHeaders;
    TyaHttpResponse response;
    for (int hop = 0;; ++hop) {
        response = executeOnce(method, current, body, contentType, headers);
        // executeOnce answers with a new response for each hop, so the headers of the redirects
        // passed so far are put back every time.
        response.RedirectHeaders = redirectHeaders;
        if (response.TransportFailed() || !m_followRedirects || !isRedirectStatus(response.StatusCode))
            break;
        char *target = nullptr;
        if (curl_easy_getinfo(m_easy.handle(), CURLINFO_REDIRECT_URL, &target) != CURLE_OK || !target)
            break; // a redirect status without a usable Location is the answer
        // The target string belongs to the handle and is copied before the next transfer replaces
        // it. With libcurl's own following switched off, it gives here the absolute address it
        // would have gone to.
        const QString next = QString::fromUtf8(target);
        if (!isHttpUrl(next)) {
            response.CurlCode = CURLE_UNSUPPORTED_PROTOCOL;
            response.ErrorText = QStringLiteral("Redirect to an unsupported address refused: ") + next;
            break;
        }
        // hop 0 is the original request, so with a limit of 15 up to 15 redirects are followed,
        // making 16 requests; a sixteenth redirect ends in this error.
        if (hop >= m_maxRedirects) {
            response.CurlCode = CURLE_TOO_MANY_REDIRECTS;
            response.ErrorText = QStringLiteral("Maximum number of redirects exceeded (%1)").arg(m_maxRedirects);
            break;
        }
        // Runs after both checks, so a refused target is not reported. An exception from the
        // handler is swallowed and the redirect is followed all the same.
        if (m_redirectHandler) {
            try {
                m_redirectHandler(next);
            } catch (...) {
            }
        }
        // Removed credentials stay removed for the rest of the chain, even if a later hop leads
        // back to the first server. The loop runs backwards so that removeAt does not move entries
        // still to be looked at.
        if (authorityOf(next) != authorityOf(current)) {
            // Credentials given for one server are not handed to another.
            for (qsizetype i = headers.size() - 1; i >= 0; --i) {
                const QString &name = headers[i].first;
                if (name.compare(QLatin1String("Cookie"), Qt::CaseInsensitive) == 0
                    || name.compare(QLatin1String("Authorization"), Qt::CaseInsensitive) == 0)
                    headers.removeAt(i);
            }
        }
        // After 301, 302 or 303 a POST goes on as a GET without body or Content-Type; 307 and 308
        // repeat it with both. The change lasts, so a 302 followed by a 307 stays a GET. HEAD
        // stays HEAD throughout.
        if (method == Method::Post && response.StatusCode != 307 && response.StatusCode != 308)
            method = Method::Get;
        redirectHeaders.append(response.RawHeaders);
        current = next;
    }
    m_last = response;
    return response;
}

// The handle keeps its options between requests, so each one is set or reset here; an option
// skipped when unused would carry over from the request before. libcurl copies the strings passed,
// which is why temporaries will do.
void TyaHttpClient::applyOptions(Method method, const QString &url, const QByteArray &body,
                                 const QString &contentType, const QList<QPair<QString, QString>> &headers)
{
    CURL *curl = m_easy.handle();
    curl_easy_setopt(curl, CURLOPT_URL, requestUrlBytes(url).constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are left to execute, which has to check the target, report it and drop credentials
    // before each hop.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    switch (method) {
    case Method::Head:
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
        break;
    case Method::Get:
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
        break;
    case Method::Post:
        curl_easy_setopt(curl, CURLOPT_NOBODY, 0L);
        // The size has to be set before COPYPOSTFIELDS, which uses it to know how much to copy;
        // without it the body would be cut at its first zero byte.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
        curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, body.constData());
        break;
    }

    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(m_connectTimeoutMs > 0 ? m_connectTimeoutMs : 0));
    const QByteArray agent = bytesFor(m_userAgent);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, m_userAgent.isEmpty() ? nullptr : agent.constData());
    const QByteArray referer = bytesFor(m_referer);
    curl_easy_setopt(curl, CURLOPT_REFERER, m_referer.isEmpty() ? nullptr : referer.constData());
    if (m_rangeFrom >= 0) {
        // from 100 to 199 gives "100-199"; from 100 with no end gives "100-", meaning the rest.
        const QByteArray range = QByteArray::number(m_rangeFrom) + '-'
            + (m_rangeTo >= 0 ? QByteArray::number(m_rangeTo) : QByteArray());
        curl_easy_setopt(curl, CURLOPT_RANGE, range.constData());
    } else {
        curl_easy_setopt(curl, CURLOPT_RANGE, nullptr);
    }

    m_requestHeaders.clear();
    // A name with nothing after the colon tells libcurl to leave out the header it would add by
    // itself.
    m_requestHeaders.append("Expect:"); // no 100-continue round trip before a POST body
    if (method == Method::Post && !contentType.isEmpty())
        m_requestHeaders.append("Content-Type: " + bytesFor(contentType));
    for (const auto &header : headers) {
        if (hasControlChars(header.first) || hasControlChars(header.second))
            continue;
        m_requestHeaders.append(bytesFor(header.first + QLatin1String(": ") + header.second));
    }
    // libcurl does not copy this list, so it lives in a member and must stay unchanged until the
    // transfer has ended.
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, m_requestHeaders.get());

    yCurlSetProxy(curl, m_proxy);
    // Keeps a proxy's answer to CONNECT away from onHeader, which would otherwise read it as the
    // server's.
    curl_easy_setopt(curl, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    yCurlSetTrust(curl, m_caFile);

    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &TyaHttpClient::onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &TyaHttpClient::onWrite);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
    // Progress calls are off by default in libcurl, and onProgress is needed even without a
    // progress handler because it checks the read timeout.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &TyaHttpClient::onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(curl, CURLOPT_PREREQFUNCTION, &TyaHttpClient::onPrereq);
    curl_easy_setopt(curl, CURLOPT_PREREQDATA, this);
}

// Makes one hop, with at most one immediate repeat on a new connection. Failures are put in the
// response, not thrown.
TyaHttpResponse TyaHttpClient::executeOnce(Method method, const QString &url, const QByteArray &body,
                                           const QString &contentType,
                                           const QList<QPair<QString, QString>> &headers)
{
    TyaHttpResponse response;
    response.EffectiveUrl = url;
    if (!m_easy) {
        response.CurlCode = CURLE_FAILED_INIT;
        response.ErrorText = QStringLiteral("The HTTP client could not be created");
        return response;
    }
    char errorBuffer[CURL_ERROR_SIZE] = {};
    try {
        applyOptions(method, url, body, contentType, headers);
    } catch (...) {
        response.CurlCode = CURLE_OUT_OF_MEMORY;
        response.ErrorText = QStringLiteral("Out of memory");
        return response;
    }
    curl_easy_setopt(m_easy.handle(), CURLOPT_ERRORBUFFER, errorBuffer);

    CURL *curl = m_easy.handle();
    // Both options are written each time, also as 0, because the repeat below leaves them at 1 on
    // the handle.
    const long noReuse = TyaConnectionReuse::Instance().Forbidden(url) ? 1L : 0L;
    curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, noReuse);
    curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, noReuse);
    // Pages of a host that offers HTTP/2 over TLS share its connection.
    const QString origin =
        url.startsWith(QLatin1String("https:"), Qt::CaseInsensitive) ? TyaConnectionReuse::HostOf(url) : QString();
    m_transfer = Transfer{};
    m_transfer.response = &response;
    m_transfer.readTimeOut = TyaReadTimeOut(m_readTimeoutMs);
    m_transfer.origin = origin;
    CURLcode code = m_easy.perform(origin);
    long connects = 0;
    bool leftovers = false;
    // A transfer stopped by a handler or by the read timeout is not repeated. Zero new connections
    // means that the request went out on a reused one, which may have been closed by the other end
    // in the meantime.
    if (code != CURLE_OK && !m_transfer.aborted && !m_transfer.readTimeOut.TimedOut()
        && curl_easy_getinfo(curl, CURLINFO_NUM_CONNECTS, &connects) == CURLE_OK
        && yRetryOnNewConnection(int(code), QString::fromUtf8(errorBuffer), connects == 0, m_transfer.bodyBytes > 0,
                                 m_transfer.headerBytes > 0, leftovers)) {
        // A stale connection, not this request: once more at once on a new
        // one, outside the caller's retries and back-off.
        if (leftovers)
            TyaConnectionReuse::Instance().Forbid(url);
        // Drops what the first attempt left behind, so that its headers, body and error text do
        // not mix with those of the second.
        response = TyaHttpResponse();
        response.EffectiveUrl = url;
        errorBuffer[0] = 0;
        curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
        m_transfer = Transfer{};
        m_transfer.response = &response;
        m_transfer.readTimeOut = TyaReadTimeOut(m_readTimeoutMs);
        m_transfer.origin = origin;
        code = m_easy.perform(origin);
    }
    yCurlNoteProxyAuth(curl, m_proxy);
    response.HttpVersion = m_easy.httpVersion();
    // The buffer is a local array while the handle lives on, so libcurl must let go of it before
    // this function returns.
    curl_easy_setopt(m_easy.handle(), CURLOPT_ERRORBUFFER, static_cast<char *>(nullptr));
    // The copy keeps the abort and timeout marks for the error text below, while the reset clears
    // the pointer to the local response.
    const Transfer transfer = m_transfer;
    m_transfer = Transfer{};

    long status = 0;
    curl_easy_getinfo(m_easy.handle(), CURLINFO_RESPONSE_CODE, &status);
    // libcurl gives 0 when no status line came in, which is reported as -1.
    response.StatusCode = status > 0 ? int(status) : -1;
    if (code != CURLE_OK) {
        response.CurlCode = int(code);
        // Checked first because libcurl only sees that a callback stopped the transfer; the code
        // is changed here so that callers can tell a timeout from an abort.
        if (transfer.readTimeOut.TimedOut()) {
            response.CurlCode = CURLE_OPERATION_TIMEDOUT;
            response.ErrorText = QStringLiteral("Read timed out.");
        } else if (transfer.aborted) {
            response.ErrorText = QStringLiteral("Aborted.");
        } else {
            // libcurl may quote a proxy address with its password.
            response.ErrorText = yHideUrlPasswords(errorBuffer[0] ? QString::fromUtf8(errorBuffer)
                                                                  : QString::fromUtf8(curl_easy_strerror(code)));
        }
    }
    const QString lengthText = response.Header(QStringLiteral("Content-Length"));
    bool lengthOk = false;
    const qint64 length = lengthText.toLongLong(&lengthOk);
    // "1024" gives 1024; a missing, unreadable or negative length gives -1.
    response.ContentLength = lengthOk && length >= 0 ? length : -1;
    response.ContentType = response.Header(QStringLiteral("Content-Type"));
    response.LastModified = yHttpDateToOle(response.Header(QStringLiteral("Last-Modified")));
    return response;
}

// A transport failure carries status -1 and the curl code, an HTTP error its status, such as 404.
// execute has stored the response by then, so lastResponse still has it after the throw.
TyaHttpResponse TyaHttpClient::checked(TyaHttpResponse response)
{
    if (response.TransportFailed())
        throw TyaHttpError(response.FailureMessage(), -1, response.CurlCode);
    if (response.StatusCode >= 400)
        throw TyaHttpError(response.FailureMessage(), response.StatusCode);
    return response;
}

TyaHttpResponse TyaHttpClient::get(const QString &url)
{
    return checked(execute(Method::Get, url));
}

TyaHttpResponse TyaHttpClient::head(const QString &url)
{
    return checked(execute(Method::Head, url));
}

TyaHttpResponse TyaHttpClient::post(const QString &url, const QByteArray &body, const QString &contentType)
{
    return checked(execute(Method::Post, url, body, contentType));
}

// Called by libcurl for each header line, including those of 1xx answers before the final one.
// Returning anything but the full size stops the transfer with a write error.
size_t TyaHttpClient::onHeader(char *data, size_t size, size_t count, void *self)
{
    auto *client = static_cast<TyaHttpClient *>(self);
    Transfer &t = client->m_transfer;
    const size_t total = size * count;
    t.readTimeOut.Activity();
    // Only the first line of a transfer is passed on, as headerBytes is still 0 then.
    if (t.headerBytes == 0)
        TyaCurlMulti::Instance().LearnFromStatusLine(t.origin, data, total);
    t.headerBytes += qint64(total);
    if (!t.response)
        return total;
    try {
        TyaHttpResponse &r = *t.response;
        int status = -1;
        if (yTakeHeaderLine(QString::fromLatin1(data, qsizetype(total)), r.StatusLine, status, r.RawHeaders)) {
            t.headersDone = true;
            bool statusOk = false;
            // The second word of the status line: "HTTP/1.1 302 Found" gives 302.
            const int code = r.StatusLine.section(QLatin1Char(' '), 1, 1).toInt(&statusOk);
            // Matches the test in execute: a redirect status without a Location is the final
            // answer, so its body is kept.
            t.discardBody = client->m_followRedirects && statusOk && isRedirectStatus(code)
                && !yHeaderValue(r.RawHeaders, QStringLiteral("Location")).isEmpty();
            // The discard mark has to be set before this, as it keeps followed redirects from the
            // handler.
            if (client->m_headersHandler && !t.discardBody && statusOk && code >= 200
                && !client->m_headersHandler(code, r.RawHeaders)) {
                t.aborted = true;
                return 0;
            }
        } else if (r.RawHeaders.isEmpty()) {
            // A new response begins (after 1xx answers).
            t.headersDone = false;
            t.discardBody = false;
        }
    } catch (...) {
        t.aborted = true;
        return 0;
    }
    return total;
}

size_t TyaHttpClient::onWrite(char *data, size_t size, size_t count, void *self)
{
    auto *client = static_cast<TyaHttpClient *>(self);
    Transfer &t = client->m_transfer;
    const size_t total = size * count;
    t.readTimeOut.Activity();
    // Counted before the discard test, so executeOnce knows that a body had begun even when
    // nothing was kept.
    t.bodyBytes += qint64(total);
    // Claiming the bytes as taken lets the transfer of a redirect's body run to its end instead of
    // failing.
    if (t.discardBody || !t.response)
        return total;
    try {
        if (client->m_writeHandler) {
            if (!client->m_writeHandler(data, qsizetype(total))) {
                t.aborted = true;
                return 0;
            }
        } else {
            t.response->Body.append(data, qsizetype(total));
        }
    } catch (...) {
        // An exception must not pass through libcurl's C code, so it becomes an abort, like a
        // false answer from the handler.
        t.aborted = true;
        return 0;
    }
    return total;
}

// libcurl calls this when the connection is ready and the request is about to be sent. Arming the
// read timeout only now leaves the time spent connecting to the connect timeout.
int TyaHttpClient::onPrereq(void *self, char *, char *, int, int)
{
    auto *client = static_cast<TyaHttpClient *>(self);
    client->m_transfer.readTimeOut.Arm();
    return CURL_PREREQFUNC_OK;
}

int TyaHttpClient::onProgress(void *self, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal,
                              curl_off_t ulNow)
{
    auto *client = static_cast<TyaHttpClient *>(self);
    Transfer &t = client->m_transfer;
    // libcurl calls this also while no data moves, which is how a stalled transfer gets noticed.
    // aborted stays false here, so executeOnce reports a timeout.
    if (t.readTimeOut.Expired(dlNow, ulNow))
        return 1;
    // Progress of a redirect's body is not reported, as the caller does not receive that body.
    if (client->m_progressHandler && !t.discardBody) {
        try {
            if (!client->m_progressHandler(qint64(dlTotal), qint64(dlNow), qint64(ulTotal), qint64(ulNow))) {
                t.aborted = true;
                return 1;
            }
        } catch (...) {
            t.aborted = true;
            return 1;
        }
    }
    return 0;
}
