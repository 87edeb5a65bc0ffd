#pragma once
// What is known about a remote file and how to ask for it: the entity
// headers of the last answer and the request's own settings. Head and chunk
// threads work on their own copies; the client's copy is overwritten with
// a thread's before each report that depends on it.

#include "core/base/TyaPersistentState.h"
#include "shared/yObjectTypes.h"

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
    // Gives every text its own storage. Records cross threads (a thread's
    // copy, the client's copy of a thread's): their texts then share no
    // reference count with the other thread.
    virtual void Detach()
    {
        ContentType = yOwnText(ContentType);
        QStringList lines;
        for (const QString &line : RawHeaders)
            lines << yOwnText(line);
        RawHeaders = lines;
        FRemoteFile = yOwnText(FRemoteFile);
        FPassWord = yOwnText(FPassWord);
        FHost = yOwnText(FHost);
        FUserName = yOwnText(FUserName);
        FReferer = yOwnText(FReferer);
        FCookie = yOwnText(FCookie);
        FUserAgent = yOwnText(FUserAgent);
    }
    // A detached copy.
    std::unique_ptr<TyaResponseHeaderInfo> DetachedClone() const
    {
        std::unique_ptr<TyaResponseHeaderInfo> copy = Clone();
        copy->Detach();
        return copy;
    }
    static QString yOwnText(const QString &text) { return QString(text.constData(), text.size()); }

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
    QString FCookie;
    bool FUTF8Encoding = true;
    QString FUserAgent = QStringLiteral("Mozilla/5.0 (Windows NT 6.2; WOW64)");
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

    void Detach() override
    {
        TyaResponseHeaderInfo::Detach();
        FLocation = yOwnText(FLocation);
        FResponseVersion = yOwnText(FResponseVersion);
        FResponseText = yOwnText(FResponseText);
        FServer = yOwnText(FServer);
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
