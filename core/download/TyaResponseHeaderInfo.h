#pragma once
// What is known about a remote file and how to ask for it: the entity
// headers of the last answer and the request's own settings. Head and chunk
// threads work on their own copies; the client's copy is overwritten with
// a thread's before each report that depends on it. Records cross threads
// as copies: Qt's implicitly shared texts are safe to pass so.

#include "core/base/TyaPersistentState.h"
#include "shared/yObjectTypes.h"
#include "shared/yUserAgent.h"

#include <QString>
#include <QStringList>

#include <memory>

class TyaResponseHeaderInfo
{
public:
    virtual ~TyaResponseHeaderInfo() = default;
    virtual std::unique_ptr<TyaResponseHeaderInfo> Clone() const
    {
        return std::make_unique<TyaResponseHeaderInfo>(*this);
    }
    // Copies the entity headers and the request fields (and, in the
    // subclasses, their own values when other is of the same kind).
    virtual void Assign(const TyaResponseHeaderInfo &other) { *this = other; }
    // Forgets the entity headers.
    void Clear()
    {
        ContentLength = -1;
        ContentType.clear();
        LastModified = 0;
        RawHeaders.clear();
    }

    // Entity headers.
    qint64 ContentLength = -1;  // -1: unknown
    QString ContentType;        // media type only
    double LastModified = 0;    // OLE date-time, 0: none
    QStringList RawHeaders;

    QString FRemoteFile;        // the whole URL (HTTP); path and query (FTP)
    int FPort = 0;
    QString FPassWord;          // a secret: never logged
    QString FHost;
    QString FUserName;
    QString FReferer;
    bool FHeadFailed = false;
    bool FUseAuthentication = false;
    // "scheme://host:port" the credentials were given for: they are sent
    // there only, never to another server a redirect leads to.
    QString FAuthOrigin;
    QString FCookie;
    // What every range request of the run sends in If-Range (a strong ETag
    // or a strong date of the file); empty: none.
    QString FIfRange;
    bool FUTF8Encoding = true;
    QString FUserAgent = yBuiltInUserAgent();
    TyaObjectErrorType FErrorType = yetNone;
};

class TyaHTTPResponseHeaderInfo : public TyaResponseHeaderInfo
{
public:
    std::unique_ptr<TyaResponseHeaderInfo> Clone() const override
    {
        return std::make_unique<TyaHTTPResponseHeaderInfo>(*this);
    }
    void Assign(const TyaResponseHeaderInfo &other) override
    {
        if (auto *http = dynamic_cast<const TyaHTTPResponseHeaderInfo *>(&other))
            *this = *http;
        else
            TyaResponseHeaderInfo::operator=(other);
    }

    QString FLocation;
    QString FResponseVersion;
    int FResponseCode = -1;
    QString FResponseText;  // the status line
    QString FServer;
};

class TyaFTPResponseHeaderInfo : public TyaResponseHeaderInfo
{
public:
    std::unique_ptr<TyaResponseHeaderInfo> Clone() const override
    {
        return std::make_unique<TyaFTPResponseHeaderInfo>(*this);
    }
    void Assign(const TyaResponseHeaderInfo &other) override
    {
        if (auto *ftp = dynamic_cast<const TyaFTPResponseHeaderInfo *>(&other))
            *this = *ftp;
        else
            TyaResponseHeaderInfo::operator=(other);
    }

    bool FCanResume = false;
};
