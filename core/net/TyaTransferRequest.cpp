#include "core/net/TyaTransferRequest.h"

#include "core/net/TyaProxyManager.h"
#include "core/base/yOleDate.h"
#include "core/net/yCurlGlobal.h"
#include "core/net/yHttpHeaders.h"
#include "core/base/yHttpSettings.h"

#include <QDateTime>
#include <QUrl>

#include <curl/curl.h>

#include <chrono>

namespace {

// One easy handle per worker thread, reused (with its connection cache, TLS
// sessions and DNS answers) by every request that thread makes.
struct ThreadHandle {
    CURL *curl = nullptr;
    ThreadHandle()
    {
        yCurlGlobalInit();
        curl = curl_easy_init();
    }
    ~ThreadHandle()
    {
        if (curl)
            curl_easy_cleanup(curl);
    }
    ThreadHandle(const ThreadHandle &) = delete;
    ThreadHandle &operator=(const ThreadHandle &) = delete;
};

struct SlistGuard {
    curl_slist *list = nullptr;
    ~SlistGuard()
    {
        if (list)
            curl_slist_free_all(list);
    }
    void append(const QByteArray &line) { list = curl_slist_append(list, line.constData()); }
};

struct Context {
    TyaTransferRequest *request = nullptr;
    TyaTransferResult *result = nullptr;
    std::chrono::steady_clock::time_point lastProgress;
    qint64 received = 0;
};

size_t onHeader(char *data, size_t size, size_t count, void *userdata)
{
    auto *ctx = static_cast<Context *>(userdata);
    const size_t n = size * count;
    try {
        QString line = QString::fromLatin1(data, qsizetype(n)).trimmed();
        if (line.startsWith(QLatin1String("HTTP/"), Qt::CaseInsensitive)) {
            // A new response (after a redirect or a 100 Continue).
            ctx->result->StatusLine = line;
            ctx->result->RawHeaders.clear();
            const QStringList parts = line.split(u' ', Qt::SkipEmptyParts);
            ctx->result->ResponseCode = parts.size() > 1 ? parts[1].toInt() : -1;
        } else if (!line.isEmpty() && line.contains(u':')) {
            ctx->result->RawHeaders << line;
        }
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
    if (!ctx->request->OnData)
        return n;
    try {
        if (!ctx->request->OnData(data, n, *ctx->result)) {
            ctx->result->StoppedByHandler = true;
            return CURL_WRITEFUNC_ERROR;
        }
    } catch (...) {
        return CURL_WRITEFUNC_ERROR;
    }
    return n;
}

int onProgress(void *userdata, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto *ctx = static_cast<Context *>(userdata);
    if (ctx->request->AbortFlag && ctx->request->AbortFlag->load(std::memory_order_relaxed)) {
        ctx->result->Aborted = true;
        return 1;
    }
    if (ctx->request->OnProgress) {
        const auto now = std::chrono::steady_clock::now();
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

QByteArray utf8(const QString &s)
{
    return s.toUtf8();
}

} // namespace

QString TyaTransferResult::Header(const QString &name) const
{
    for (const QString &line : RawHeaders) {
        const qsizetype colon = line.indexOf(u':');
        if (colon > 0 && QStringView(line).left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return QString();
}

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

TyaTransferResult TyaTransferRequest::Perform()
{
    thread_local ThreadHandle handle;
    TyaTransferResult result;
    CURL *curl = handle.curl;
    if (!curl) {
        result.CurlCode = CURLE_FAILED_INIT;
        result.ErrorText = QStringLiteral("Cannot create a transfer handle");
        return result;
    }
    curl_easy_reset(curl);

    Context ctx;
    ctx.request = this;
    ctx.result = &result;
    ctx.lastProgress = std::chrono::steady_clock::now();

    const QByteArray url = utf8(Url);
    const bool isFtp = Url.startsWith(QLatin1String("ftp"), Qt::CaseInsensitive);
    char errorBuffer[CURL_ERROR_SIZE] = {0};

    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https,ftp");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https,ftp");
    curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, 256L * 1024L);
    curl_easy_setopt(curl, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &ctx);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &onWrite);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &ctx);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &ctx);
    curl_easy_setopt(curl, CURLOPT_FILETIME, 1L);
    const int connectMs = yGetConnectTimeOut();
    if (connectMs > 0)
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(connectMs));
    if (ReadTimeOutMs > 0) {
        // No byte for the read time-out: the transfer is given up.
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long((ReadTimeOutMs + 999) / 1000));
    }
    const QByteArray caFile = utf8(yGetCAFile());
    if (!caFile.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());

    QByteArray range;
    if (RangeFrom >= 0) {
        range = QByteArray::number(RangeFrom) + '-' + (RangeTo >= 0 ? QByteArray::number(RangeTo) : QByteArray());
        curl_easy_setopt(curl, CURLOPT_RANGE, range.constData());
    }

    const QByteArray user = utf8(UserName), password = utf8(Password);
    const QByteArray agent = utf8(UserAgent), referer = utf8(Referer);
    QByteArray proxy, proxyUser, proxyPassword;
    SlistGuard headers;

    if (isFtp) {
        if (!UserName.isEmpty()) {
            curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
            curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
        }
        if (RequestMethod == Head)
            curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else {
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, FollowRedirects ? 1L : 0L);
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 15L);
        if (!agent.isEmpty())
            curl_easy_setopt(curl, CURLOPT_USERAGENT, agent.constData());
        if (!referer.isEmpty())
            curl_easy_setopt(curl, CURLOPT_REFERER, referer.constData());
        // Cookies of an earlier request on this thread never reach this one.
        curl_easy_setopt(curl, CURLOPT_COOKIELIST, "ALL");
        if (!Cookie.isEmpty()) {
            // Kept in the cookie store for the request's host only, so a
            // redirect to another host does not carry them along.
            const QByteArray host = QUrl(Url).host().toUtf8();
            for (const QString &pair : Cookie.split(u';', Qt::SkipEmptyParts)) {
                const qsizetype eq = pair.indexOf(u'=');
                if (eq <= 0 || host.isEmpty())
                    continue;
                const QByteArray line = host + "\tFALSE\t/\tFALSE\t0\t" + utf8(pair.left(eq).trimmed())
                                        + '\t' + utf8(pair.mid(eq + 1).trimmed());
                curl_easy_setopt(curl, CURLOPT_COOKIELIST, line.constData());
            }
        }
        if (BasicAuth) {
            curl_easy_setopt(curl, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
            curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
            curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
        }
        if (RequestMethod == Head) {
            curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
        } else if (RequestMethod == Post) {
            curl_easy_setopt(curl, CURLOPT_POST, 1L);
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, PostBody.constData());
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(PostBody.size()));
            headers.append("Expect:");
        }
        if (UseProxy) {
            if (const std::optional<TyaProxyItem> item = yGetProxyManager()->GetAItem();
                item && !item->ProxyServer().trimmed().isEmpty()) {
                proxy = utf8(item->ProxyServer().trimmed());
                curl_easy_setopt(curl, CURLOPT_PROXY, proxy.constData());
                curl_easy_setopt(curl, CURLOPT_PROXYPORT, long(item->ProxyPort()));
                if (!item->ProxyUserName().isEmpty()) {
                    proxyUser = utf8(item->ProxyUserName());
                    proxyPassword = utf8(item->ProxyPassword());
                    curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, proxyUser.constData());
                    curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, proxyPassword.constData());
                    curl_easy_setopt(curl, CURLOPT_PROXYAUTH,
                                     long(item->BasicAuthentication() ? CURLAUTH_BASIC : CURLAUTH_ANY));
                }
            } else {
                curl_easy_setopt(curl, CURLOPT_PROXY, "");
            }
        } else {
            curl_easy_setopt(curl, CURLOPT_PROXY, "");
        }
        if (headers.list)
            curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.list);
    }

    const CURLcode code = curl_easy_perform(curl);
    result.CurlCode = int(code);
    if (code != CURLE_OK && !result.StoppedByHandler)
        result.ErrorText = QString::fromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(code));

    long responseCode = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &responseCode);
    if (responseCode > 0)
        result.ResponseCode = int(responseCode);
    curl_off_t length = -1;
    if (curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length >= 0)
        result.ContentLength = qint64(length);
    char *contentType = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &contentType) == CURLE_OK && contentType) {
        QString type = QString::fromLatin1(contentType);
        const qsizetype semi = type.indexOf(u';');
        if (semi >= 0)
            type.truncate(semi);
        result.ContentType = type.trimmed();
    }
    curl_off_t fileTime = -1;
    if (curl_easy_getinfo(curl, CURLINFO_FILETIME_T, &fileTime) == CURLE_OK && fileTime >= 0)
        result.LastModified = yDateTimeToOle(QDateTime::fromSecsSinceEpoch(qint64(fileTime)));
    char *effective = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
        result.EffectiveUrl = QString::fromUtf8(effective);
    // Settings that must not leak into the thread's next request.
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, static_cast<char *>(nullptr));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, static_cast<curl_slist *>(nullptr));
    return result;
}
