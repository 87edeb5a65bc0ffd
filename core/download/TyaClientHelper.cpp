/*
 * Fills a request record in the way its protocol needs and tells whether ranges may be asked for.
 * The base version copies its arguments and adds the URL's origin, while the FTP version takes the
 * URL apart into host, port, path and login. TyaDownloadClient calls the preparation before the
 * head request and the range test on its answer.
 */
#include "core/download/TyaClientHelper.h"

#include <QUrl>

void TyaClientHelper::PrepareRequest(const QString &url, TyaResponseHeaderInfo &info,
                                     const QString &referer, bool useAuthentication,
                                     const QString &userName, const QString &password) const
{
    info.FRemoteFile = url;
    info.FReferer = referer;
    info.FUseAuthentication = useAuthentication;
    info.FUserName = userName;
    info.FPassWord = password;
    info.FAuthOrigin = AuthOrigin(url);
}

QString TyaClientHelper::AuthOrigin(const QString &url)
{
    const QUrl uri(url, QUrl::TolerantMode);
    const QString scheme = uri.scheme().toLower();
    if (scheme.isEmpty() || uri.host().isEmpty())
        return QString();
    const int port = uri.port(scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("ftp") ? 21 : 80);
    return scheme + QStringLiteral("://") + uri.host().toLower() + u':' + QString::number(port);
}

bool TyaClientHelper::AcceptRanges(const QStringList &) const
{
    return true;
}

bool TyaHTTPClientHelper::AcceptRanges(const QStringList &rawHeaders) const
{
    for (const QString &line : rawHeaders)
        if (line.contains(QLatin1String("Accept-Ranges"), Qt::CaseInsensitive))
            return true;
    // Without such a line the client plans a single connection.
    return false;
}

const TyaHTTPClientHelper *TyaHTTPClientHelper::Instance()
{
    static const TyaHTTPClientHelper helper;
    return &helper;
}

void TyaFTPClientHelper::PrepareRequest(const QString &url, TyaResponseHeaderInfo &info,
                                        const QString &, bool useAuthentication, const QString &userName,
                                        const QString &password) const
{
    const QUrl uri(url, QUrl::TolerantMode);
    // The two logins are never mixed: a URL with a user but no password leaves the password empty.
    if (!uri.userName().isEmpty()) {
        info.FUserName = uri.userName(QUrl::FullyDecoded);
        info.FPassWord = uri.password(QUrl::FullyDecoded);
    } else if (useAuthentication && !userName.isEmpty()) {
        // The item's login (from the site list, which matched this URL's
        // host and port); the URL's own user information wins.
        info.FUserName = userName;
        info.FPassWord = password;
    }
    QString remote = uri.path(QUrl::FullyEncoded);
    // QUrl splits at the question mark, so "/a?b" is joined again to name the whole remote file.
    if (uri.hasQuery())
        remote += u'?' + uri.query(QUrl::FullyEncoded);
    info.FRemoteFile = remote;
    if (!uri.host().isEmpty())
        info.FHost = uri.host();
    info.FPort = uri.port(21);
}

const TyaFTPClientHelper *TyaFTPClientHelper::Instance()
{
    static const TyaFTPClientHelper helper;
    return &helper;
}
