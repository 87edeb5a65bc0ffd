/*
 * Turns an entry of the proxy list into settings and those into options of an easy handle. The two
 * steps are separate, so a caller can pass no settings at all to force a direct connection.
 */
#include "core/net/yCurlProxy.h"

#include "core/net/TyaProxyManager.h"

std::optional<TyaProxySettings> yProxyFromList()
{
    const std::optional<TyaProxyItem> item = yGetProxyManager()->GetAItem();
    if (!item)
        return std::nullopt;
    TyaProxySettings proxy;
    proxy.Server = item->ProxyServer();
    proxy.Port = item->ProxyPort();
    proxy.UserName = item->ProxyUserName();
    proxy.Password = item->ProxyPassword();
    proxy.BasicAuthentication = item->BasicAuthentication();
    return proxy;
}

void yCurlSetProxy(CURL *curl, const std::optional<TyaProxySettings> &proxy)
{
    // libcurl copies every text option: the temporaries may go at once.
    if (!proxy || proxy->Server.trimmed().isEmpty()) {
        // An empty string, unlike a null pointer, also stops libcurl from using proxy environment
        // variables.
        curl_easy_setopt(curl, CURLOPT_PROXY, "");
        return;
    }
    QString server = proxy->Server.trimmed();
    if (!server.contains(QLatin1String("://")))
        server.prepend(QLatin1String("http://"));
    curl_easy_setopt(curl, CURLOPT_PROXY, server.toUtf8().constData());
    curl_easy_setopt(curl, CURLOPT_PROXYPORT, long(proxy->Port));
    if (proxy->UserName.isEmpty()) {
        // Null clears credentials that an earlier proxy may have left on the handle.
        curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, static_cast<char *>(nullptr));
        curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, static_cast<char *>(nullptr));
    } else {
        curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, proxy->UserName.toUtf8().constData());
        curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, proxy->Password.toUtf8().constData());
    }
    // With CURLAUTH_ANY libcurl picks a method from those the proxy offers.
    curl_easy_setopt(curl, CURLOPT_PROXYAUTH, long(proxy->BasicAuthentication ? CURLAUTH_BASIC : CURLAUTH_ANY));
    // Otherwise the proxy's reply to CONNECT would reach the header callback as if it were a
    // server's response.
    curl_easy_setopt(curl, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
}
