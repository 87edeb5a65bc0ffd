/*
 * Runs one HTTP, HTTPS or FTP request on the calling thread's libcurl handle and turns the outcome
 * into a TyaTransferResult. Perform resets the handle, sets the options for the request and runs
 * it; meanwhile libcurl calls back into the functions below, which reach the request and the
 * result through one Context. Header lines fill the result, body bytes pay the speed limits and
 * then go to OnData, and the progress callback carries the abort flag and the read time-out. What
 * libcurl knows about the answer is read from the handle afterwards.
 */
#include "core/net/TyaTransferRequest.h"

#include "core/base/yHttpSettings.h"
#include "core/base/yOleDate.h"
#include "core/net/TyaConnectionReuse.h"
#include "core/net/TyaCurlEasy.h"
#include "core/net/TyaCurlMulti.h"
#include "core/net/TyaCurlSlist.h"
#include "core/net/TyaRateLimit.h"
#include "core/net/TyaReadTimeOut.h"
#include "core/net/yCookiePairs.h"
#include "core/net/yCurlProxy.h"
#include "core/net/yCurlTrust.h"
#include "core/net/yHttpHeaders.h"

#include <QDateTime>
#include <QUrl>

#include <chrono>

namespace {

// State the callbacks share during one Perform call. libcurl gives its address back as userdata,
// so it has to outlive the transfer, second attempt included.
struct Context {
    TyaTransferRequest *request = nullptr;
    TyaTransferResult *result = nullptr;
    TyaReadTimeOut readTimeOut;
    std::chrono::steady_clock::time_point lastProgress;
    qint64 received = 0;
    // Zero means that no header line of this attempt has come yet, which is how onHeader
    // recognises the first status line.
    qint64 headerBytes = 0;
    QString origin;  // of a request that may share an HTTP/2 connection
};

// libcurl passes one complete header line per call. Any return value other than n fails the
// transfer, so the 0 after an exception ends it without unwinding through C code.
size_t onHeader(char *data, size_t size, size_t count, void *userdata)
{
    auto *ctx = static_cast<Context *>(userdata);
    const size_t n = size * count;
    ctx->readTimeOut.Activity();
    // Only the first line of an attempt is passed on; the status lines that follow a redirect find
    // headerBytes above 0.
    if (ctx->headerBytes == 0)
        TyaCurlMulti::Instance().LearnFromStatusLine(ctx->origin, data, n);
    ctx->headerBytes += qint64(n);
    try {
        yTakeHeaderLine(QString::fromLatin1(data, qsizetype(n)), ctx->result->StatusLine,
                        ctx->result->ResponseCode, ctx->result->RawHeaders);
    } catch (...) {
        return 0;
    }
    return n;
}

size_t onWrite(char *data, size_t size, size_t count, void *userdata)
{
    auto *ctx = static_cast<Context *>(userdata);
    const size_t n = size * count;
    ctx->received += qint64(n);
    // Both limits are charged with the full block, so the slower one sets the pace. The abort flag
    // lets a waiting Take return early.
    for (TyaRateLimit *limit : {ctx->request->Limit, ctx->request->SecondLimit})
        if (limit)
            limit->Take(qint64(n), ctx->request->AbortFlag);
    // The clock is set after the limits have slept, or our own waiting would count as silence of
    // the server: 16 KB at 2 KB/s takes about 8 seconds, longer than the default time-out of 6000
    // ms.
    ctx->readTimeOut.Activity();
    if (!ctx->request->OnData)
        return n;
    try {
        if (!ctx->request->OnData(data, n, *ctx->result)) {
            // libcurl reports a write error either way; this flag alone tells a wanted stop from a
            // failure. An exception in the handler leaves it false and so counts as a failed
            // transfer.
            ctx->result->StoppedByHandler = true;
            return CURL_WRITEFUNC_ERROR;
        }
    } catch (...) {
        return CURL_WRITEFUNC_ERROR;
    }
    return n;
}

// libcurl calls this once the connection stands and before the request goes out, so time spent
// connecting is not charged to the read time-out.
int onPrereq(void *userdata, char *, char *, int, int)
{
    static_cast<Context *>(userdata)->readTimeOut.Arm();
    return CURL_PREREQFUNC_OK;
}

// A return value other than 0 makes libcurl end the transfer. It calls this also while no data
// moves, which is what lets a stalled or aborted request end at all.
int onProgress(void *userdata, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded)
{
    auto *ctx = static_cast<Context *>(userdata);
    if (ctx->request->AbortFlag && ctx->request->AbortFlag->load(std::memory_order_relaxed)) {
        ctx->result->Aborted = true;
        return 1;
    }
    if (ctx->readTimeOut.Expired(downloaded, uploaded))
        return 1;
    if (ctx->request->OnProgress) {
        const auto now = std::chrono::steady_clock::now();
        // At most four reports a second. A transfer shorter than 250 ms gives none, and the last
        // bytes may go unreported, so the final size must not be taken from here.
        if (now - ctx->lastProgress >= std::chrono::milliseconds(250)) {
            ctx->lastProgress = now;
            try {
                ctx->request->OnProgress(ctx->received);
            } catch (...) {
                return 1;
            }
        }
    }
    return 0;
}

// The temporary may die right after curl_easy_setopt, because libcurl copies string options.
// CURLOPT_POSTFIELDS is the exception and gets PostBody itself.
QByteArray utf8(const QString &s)
{
    return s.toUtf8();
}

} // namespace

