#pragma once
// Per-protocol preparation of a request record and the byte-range test.

#include "core/download/TyaResponseHeaderInfo.h"

class TyaClientHelper
{
public:
    virtual ~TyaClientHelper() = default;
    virtual void PrepareRequest(const QString &url, TyaResponseHeaderInfo &info, const QString &referer,
                                bool useAuthentication, const QString &userName,
                                const QString &password) const;
    virtual bool AcceptRanges(const QStringList &rawHeaders) const;
    // "scheme://host:port" of url (lower case, the scheme's default port
    // when it names none): where credentials given with url may go.
    static QString AuthOrigin(const QString &url);
};

class TyaHTTPClientHelper : public TyaClientHelper
{
public:
    // Any "Accept-Ranges" line counts, whatever its value.
    bool AcceptRanges(const QStringList &rawHeaders) const override;
    static const TyaHTTPClientHelper *Instance();
};

class TyaFTPClientHelper : public TyaClientHelper
{
public:
    // Host, port (21 by default), path and the login written in the URL.
    void PrepareRequest(const QString &url, TyaResponseHeaderInfo &info, const QString &referer,
                        bool useAuthentication, const QString &userName,
                        const QString &password) const override;
    bool AcceptRanges(const QStringList &) const override { return false; }
    static const TyaFTPClientHelper *Instance();
};
