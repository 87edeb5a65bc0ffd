/*
 * Remembers, for the whole process, hosts whose connections must not be reused, and judges from a
 * failed request's curl code whether one more try on a new connection makes sense. Hosts are
 * compared by the key HostOf builds, so marking and asking agree whatever the URL's path. The
 * judging function keeps no state: it answers through its result and the leftovers flag.
 */
#include "core/net/TyaConnectionReuse.h"

#include "core/base/yDebugLog.h"

#include <QUrl>

#include <curl/curl.h>

TyaConnectionReuse &TyaConnectionReuse::Instance()
{
    static TyaConnectionReuse instance;
    return instance;
}

QString TyaConnectionReuse::HostOf(const QString &url)
{
    const QUrl u(url.trimmed());
    const QString scheme = u.scheme().toLower();
    // The default port is written out, so an https URL without a port and the same one with :443
    // share a key; schemes other than https get 80.
    return scheme + QStringLiteral("://") + u.host().toLower() + u':'
           + QString::number(u.port(scheme == QLatin1String("https") ? 443 : 80));
}

bool TyaConnectionReuse::Forbidden(const QString &url) const
{
    {
        // The usual case, asked at every request: no host has misbehaved.
        std::lock_guard lock(FLock);
        if (FHosts.isEmpty())
            return false;
    }
    const QString host = HostOf(url);
    std::lock_guard lock(FLock);
    return FHosts.contains(host);
}

void TyaConnectionReuse::Forbid(const QString &url)
{
    const QString host = HostOf(url);
    {
        std::lock_guard lock(FLock);
        if (FHosts.contains(host))
            return;
        FHosts.insert(host);
    }
    yDebugLog(QStringLiteral("Answers of %1 carry more bytes than they announce: a new connection for each request")
                  .arg(host),
              -1);
}

bool yRetryOnNewConnection(int curlCode, const QString &errorText, bool reused, bool bodySeen, bool headerSeen,
                           bool &leftovers)
{
    // Set before the early returns, so the caller never reads an old value. Once body bytes were
    // handed over, a second try would deliver them twice.
    leftovers = false;
    if (!reused || bodySeen)
        return false;
    switch (curlCode) {
    case CURLE_UNSUPPORTED_PROTOCOL:
        // Also a redirect to a refused scheme: only the HTTP/0.9 refusal
        // is an answer that is no HTTP.
        leftovers = errorText.contains(QLatin1String("HTTP/0.9"));
        return leftovers;
    case CURLE_WEIRD_SERVER_REPLY:
        leftovers = true;
        return true;
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
        // A header already received proves the connection was alive, so the loss is not blamed on
        // reuse.
        return !headerSeen;
    default:
        return false;
    }
}
