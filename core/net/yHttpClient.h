#pragma once
// The configured HTTP client every fetch and transfer of the engine uses.

#include "core/net/TyaHttpClient.h"

#include <memory>

// A new client following redirects, with the read and connect timeouts, the
// User-Agent and the CA file of settings.ini, and a proxy from the proxy
// list (yApplyProxy). The caller owns it.
std::unique_ptr<TyaHttpClient> yCreateHttpClient();
// The same settings applied to a client again (one kept for the next fetch).
void yConfigureHttpClient(TyaHttpClient &client);

// Takes one entry of the proxy list (server, port, user name, password,
// basic authentication by default); without one (list disabled or empty)
// the client connects directly.
void yApplyProxy(TyaHttpClient &client);
