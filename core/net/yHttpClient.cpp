#include "core/net/yHttpClient.h"

#include "core/net/TyaProxyManager.h"
#include "core/base/yHttpSettings.h"
#include "shared/yAppPaths.h"

#include <QDir>

std::unique_ptr<TyaHttpClient> yCreateHttpClient()
{
    auto client = std::make_unique<TyaHttpClient>();
    client->setFollowRedirects(true);
    client->setReadTimeout(yGetReadTimeOut());
    client->setUserAgent(yGetUserAgent());
    client->setConnectTimeout(yGetConnectTimeOut());
    const QString caFile = yGetCAFile();
    if (!caFile.isEmpty())
        client->setCAFile(QDir::isAbsolutePath(caFile) ? caFile : yAppDir() + caFile);
    yApplyProxy(*client);
    return client;
}

void yApplyProxy(TyaHttpClient &client)
{
    const std::optional<TyaProxyItem> item = yGetProxyManager()->GetAItem();
    if (!item) {
        client.clearProxy();
        return;
    }
    TyaHttpClient::ProxySettings proxy;
    proxy.Server = item->ProxyServer();
    proxy.Port = item->ProxyPort();
    proxy.UserName = item->ProxyUserName();
    proxy.Password = item->ProxyPassword();
    proxy.BasicAuthentication = item->BasicAuthentication();
    client.setProxy(proxy);
}
