#pragma once
// One HTTP(S) or FTP request of a transfer thread on libcurl. Each worker
// thread keeps one easy handle for all its requests, so connections, TLS
// sessions and DNS answers are reused from one chunk to the next. Body bytes
// are handed to a callback as they arrive (nothing is collected here).
// No exception leaves a libcurl callback; Perform never throws.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

class TyaRateLimit;

struct TyaTransferResult {
    int ResponseCode = -1;     // HTTP status or FTP reply code; -1: none
    int CurlCode = 0;          // CURLE_OK or the transport failure
    QString ErrorText;         // transport failure message
    QString StatusLine;        // "HTTP/1.1 206 Partial Content"
    QStringList RawHeaders;    // final response, "Name: value"
    qint64 ContentLength = -1; // -1: not given
    QString ContentType;       // the media type, no parameters
    double LastModified = 0;   // OLE date-time, 0: not given
    QString EffectiveUrl;
    int HttpVersion = 0;       // 2, 11 or 10; 0: no answer (FTP too)
    bool StoppedByHandler = false;  // a data handler ended the transfer on purpose
    bool Aborted = false;           // the abort flag was raised

    bool TransportFailed() const { return CurlCode != 0 && !StoppedByHandler; }
    QString Header(const QString &name) const;
    QString FailureMessage() const;
};

class TyaTransferRequest
{
public:
    enum Method { Get, Head, Post };

    QString Url;
    Method RequestMethod = Get;
    QByteArray PostBody;
    bool FollowRedirects = true;
    QString Referer;
    QString UserAgent;
    // "a=1; b=2" sent to the request's host only.
    QString Cookie;
    // Basic authentication sent with the first request (HTTP), or the FTP
    // login (empty user: anonymous).
    bool BasicAuth = false;
    QString UserName;
    QString Password;
    qint64 RangeFrom = -1;  // -1: no range
    qint64 RangeTo = -1;    // inclusive; -1: to the end
    // HTTP: sent with a range only, so a file that is no longer this
    // version answers whole (200) instead of with a part of another one.
    QString IfRange;
    // FTP GET: REST at this offset (0: none) and the data read to its
    // end, whatever SIZE says (the reader checks the length itself); -1:
    // the range above, cut to SIZE.
    qint64 FtpRestAt = -1;
    int ReadTimeOutMs = 6000;
    bool UseProxy = true;   // HTTP(S) only: an entry of the proxy list

    // Body bytes of the final response; answer false to end the transfer.
    std::function<bool(const char *data, size_t size, const TyaTransferResult &headers)> OnData;
    // Bytes received so far, at most every few hundred milliseconds.
    std::function<void(qint64 received)> OnProgress;
    const std::atomic<bool> *AbortFlag = nullptr;
    // Speed limits the body bytes are taken from (none: unlimited).
    TyaRateLimit *Limit = nullptr;
    TyaRateLimit *SecondLimit = nullptr;

    TyaTransferResult Perform();

    // The URL with any password of its user information replaced by "***",
    // for messages and logs.
    static QString UrlForLog(const QString &url);
    // "a=1; b=2" from the Set-Cookie lines of raw headers.
    static QString SetCookiePairs(const QStringList &rawHeaders);
};
