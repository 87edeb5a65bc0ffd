#pragma once
// A libcurl share handle holding a connection cache, TLS sessions and DNS
// answers. libcurl does not support one connection cache used by several
// threads at the same time, so every thread gets its own share
// (forCurrentThread); easy handles keep the share they used alive, so it is
// freed only after its last handle.

#include <curl/curl.h>

#include <array>
#include <memory>
#include <mutex>

class TyaCurlShare
{
public:
    TyaCurlShare();
    ~TyaCurlShare();
    TyaCurlShare(const TyaCurlShare &) = delete;
    TyaCurlShare &operator=(const TyaCurlShare &) = delete;

    CURLSH *handle() const { return m_share; }

    // The calling thread's share, made on first use.
    static std::shared_ptr<TyaCurlShare> forCurrentThread();

private:
    static void lockData(CURL *, curl_lock_data data, curl_lock_access, void *self);
    static void unlockData(CURL *, curl_lock_data data, void *self);

    CURLSH *m_share = nullptr;
    // One lock per kind of shared data; libcurl asks for them by number.
    std::array<std::mutex, CURL_LOCK_DATA_LAST> m_locks;
};
