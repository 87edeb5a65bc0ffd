#include "proxy-test/TyaProxyProbe.h"

#include "core/base/yHttpSettings.h"
#include "core/net/TyaHttpClient.h"
#include "shared/yAppPaths.h"
#include "shared/yLanguageText.h"

#include <QDir>

namespace proxsift {

TyaProbeResult yProbeProxy(const TyaProxyItem &proxy, const QString &url, int connectTimeoutMs, int readTimeoutMs,
                           const std::atomic<bool> *abort)
{
    TyaHttpClient http;
    http.setConnectTimeout(connectTimeoutMs);
    http.setReadTimeout(readTimeoutMs);
    http.setUserAgent(QStringLiteral("Mozilla/3.0 (compatible; Indy Library)"));
    http.setHeader(QStringLiteral("Accept"), QStringLiteral("text/html, */*"));
    http.enableCookies();
    // The proxy's answer counts, not where the site would send us.
    http.setFollowRedirects(false);
    QString caFile = yGetCAFile();
    if (!caFile.isEmpty() && QDir::isRelativePath(caFile))
        caFile = yConfigDir() + caFile;
    http.setCAFile(caFile);
    TyaHttpClient::ProxySettings settings;
    settings.Server = proxy.ProxyServer();
    settings.Port = proxy.ProxyPort();
    settings.UserName = proxy.ProxyUserName();
    settings.Password = proxy.ProxyPassword();
    settings.BasicAuthentication = proxy.BasicAuthentication();
    if (settings.Server.trimmed().isEmpty()) {
        // An entry without a server would mean a direct request, which says
        // nothing about a proxy.
        return {-1, true, yGetLanguageText(QStringLiteral("rsNoProxyServer"), QStringLiteral("No proxy server given"))};
    }
    http.setProxy(settings);
    http.setWriteHandler([](const char *, qsizetype) { return true; });
    if (abort)
        http.setProgressHandler([abort](qint64, qint64, qint64, qint64) { return !abort->load(); });
    const TyaHttpResponse response = http.execute(TyaHttpClient::Method::Get, url);
    TyaProbeResult result;
    result.StatusCode = response.StatusCode;
    if (response.Failed()) {
        result.Raised = true;
        result.Error = response.FailureMessage();
    }
    return result;
}

QString yProxyLineForDisplay(const QString &line)
{
    const TyaProxyItem item = TyaProxyItem::FromText(line);
    // Without a password the line is shown exactly as typed.
    if (item.ProxyPassword().isEmpty())
        return line;
    // Server "h", port 8080 and user "u" give "h:8080:u:***", with ":1" added for basic
    // authentication.
    QString shown = item.ProxyServer() + QLatin1Char(':') + QString::number(item.ProxyPort()) + QLatin1Char(':')
                    + item.ProxyUserName() + QStringLiteral(":***");
    if (item.BasicAuthentication())
        shown += QStringLiteral(":1");
    return shown;
}

} // namespace proxsift
