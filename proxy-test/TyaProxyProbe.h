#pragma once
// One test request through one proxy: a GET of the test address whose body
// is thrown away. Blocking; meant for a worker thread.

#include "core/net/TyaProxyItem.h"

#include <QString>

#include <atomic>

namespace proxsift {

struct TyaProbeResult {
    int StatusCode = -1;  // -1: no answer
    bool Raised = false;  // a connection failure, time-out or HTTP error
    QString Error;        // its message
};

TyaProbeResult yProbeProxy(const TyaProxyItem &proxy, const QString &url, int connectTimeoutMs, int readTimeoutMs,
                           const std::atomic<bool> *abort = nullptr);

// The entry as the error list shows it: a password is replaced by "***".
QString yProxyLineForDisplay(const QString &line);

} // namespace proxsift
