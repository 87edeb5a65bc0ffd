#pragma once
// The one way a request of the system gets its proxy: an entry drawn from
// the proxy list when the list is in use, otherwise what the environment
// names (http_proxy, https_proxy, ftp_proxy, all_proxy, no_proxy, read by
// libcurl as curl reads them), otherwise a direct connection.

#include "core/net/TyaProxySettings.h"

#include <QString>
#include <QStringList>

#include <curl/curl.h>

#include <optional>

// An entry of the proxy list; none when the list is off or empty.
std::optional<TyaProxySettings> yProxyFromList();

// The proxy list is on and has entries: it wins over the environment.
bool yProxyListInUse();

// Sets the proxy on an HTTP(S) request: the entry given, or (none) the
// environment's proxy for the URL.
void yCurlSetProxy(CURL *curl, const std::optional<TyaProxySettings> &proxy);

// After a request through that proxy: when it asked for its login with a
// 407 and offers Basic only, later requests with the same login send it at
// once (libcurl forgets what it learnt at the end of each request, and one
// 407 round trip per chunk of a download through a proxy adds up).
void yCurlNoteProxyAuth(CURL *curl, const std::optional<TyaProxySettings> &proxy);

// An FTP request: direct while the proxy list is in use (its entries are
// HTTP proxies for HTTP requests); otherwise ftp_proxy/all_proxy, through a
// tunnel so that the FTP commands (SIZE, REST) reach the server unchanged.
void yCurlSetFtpProxy(CURL *curl);

// The environment's proxy for a scheme ("http", "https", "ftp") as curl
// picks it, with the variable that named it; empty when none.
struct TyaEnvProxy {
    QString Variable;
    QString Url;  // as set, password included: never show or log it
};
TyaEnvProxy yEnvProxyFor(const QString &scheme);

// A plain-HTTP URL whose requests a proxy forwards (the proxy list in
// use, or the environment's proxy for it and no_proxy not naming its host).
// All its connections end in that one proxy process, which parses every
// byte: parallel segments make it slower than one stream.
bool yForwardedThroughProxy(const QString &url);

// no_proxy as curl reads it: "*", or hosts and domains separated by commas
// (".example.com" and "example.com" both take sub.example.com too).
bool yNoProxyCovers(const QString &noProxy, const QString &host);

// Lines for the user: which proxy each scheme uses now. Passwords are
// replaced by "***".
QStringList yProxyInEffect();

// A proxy URL with the password of its user information replaced by "***".
QString yProxyUrlForDisplay(const QString &url);

// A text (a libcurl error message may quote the proxy's address) with the
// password of every "user:password@" replaced by "***".
QString yHideUrlPasswords(const QString &text);
