#pragma once
// The one place that decides which certificate authorities an HTTPS request
// trusts: the "CAFile" setting when it names one, otherwise the variables
// curl users already set (CURL_CA_BUNDLE, or SSL_CERT_FILE and SSL_CERT_DIR),
// otherwise libcurl's own store. Read anew for every request; any thread.

#include <QString>

#include <curl/curl.h>

struct TyaTrustPaths {
    QString CAFile;  // a PEM bundle; empty: libcurl's default bundle
    QString CAPath;  // a hashed folder of certificates; empty: none
    QString Source;  // "CAFile", "CURL_CA_BUNDLE", "SSL_CERT_FILE", ...; empty: the system's store
};

// settingsCAFile: the "CAFile" value (relative: to the configuration folder).
TyaTrustPaths yTrustPaths(const QString &settingsCAFile);

void yCurlSetTrust(CURL *curl, const QString &settingsCAFile);
