/*
 * Owns a libcurl easy handle through moves, reset and transfers. perform first joins the share of
 * the thread it runs on, so a handle moved to another thread switches shares there. If the handle
 * could not be made, the object stays empty and its methods do nothing or report failure.
 */
#include "core/net/TyaCurlEasy.h"

#include "core/net/TyaCurlShare.h"
#include "core/net/yCurlGlobal.h"

#include <utility>

TyaCurlEasy::TyaCurlEasy()
{
    yCurlGlobalInit();
    m_curl = curl_easy_init();
    if (m_curl)
        curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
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
        // The handle held so far is freed first, or it would leak when overwritten.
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
    // Without a usable share the handle is detached and works with its own caches.
    if (share && share->handle())
        curl_easy_setopt(m_curl, CURLOPT_SHARE, share->handle());
    else
        curl_easy_setopt(m_curl, CURLOPT_SHARE, static_cast<CURLSH *>(nullptr));
    // Replaced only after the option is set, so the old share outlives the handle's use of it.
    m_share = std::move(share);
}

void TyaCurlEasy::reset()
{
    if (!m_curl)
        return;
    curl_easy_reset(m_curl);
    // curl_easy_reset returns options to their defaults, so the constructor's setting is made
    // again.
    curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
    m_share.reset();  // the reset dropped it: joined again before performing
}

CURLcode TyaCurlEasy::perform()
{
    if (!m_curl)
        return CURLE_FAILED_INIT;
    useThreadShare();
    return curl_easy_perform(m_curl);
}
