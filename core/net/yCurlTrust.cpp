#include "core/net/yCurlTrust.h"

#include "shared/yAppPaths.h"

#include <QDir>
#include <QFile>

namespace {

QString env(const char *name)
{
    return qEnvironmentVariable(name);
}

} // namespace

TyaTrustPaths yTrustPaths(const QString &settingsCAFile)
{
    TyaTrustPaths trust;
    const QString setting = settingsCAFile.trimmed();
    if (!setting.isEmpty()) {
        trust.CAFile = QDir::isAbsolutePath(setting) ? setting : yConfigDir() + setting;
        trust.Source = QStringLiteral("CAFile");
        return trust;
    }
    // As curl reads them: CURL_CA_BUNDLE alone, else SSL_CERT_DIR and
    // SSL_CERT_FILE together.
    const QString bundle = env("CURL_CA_BUNDLE");
    if (!bundle.isEmpty()) {
        trust.CAFile = bundle;
        trust.Source = QStringLiteral("CURL_CA_BUNDLE");
        return trust;
    }
    QStringList sources;
    const QString dir = env("SSL_CERT_DIR");
    if (!dir.isEmpty()) {
        trust.CAPath = dir;
        sources << QStringLiteral("SSL_CERT_DIR");
    }
    const QString file = env("SSL_CERT_FILE");
    if (!file.isEmpty()) {
        trust.CAFile = file;
        sources << QStringLiteral("SSL_CERT_FILE");
    }
    trust.Source = sources.join(QLatin1String(", "));
    return trust;
}

void yCurlSetTrust(CURL *curl, const QString &settingsCAFile)
{
    const TyaTrustPaths trust = yTrustPaths(settingsCAFile);
    // NULL restores libcurl's built-in default for either option.
    const QByteArray file = QFile::encodeName(trust.CAFile);
    const QByteArray path = QFile::encodeName(trust.CAPath);
    curl_easy_setopt(curl, CURLOPT_CAINFO, trust.CAFile.isEmpty() ? nullptr : file.constData());
    if (!trust.CAPath.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAPATH, path.constData());
}
