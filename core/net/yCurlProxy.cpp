#include "core/net/yCurlProxy.h"

#include "core/net/TyaProxyManager.h"

#include <QHash>
#include <QRegularExpression>
#include <QUrl>

#include <mutex>

namespace {

// Proxies known to want Basic authentication, by server, port and user
// (never the password).
class TyaProxyBasicCache
{
public:
    static TyaProxyBasicCache &Instance()
    {
        static TyaProxyBasicCache cache;
        return cache;
    }
    bool WantsBasic(const TyaProxySettings &proxy) const
    {
        std::lock_guard guard(m_lock);
        return m_basic.contains(keyOf(proxy));
    }
    void SetWantsBasic(const TyaProxySettings &proxy, bool on)
    {
        std::lock_guard guard(m_lock);
        if (on)
            m_basic.insert(keyOf(proxy), true);
        else
            m_basic.remove(keyOf(proxy));
    }

private:
    static QString keyOf(const TyaProxySettings &proxy)
    {
        return proxy.Server.trimmed().toLower() + u'\n' + QString::number(proxy.Port) + u'\n' + proxy.UserName;
    }
    mutable std::mutex m_lock;
    QHash<QString, bool> m_basic;
};

} // namespace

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

bool yProxyListInUse()
{
    const TyaProxyManager *list = yGetProxyManager();
    return list->Enabled() && list->Count() > 0;
}

void yCurlSetProxy(CURL *curl, const std::optional<TyaProxySettings> &proxy)
{
    // libcurl copies every text option: the temporaries may go at once.
    if (!proxy) {
        // NULL (libcurl's default) lets the environment's variables apply.
        curl_easy_setopt(curl, CURLOPT_PROXY, static_cast<char *>(nullptr));
        curl_easy_setopt(curl, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
        return;
    }
    if (proxy->Server.trimmed().isEmpty()) {
        // An entry without a server: a direct connection, whatever the
        // environment says (the list wins).
        curl_easy_setopt(curl, CURLOPT_PROXY, "");
        return;
    }
    QString server = proxy->Server.trimmed();
    if (!server.contains(QLatin1String("://")))
        server.prepend(QLatin1String("http://"));
    curl_easy_setopt(curl, CURLOPT_PROXY, server.toUtf8().constData());
    curl_easy_setopt(curl, CURLOPT_PROXYPORT, long(proxy->Port));
    if (proxy->UserName.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, static_cast<char *>(nullptr));
        curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, static_cast<char *>(nullptr));
        curl_easy_setopt(curl, CURLOPT_PROXYAUTH, long(CURLAUTH_BASIC));
    } else {
        curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, proxy->UserName.toUtf8().constData());
        curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, proxy->Password.toUtf8().constData());
        // Without the switch the method is learnt from a 407 first: one
        // extra round trip for every request of a download, as libcurl
        // keeps nothing of it from one request to the next.
        const bool basic = proxy->BasicAuthentication || TyaProxyBasicCache::Instance().WantsBasic(*proxy);
        curl_easy_setopt(curl, CURLOPT_PROXYAUTH, long(basic ? CURLAUTH_BASIC : CURLAUTH_ANY));
    }
    curl_easy_setopt(curl, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
}

void yCurlNoteProxyAuth(CURL *curl, const std::optional<TyaProxySettings> &proxy)
{
    if (!proxy || proxy->BasicAuthentication || proxy->UserName.isEmpty() || proxy->Server.trimmed().isEmpty())
        return;
    long offered = 0;
    if (curl_easy_getinfo(curl, CURLINFO_PROXYAUTH_AVAIL, &offered) != CURLE_OK || offered == 0)
        return;  // no 407 this time: nothing new learnt
    // Basic only: nothing safer to wait for. Anything else offered is left
    // to libcurl's choice, as before.
    TyaProxyBasicCache::Instance().SetWantsBasic(*proxy, offered == long(CURLAUTH_BASIC));
}

void yCurlSetFtpProxy(CURL *curl)
{
    if (yProxyListInUse()) {
        curl_easy_setopt(curl, CURLOPT_PROXY, "");
        return;
    }
    curl_easy_setopt(curl, CURLOPT_PROXY, static_cast<char *>(nullptr));
    if (!yEnvProxyFor(QStringLiteral("ftp")).Url.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_HTTPPROXYTUNNEL, 1L);
        curl_easy_setopt(curl, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    }
}

