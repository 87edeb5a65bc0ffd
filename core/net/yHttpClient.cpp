#include "core/net/yHttpClient.h"

#include "core/net/yCurlProxy.h"
#include "core/base/yHttpSettings.h"

std::unique_ptr<TyaHttpClient> yCreateHttpClient()
{
    auto client = std::make_unique<TyaHttpClient>();
    yConfigureHttpClient(*client);
    return client;
}

void yConfigureHttpClient(TyaHttpClient &client)
{
    const TyaClientSettings settings = yGetClientSettings();
    client.setFollowRedirects(true);
    client.setReadTimeout(settings.ReadTimeOutMs);
    client.setUserAgent(settings.UserAgent);
    client.setConnectTimeout(settings.ConnectTimeOutMs);
    client.setCAFile(settings.CAFile);  // relative: resolved with the environment's trust
    yApplyProxy(client);
}

void yApplyProxy(TyaHttpClient &client)
{
    // Clearing matters for a reused client, which would otherwise keep its previous proxy.
    if (std::optional<TyaProxySettings> proxy = yProxyFromList())
        client.setProxy(*proxy);
    else
        client.clearProxy();
}
