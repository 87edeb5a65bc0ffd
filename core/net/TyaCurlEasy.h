#pragma once
// Owns one libcurl easy handle. Made with the settings every transfer of the
// system wants (no signals, so it is safe on worker threads) and able to join
// the calling thread's share of connections, TLS sessions and DNS answers.
// A handle is used by one thread at a time.

#include <curl/curl.h>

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

    // curl_easy_perform with the thread's share.
    CURLcode perform();

private:
    void release();

    CURL *m_curl = nullptr;
    std::shared_ptr<TyaCurlShare> m_share;
};