TyaEnvProxy yEnvProxyFor(const QString &scheme)
{
    const QString lower = scheme.toLower();
    QStringList names{lower + QLatin1String("_proxy")};
    // curl leaves upper-case HTTP_PROXY alone (CGI programs get it from a
    // request header).
    if (lower != QLatin1String("http"))
        names << lower.toUpper() + QLatin1String("_PROXY");
    names << QStringLiteral("all_proxy") << QStringLiteral("ALL_PROXY");
    for (const QString &name : names) {
        const QString value = qEnvironmentVariable(name.toLatin1().constData()).trimmed();
        if (!value.isEmpty())
            return {name, value};
    }
    return {};
}

bool yNoProxyCovers(const QString &noProxy, const QString &host)
{
    const QString name = host.toLower();
    for (QString entry : noProxy.split(u',', Qt::SkipEmptyParts)) {
        entry = entry.trimmed().toLower();
        if (entry == QLatin1String("*"))
            return true;
        if (entry.startsWith(u'.'))
            entry.remove(0, 1);
        if (entry.startsWith(u'[') && entry.endsWith(u']'))
            entry = entry.mid(1, entry.size() - 2);
        if (!entry.isEmpty() && (name == entry || name.endsWith(u'.' + entry)))
            return true;
    }
    return false;
}

bool yForwardedThroughProxy(const QString &url)
{
    const QUrl target(url, QUrl::TolerantMode);
    if (target.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) != 0)
        return false;
    if (yProxyListInUse())
        return true;
    if (yEnvProxyFor(QStringLiteral("http")).Url.isEmpty())
        return false;
    QString noProxy = qEnvironmentVariable("no_proxy");
    if (noProxy.trimmed().isEmpty())
        noProxy = qEnvironmentVariable("NO_PROXY");
    return !yNoProxyCovers(noProxy, target.host());
}

QString yProxyUrlForDisplay(const QString &url)
{
    const QString withScheme = url.contains(QLatin1String("://")) ? url : QLatin1String("http://") + url;
    QUrl parsed(withScheme);
    if (!parsed.isValid())
        return QStringLiteral("(not a valid address)");
    if (!parsed.password().isEmpty())
        parsed.setPassword(QStringLiteral("***"));
    return parsed.toString(QUrl::FullyEncoded);
}

QStringList yProxyInEffect()
{
    QStringList lines;
    const TyaProxyManager *list = yGetProxyManager();
    if (yProxyListInUse()) {
        lines << QStringLiteral("HTTP and HTTPS: the proxy list (%1 entries, one drawn per request)").arg(list->Count());
        lines << QStringLiteral("FTP: direct");
        return lines;
    }
    const std::pair<const char *, const char *> schemes[] = {{"http", "HTTP"}, {"https", "HTTPS"}, {"ftp", "FTP"}};
    for (const auto &[scheme, title] : schemes) {
        const TyaEnvProxy proxy = yEnvProxyFor(QLatin1String(scheme));
        lines << (proxy.Url.isEmpty()
                      ? QStringLiteral("%1: direct").arg(QLatin1String(title))
                      : QStringLiteral("%1: %2 (from %3)")
                            .arg(QLatin1String(title), yProxyUrlForDisplay(proxy.Url), proxy.Variable));
    }
    QString noProxy = qEnvironmentVariable("no_proxy").trimmed();
    QString noProxyName = QStringLiteral("no_proxy");
    if (noProxy.isEmpty()) {
        noProxy = qEnvironmentVariable("NO_PROXY").trimmed();
        noProxyName = QStringLiteral("NO_PROXY");
    }
    if (!noProxy.isEmpty())
        lines << QStringLiteral("Direct for: %1 (from %2)").arg(noProxy, noProxyName);
    if (list->Enabled())
        lines << QStringLiteral("The proxy list is switched on but empty.");
    return lines;
}

QString yHideUrlPasswords(const QString &text)
{
    if (!text.contains(u'@'))
        return text;
    static const QRegularExpression userInfo(QStringLiteral("(://|^|[\\s'\"(])([^\\s/:@'\"]*):[^\\s/@'\"]*@"));
    QString result = text;
    result.replace(userInfo, QStringLiteral("\\1\\2:***@"));
    return result;
}
