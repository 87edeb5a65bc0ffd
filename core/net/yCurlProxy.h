#pragma once
// The one way a request of the system gets its proxy: an entry drawn from
// the proxy list, set on the easy handle.

#include "core/net/TyaProxySettings.h"

#include <curl/curl.h>

#include <optional>

// An entry of the proxy list; none when the list is off or empty.
std::optional<TyaProxySettings> yProxyFromList();

// Sets the proxy (or a direct connection, ignoring proxies named by the
// environment) on an HTTP(S) request.
void yCurlSetProxy(CURL *curl, const std::optional<TyaProxySettings> &proxy);
