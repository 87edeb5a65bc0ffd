#pragma once
// One entry of the proxy list: where to connect and how to log in.
// A plain copyable value, so a thread keeps its own copy while the list is
// reloaded elsewhere.

#include <QString>

class TyaProxyItem
{
public:
    static constexpr int kDefaultPort = 80;
    static constexpr int kDefaultSocksPort = 1080;

    // Parses one entry "server:port:user:password:basicauth"; every field is
    // optional from the right and trimmed. A missing or bad port gives 80, a
    // missing or bad switch gives false. The server may carry a scheme
    // ("socks5://host:1080:user:password"), kept in ProxyServer; a SOCKS
    // entry without a port gives 1080.
    static TyaProxyItem FromText(const QString &proxyText);

    QString ProxyServer() const { return FProxyServer; }
    void SetProxyServer(const QString &value) { FProxyServer = value; }
    int ProxyPort() const { return FProxyPort; }
    void SetProxyPort(int value) { FProxyPort = value; }
    QString ProxyUserName() const { return FProxyUserName; }
    void SetProxyUserName(const QString &value) { FProxyUserName = value; }
    // A secret: callers must not log or show it.
    QString ProxyPassword() const { return FProxyPassword; }
    void SetProxyPassword(const QString &value) { FProxyPassword = value; }
    bool BasicAuthentication() const { return FBasicAuthentication; }
    void SetBasicAuthentication(bool value) { FBasicAuthentication = value; }

    bool operator==(const TyaProxyItem &other) const = default;

private:
    QString FProxyServer;
    int FProxyPort = kDefaultPort;
    QString FProxyUserName;
    QString FProxyPassword;
    bool FBasicAuthentication = false;
};
