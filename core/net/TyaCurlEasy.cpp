/*
 * Wraps a curl easy handle and chooses for each request how it travels. A request runs either on
 * the calling thread with that thread's share, or as a stream of the process-wide multi when its
 * origin is known to speak HTTP/2. After each transfer the version seen is passed to the multi,
 * which steers the next request to that origin. A handle that could not be made, or was moved
 * from, stays null, and the methods check for that before using it.
 */
#include "core/net/TyaCurlEasy.h"

#include "core/net/TyaCurlMulti.h"
#include "core/net/TyaCurlShare.h"
#include "core/net/yCurlGlobal.h"

#include <QCoreApplication>
#include <QThread>

#include <utility>

TyaCurlEasy::TyaCurlEasy()
{
    // libcurl's global setup has to come before the first handle is made.
    yCurlGlobalInit();
    m_curl = curl_easy_init();
    setDefaults();
}

void TyaCurlEasy::setDefaults()
{
    if (!m_curl)
        return;
    curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
    // curl_easy_setopt is variadic and reads a long here, hence the cast of the enum value. Plain
    // http requests stay on HTTP/1.1.
    curl_easy_setopt(m_curl, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_2TLS));
    curl_easy_setopt(m_curl, CURLOPT_PIPEWAIT, 1L);
}

TyaCurlEasy::~TyaCurlEasy()
{
    release();
}

TyaCurlEasy::TyaCurlEasy(TyaCurlEasy &&other) noexcept
    : m_curl(std::exchange(other.m_curl, nullptr)), m_share(std::move(other.m_share))
{
}

TyaCurlEasy &TyaCurlEasy::operator=(TyaCurlEasy &&other) noexcept
{
    if (this != &other) {
        release();
        m_curl = std::exchange(other.m_curl, nullptr);
        m_share = std::move(other.m_share);
    }
    return *this;
}

void TyaCurlEasy::release()
{
    if (m_curl) {
        curl_easy_cleanup(m_curl);
        m_curl = nullptr;
    }
    // The share goes after the handle that used it.
    m_share.reset();
}

void TyaCurlEasy::useThreadShare()
{
    if (!m_curl)
        return;
    std::shared_ptr<TyaCurlShare> share = TyaCurlShare::forCurrentThread();
    if (share == m_share)
        return;
    if (share && share->handle())
        curl_easy_setopt(m_curl, CURLOPT_SHARE, share->handle());
    else
        curl_easy_setopt(m_curl, CURLOPT_SHARE, static_cast<CURLSH *>(nullptr));
    // The old share is let go only now, after the handle has been switched away from it; freed
    // earlier, it would still be in use by the handle.
    m_share = std::move(share);
}

void TyaCurlEasy::reset()
{
    if (!m_curl)
        return;
    curl_easy_reset(m_curl);
    // curl_easy_reset also wipes the options set at construction, so they are put back.
    setDefaults();
    m_share.reset();  // the reset dropped it: joined again before performing
}

CURLcode TyaCurlEasy::perform(const QString &origin)
{
    if (!m_curl)
        return CURLE_FAILED_INIT;
    CURLcode code;
    TyaCurlMulti &multi = TyaCurlMulti::Instance();
    // Never on the controlling thread: leading, it would run other threads'
    // callbacks, whose hand-overs to it would then run out of turn.
    const QCoreApplication *app = QCoreApplication::instance();
    const bool controlling = app && QThread::currentThread() == app->thread();
    // An origin not yet learnt takes the thread's own way, as does a call without an origin, which
    // also teaches nothing.
    if (!origin.isEmpty() && !controlling && multi.SpeaksHttp2(origin)) {
        // The multi's connections, not the thread's.
        curl_easy_setopt(m_curl, CURLOPT_SHARE, static_cast<CURLSH *>(nullptr));
        m_share.reset();
        code = multi.Perform(m_curl);
    } else {
        useThreadShare();
        code = curl_easy_perform(m_curl);
    }
    long version = 0;
    long redirects = 0;
    // Learnt from answers of the origin itself (not from where it sent us).
    if (!origin.isEmpty() && curl_easy_getinfo(m_curl, CURLINFO_HTTP_VERSION, &version) == CURLE_OK && version != 0
        && curl_easy_getinfo(m_curl, CURLINFO_REDIRECT_COUNT, &redirects) == CURLE_OK && redirects == 0)
        multi.Learn(origin, version == CURL_HTTP_VERSION_2_0);
    return code;
}

int TyaCurlEasy::httpVersion() const
{
    long version = 0;
    if (!m_curl || curl_easy_getinfo(m_curl, CURLINFO_HTTP_VERSION, &version) != CURLE_OK)
        return 0;
    switch (version) {
    case CURL_HTTP_VERSION_2_0:
        return 2;
    case CURL_HTTP_VERSION_1_1:
        return 11;
    case CURL_HTTP_VERSION_1_0:
        return 10;
    // Covers a transfer without an answer and versions not listed above, such as HTTP/3.
    default:
        return 0;
    }
}