QString TyaTransferResult::Header(const QString &name) const
{
    return yHeaderValue(RawHeaders, name);
}

// A transport failure comes first, then the server's status line, then the bare code. With code 28
// and no text this gives "Transfer failed (28)"; a transfer the handler stopped is described by
// its status line.
QString TyaTransferResult::FailureMessage() const
{
    if (CurlCode != 0 && !StoppedByHandler)
        return ErrorText.isEmpty() ? QStringLiteral("Transfer failed (%1)").arg(CurlCode) : ErrorText;
    if (!StatusLine.isEmpty())
        return StatusLine;
    return QStringLiteral("Response code %1").arg(ResponseCode);
}

QString TyaTransferRequest::UrlForLog(const QString &url)
{
    const qsizetype scheme = url.indexOf(QLatin1String("://"));
    if (scheme < 0)
        return url;
    const qsizetype hostStart = scheme + 3;
    qsizetype end = url.indexOf(u'/', hostStart);
    if (end < 0)
        end = url.size();
    // The last "@" before the path counts, so a password that holds an "@" is hidden whole and an
    // "@" in the path is not mistaken for user information.
    const qsizetype at = url.lastIndexOf(u'@', end - 1);
    if (at < hostStart)
        return url;
    const qsizetype colon = url.indexOf(u':', hostStart);
    if (colon < 0 || colon > at)
        return url;
    return url.left(colon + 1) + QStringLiteral("***") + url.mid(at);
}

QString TyaTransferRequest::SetCookiePairs(const QStringList &rawHeaders)
{
    return yGetSetCookies(rawHeaders);
}

