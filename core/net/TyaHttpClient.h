#pragma once
// An HTTP(S) client on one libcurl easy handle: GET, HEAD and POST with
// timeouts, User-Agent, Referer, byte ranges, extra headers, a proxy with
// basic authentication, an optional cookie store of its own, redirects
// followed one by one (each reported before it is followed), and handlers
// for the body, progress and redirects.
//
// Connections, TLS sessions and DNS answers are reused through the calling
// thread's share; cookies and headers belong to this client only.
// One thread uses a client at a time. No exception leaves a libcurl callback.

#include "core/net/TyaCurlEasy.h"
#include "core/net/TyaCurlSlist.h"
#include "core/net/TyaHttpResponse.h"
#include "core/net/TyaProxySettings.h"
#include "core/net/TyaReadTimeOut.h"

#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <optional>

class TyaHttpClient
{
public:
    enum class Method { Get, Head, Post };

    using ProxySettings = TyaProxySettings;

    // Body bytes as they arrive; answer false to abort the transfer. When set,
    // the response's Body stays empty.
    using WriteHandler = std::function<bool(const char *data, qsizetype size)>;
    // Answer false to abort. Totals are 0 while unknown.
    using ProgressHandler = std::function<bool(qint64 downloadTotal, qint64 downloadNow,
                                               qint64 uploadTotal, qint64 uploadNow)>;
    // Called with the absolute target before a redirect is followed.
    using RedirectHandler = std::function<void(const QString &target)>;
    // Called once the headers of the response whose body is kept are in
    // (not for redirects followed nor 1xx answers), before any body byte;
    // answer false to stop the transfer there.
    using HeadersHandler = std::function<bool(int status, const QStringList &rawHeaders)>;

    TyaHttpClient();
    ~TyaHttpClient();
    TyaHttpClient(const TyaHttpClient &) = delete;
    TyaHttpClient &operator=(const TyaHttpClient &) = delete;

    // Read timeout: longest pause without data once the request is under way
    // (ms, 0 = none). Connect timeout: ms to establish the connection, TLS
    // included (0 = libcurl's default).
    void setReadTimeout(int ms) { m_readTimeoutMs = ms; }
    int readTimeout() const { return m_readTimeoutMs; }
    void setConnectTimeout(int ms) { m_connectTimeoutMs = ms; }
    int connectTimeout() const { return m_connectTimeoutMs; }
    void setUserAgent(const QString &agent) { m_userAgent = agent; }
    QString userAgent() const { return m_userAgent; }
    void setFollowRedirects(bool on) { m_followRedirects = on; }
    bool followRedirects() const { return m_followRedirects; }
    void setMaxRedirects(int count) { m_maxRedirects = count; }
    void setProxy(const ProxySettings &proxy) { m_proxy = proxy; }
    void clearProxy() { m_proxy.reset(); }
    const std::optional<ProxySettings> &proxy() const { return m_proxy; }
    // PEM file of trusted certificate authorities; empty: the system's store.
    void setCAFile(const QString &path) { m_caFile = path; }
    void setReferer(const QString &referer) { m_referer = referer; }
    QString referer() const { return m_referer; }
    // Adds or replaces a request header; an empty value removes it.
    void setHeader(const QString &name, const QString &value);
    // Bytes from..to (to < 0: to the end); clearRange asks for the whole body.
    void setRange(qint64 from, qint64 to = -1);
    void clearRange() { m_rangeFrom = -1; m_rangeTo = -1; }

    // Gives the client an empty cookie store: cookies set by responses are
    // kept and sent back as the usual cookie rules say.
    void enableCookies();
    bool cookiesEnabled() const { return m_cookiesEnabled; }
    // Forgets every cookie the handle holds (its store stays switched on).
    void clearCookies();
    // Adds cookies ("a=1; b=2") for a host (a port is ignored); enables the
    // store when needed.
    void addCookies(const QString &host, const QString &cookies);

    void setWriteHandler(WriteHandler handler) { m_writeHandler = std::move(handler); }
    void setProgressHandler(ProgressHandler handler) { m_progressHandler = std::move(handler); }
    void setRedirectHandler(RedirectHandler handler) { m_redirectHandler = std::move(handler); }
    void setHeadersHandler(HeadersHandler handler) { m_headersHandler = std::move(handler); }

    // Sends the request (following redirects when switched on) and answers
    // what came back; never throws.
    TyaHttpResponse execute(Method method, const QString &url, const QByteArray &body = QByteArray(),
                            const QString &contentType = QString());
    // The same, throwing TyaHttpError on a transport failure or a final
    // status of 400 or above.
    TyaHttpResponse get(const QString &url);
    TyaHttpResponse head(const QString &url);
    TyaHttpResponse post(const QString &url, const QByteArray &body, const QString &contentType);

    // The last response (also after a failure).
    const TyaHttpResponse &lastResponse() const { return m_last; }

private:
    TyaHttpResponse executeOnce(Method method, const QString &url, const QByteArray &body,
                                const QString &contentType, const QList<QPair<QString, QString>> &headers);
    TyaHttpResponse checked(TyaHttpResponse response);
    void applyOptions(Method method, const QString &url, const QByteArray &body, const QString &contentType,
                      const QList<QPair<QString, QString>> &headers);

    static size_t onHeader(char *data, size_t size, size_t count, void *self);
    static size_t onWrite(char *data, size_t size, size_t count, void *self);
    static int onProgress(void *self, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal, curl_off_t ulNow);
    static int onPrereq(void *self, char *, char *, int, int);

    TyaCurlEasy m_easy;
    TyaCurlSlist m_requestHeaders;

    int m_readTimeoutMs = 6000;
    int m_connectTimeoutMs = 12000;
    QString m_userAgent;
    bool m_followRedirects = true;
    int m_maxRedirects = 15;
    std::optional<ProxySettings> m_proxy;
    QString m_caFile;
    QString m_referer;
    QList<QPair<QString, QString>> m_headers;
    qint64 m_rangeFrom = -1;
    qint64 m_rangeTo = -1;
    bool m_cookiesEnabled = false;

    WriteHandler m_writeHandler;
    HeadersHandler m_headersHandler;
    ProgressHandler m_progressHandler;
    RedirectHandler m_redirectHandler;

    TyaHttpResponse m_last;

    // State of the transfer under way.
    struct Transfer {
        TyaHttpResponse *response = nullptr;
        bool discardBody = false;
        bool headersDone = false;
        bool aborted = false;
        qint64 headerBytes = 0;
        qint64 bodyBytes = 0;
        TyaReadTimeOut readTimeOut;
        QString origin;  // of a request that may share an HTTP/2 connection
    } m_transfer;
};
