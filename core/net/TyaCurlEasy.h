#pragma once
// Owns one libcurl easy handle. Made with the settings every transfer of the
// system wants (no signals, so it is safe on worker threads) and able to join
// the calling thread's share of connections, TLS sessions and DNS answers.
// A handle is used by one thread at a time. Over TLS it offers HTTP/2 and
// waits for a connection that can carry more streams rather than open
// another.

#include <curl/curl.h>

#include <QString>

#include <memory>

class TyaCurlShare;

class TyaCurlEasy
{
public:
    TyaCurlEasy();
    ~TyaCurlEasy();
    TyaCurlEasy(TyaCurlEasy &&other) noexcept;
    TyaCurlEasy &operator=(TyaCurlEasy &&other) noexcept;
    TyaCurlEasy(const TyaCurlEasy &) = delete;
    TyaCurlEasy &operator=(const TyaCurlEasy &) = delete;

    CURL *handle() const { return m_curl; }
    explicit operator bool() const { return m_curl != nullptr; }

    // Joins the calling thread's share (call right before performing on the
    // thread that performs).
    void useThreadShare();

    // Back to the state of a new handle (connections and the share kept):
    // nothing of an earlier request reaches the next one.
    void reset();

    // curl_easy_perform with the thread's share. With the request's origin
    // ("scheme://host:port") given, a request to an origin that answered
    // over HTTP/2 becomes a stream of the process's shared connection
    // (TyaCurlMulti: the callbacks must not block), and the answer's
    // version is learnt for the next request.
    CURLcode perform(const QString &origin = QString());
    // The last answer's HTTP version: 2, 11 or 10; 0 when none came.
    int httpVersion() const;

private:
    void release();
    void setDefaults();

    CURL *m_curl = nullptr;
    std::shared_ptr<TyaCurlShare> m_share;
};