// Blocks until the transfer is over. An HTTP error such as 404 is no transport failure: CurlCode
// stays 0 and ResponseCode tells it, so callers have to look at both.
TyaTransferResult TyaTransferRequest::Perform()
{
    // One handle per worker thread, reused (with the thread's share of
    // connections, TLS sessions and DNS answers) by every request it makes.
    thread_local TyaCurlEasy easy;
    TyaTransferResult result;
    if (!easy) {
        result.CurlCode = CURLE_FAILED_INIT;
        result.ErrorText = QStringLiteral("Cannot create a transfer handle");
        return result;
    }
    // Options stay on a handle between transfers; without the reset a Head or a range of the
    // previous request would act on this one.
    easy.reset();
    CURL *curl = easy.handle();

    Context ctx;
    ctx.request = this;
    ctx.result = &result;
    ctx.readTimeOut = TyaReadTimeOut(ReadTimeOutMs);
    ctx.lastProgress = std::chrono::steady_clock::now();

    const bool isFtp = Url.startsWith(QLatin1String("ftp"), Qt::CaseInsensitive);
    char errorBuffer[CURL_ERROR_SIZE] = {0};

    curl_easy_setopt(curl, CURLOPT_URL, utf8(Url).constData());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https,ftp");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https,ftp");
    curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, 256L * 1024L);
    curl_easy_setopt(curl, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &ctx);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &onWrite);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &ctx);
    // Progress calls are off by default in libcurl; abort flag and read time-out both depend on
    // them.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &ctx);
    curl_easy_setopt(curl, CURLOPT_PREREQFUNCTION, &onPrereq);
    curl_easy_setopt(curl, CURLOPT_PREREQDATA, &ctx);
    curl_easy_setopt(curl, CURLOPT_FILETIME, 1L);
    const TyaConnectSettings connect = yGetConnectSettings();
    if (connect.ConnectTimeOutMs > 0)
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(connect.ConnectTimeOutMs));
    yCurlSetTrust(curl, connect.CAFile);
    if (RangeFrom >= 0) {
        // Both ends are inclusive: 0 and 499 give "0-499", 500 bytes; 500 and -1 give "500-", the
        // rest of the file.
        const QByteArray range = QByteArray::number(RangeFrom) + '-'
                                 + (RangeTo >= 0 ? QByteArray::number(RangeTo) : QByteArray());
        curl_easy_setopt(curl, CURLOPT_RANGE, range.constData());
    }

    // libcurl keeps only a pointer to this list, so it lives at function level until the transfer
    // is done. It holds FTP commands or HTTP header lines, never both.
    TyaCurlSlist headers;
    std::optional<TyaProxySettings> proxy;
    if (isFtp) {
        yCurlSetFtpProxy(curl);
        if (!UserName.isEmpty()) {
            curl_easy_setopt(curl, CURLOPT_USERNAME, utf8(UserName).constData());
            curl_easy_setopt(curl, CURLOPT_PASSWORD, utf8(Password).constData());
        }
        if (RequestMethod == Head) {
            curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
        } else if (FtpRestAt >= 0) {
            // No SIZE asked, so nothing is cut at it; the restart is our
            // own command, its refusal a failure of this request.
            curl_easy_setopt(curl, CURLOPT_IGNORE_CONTENT_LENGTH, 1L);
            if (FtpRestAt > 0) {
                headers.append("REST " + QByteArray::number(FtpRestAt));
                curl_easy_setopt(curl, CURLOPT_PREQUOTE, headers.get());
            }
        }
    } else {
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, FollowRedirects ? 1L : 0L);
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 15L);
        if (!UserAgent.isEmpty())
            curl_easy_setopt(curl, CURLOPT_USERAGENT, utf8(UserAgent).constData());
        if (!Referer.isEmpty())
            curl_easy_setopt(curl, CURLOPT_REFERER, utf8(Referer).constData());
        // Cookies of an earlier request on this thread never reach this one
        // (a reset keeps the handle's cookie store).
        curl_easy_setopt(curl, CURLOPT_COOKIELIST, "ALL");
        // Kept in the cookie store for the request's host only, so a
        // redirect to another host does not carry them along.
        for (const QByteArray &line : yCookieStoreLines(QUrl(Url).host(), Cookie))
            curl_easy_setopt(curl, CURLOPT_COOKIELIST, line.constData());
        if (BasicAuth) {
            curl_easy_setopt(curl, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
            curl_easy_setopt(curl, CURLOPT_USERNAME, utf8(UserName).constData());
            curl_easy_setopt(curl, CURLOPT_PASSWORD, utf8(Password).constData());
        }
        if (RequestMethod == Head) {
            curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
        } else if (RequestMethod == Post) {
            curl_easy_setopt(curl, CURLOPT_POST, 1L);
            // Not copied by libcurl: PostBody must stay unchanged until the transfer ends. The
            // size is given apart, so zero bytes in the body do not cut it short.
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, PostBody.constData());
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(PostBody.size()));
            // An empty value removes the "Expect: 100-continue" libcurl may add to a larger body,
            // and with it the wait for the server's go-ahead.
            headers.append("Expect:");
        }
        if (RangeFrom >= 0 && !IfRange.isEmpty())
            headers.append("If-Range: " + IfRange.toLatin1());
        // Drawn once per call, so a second attempt below goes through the same proxy.
        proxy = UseProxy ? yProxyFromList() : std::nullopt;
        yCurlSetProxy(curl, proxy);
        if (headers.get())
            curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    }

    const bool http = !isFtp;
    if (http && TyaConnectionReuse::Instance().Forbidden(Url)) {
        curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
    }
    // Over TLS the chunks of a host share one HTTP/2 connection where it
    // offers one; a speed limit sleeps in the callback, so a request under
    // one keeps a connection of its own.
    const bool limited = (Limit && Limit->Rate() > 0) || (SecondLimit && SecondLimit->Rate() > 0);
    const QString origin = http && !limited && Url.startsWith(QLatin1String("https:"), Qt::CaseInsensitive)
                               ? TyaConnectionReuse::HostOf(Url)
                               : QString();
    ctx.origin = origin;
    CURLcode code = easy.perform(origin);
    long connects = 0;
    bool leftovers = false;
    // Only a failure that nobody here caused may be repeated: not a stop by the handler, an abort
    // or a read time-out. Zero new connects means the request went out on a reused connection.
    if (http && code != CURLE_OK && !result.StoppedByHandler && !result.Aborted && !ctx.readTimeOut.TimedOut()
        && curl_easy_getinfo(curl, CURLINFO_NUM_CONNECTS, &connects) == CURLE_OK
        && yRetryOnNewConnection(int(code), QString::fromUtf8(errorBuffer), connects == 0, ctx.received > 0,
                                 ctx.headerBytes > 0, leftovers)) {
        // A stale connection, not this request: once more at once on a new
        // one, outside the caller's retries and back-off.
        if (leftovers)
            TyaConnectionReuse::Instance().Forbid(Url);
        // The first attempt must leave no trace, or its headers would mix with those of the
        // second. Assigning keeps the object's address, so ctx.result stays valid.
        result = TyaTransferResult();
        ctx.received = 0;
        ctx.headerBytes = 0;
        ctx.readTimeOut = TyaReadTimeOut(ReadTimeOutMs);
        errorBuffer[0] = 0;
        curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
        code = easy.perform(origin);
    }
    yCurlNoteProxyAuth(curl, proxy);
    result.CurlCode = int(code);
    if (http)
        result.HttpVersion = easy.httpVersion();
    if (code != CURLE_OK && !result.StoppedByHandler) {
        // The time-out ended the transfer through the progress callback, which libcurl reports as
        // an abort; callers get the time-out code instead.
        if (ctx.readTimeOut.TimedOut()) {
            result.CurlCode = CURLE_OPERATION_TIMEDOUT;
            result.ErrorText = QStringLiteral("Read timed out.");
        } else {
            result.ErrorText = yHideUrlPasswords(QString::fromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(code)));
        }
    }

    long responseCode = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &responseCode);
    // libcurl gives 0 when no reply came; the result then keeps its -1.
    if (responseCode > 0)
        result.ResponseCode = int(responseCode);
    curl_off_t length = -1;
    if (curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length >= 0)
        result.ContentLength = qint64(length);
    // The string belongs to the handle, so it is copied into the result before the handle is used
    // again.
    char *contentType = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &contentType) == CURLE_OK && contentType)
        result.ContentType = yMediaType(QString::fromLatin1(contentType));
    curl_off_t fileTime = -1;
    if (curl_easy_getinfo(curl, CURLINFO_FILETIME_T, &fileTime) == CURLE_OK && fileTime >= 0)
        result.LastModified = yUnixTimeToOle(qint64(fileTime));
    char *effective = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
        result.EffectiveUrl = QString::fromUtf8(effective);
    // The error buffer lives on this stack frame only.
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, static_cast<char *>(nullptr));
    return result;
}
