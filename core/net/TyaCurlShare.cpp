/*
 * Sets up a libcurl share with a mutex for each kind of data and hands each thread its own.
 * libcurl calls lockData and unlockData around its access to the shared data.
 */
#include "core/net/TyaCurlShare.h"

#include "core/net/yCurlGlobal.h"

TyaCurlShare::TyaCurlShare()
{
    yCurlGlobalInit();
    m_share = curl_share_init();
    if (!m_share)
        return;
    curl_share_setopt(m_share, CURLSHOPT_LOCKFUNC, &TyaCurlShare::lockData);
    curl_share_setopt(m_share, CURLSHOPT_UNLOCKFUNC, &TyaCurlShare::unlockData);
    // The callbacks get this address back as self, so the object must stay in place while the
    // share exists.
    curl_share_setopt(m_share, CURLSHOPT_USERDATA, this);
    curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
    curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
}

TyaCurlShare::~TyaCurlShare()
{
    if (m_share)
        curl_share_cleanup(m_share);
}

std::shared_ptr<TyaCurlShare> TyaCurlShare::forCurrentThread()
{
    // The thread holds one reference; handles that hold another keep the share alive after the
    // thread ends.
    thread_local std::shared_ptr<TyaCurlShare> share = std::make_shared<TyaCurlShare>();
    return share;
}

void TyaCurlShare::lockData(CURL *, curl_lock_data data, curl_lock_access, void *self)
{
    auto *share = static_cast<TyaCurlShare *>(self);
    if (data >= 0 && data < CURL_LOCK_DATA_LAST)
        share->m_locks[size_t(data)].lock();
}

void TyaCurlShare::unlockData(CURL *, curl_lock_data data, void *self)
{
    auto *share = static_cast<TyaCurlShare *>(self);
    // The range test must match lockData's, so that exactly the mutexes locked there are unlocked.
    if (data >= 0 && data < CURL_LOCK_DATA_LAST)
        share->m_locks[size_t(data)].unlock();
}
