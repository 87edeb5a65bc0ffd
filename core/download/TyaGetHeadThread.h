#pragma once
// Asks the server about the file on its own thread and hands its record to
// the client: an error first when the request failed, then always the
// record and ReceiveHeader. FTP asks for the SIZE; HTTP asks with a GET of
// the file's first bytes (FProbeBytes) whose headers answer what a HEAD
// would, so a small file comes whole with its first request and a large
// one brings its first chunk (0: a HEAD).

#include "core/download/TyaResponseHeaderInfo.h"
#include "core/download/TyaThread.h"
#include "core/net/TyaTransferRequest.h"

class TyaGetHeadThread : public TyaThread
{
public:
    TyaGetHeadThread(std::shared_ptr<TyaClientLink> link, const TyaResponseHeaderInfo &clientRecord);

    QString FErrMsg;
    int FResponseCode = -1;
    std::unique_ptr<TyaResponseHeaderInfo> FResponseHeaderInfo;
    // HTTP: the bytes the GET may bring at most; 0: a HEAD.
    qint64 FProbeBytes = 0;

protected:
    void Execute() override;
    // The file's first bytes, checked against the answer's headers (its
    // range, its length); handed to the client with the record.
    QByteArray FBody;
    // Throws TyaTransferError when the request failed.
    virtual void DoHead() {}
    // 400, 404, 410, a missing remote file and a refused redirect are
    // final; anything else may pass.
    virtual TyaObjectErrorType GetErrorType() const;
    bool FRefused = false;  // the request was refused for good (scheme, redirects)
};

class TyaHTTPGetHeadThread : public TyaGetHeadThread
{
public:
    using TyaGetHeadThread::TyaGetHeadThread;

    QString FRedirectURL;
    bool FHandleRedirect = false;

protected:
    void DoHead() override;
    // The login POST of a download with authentication.
    virtual void DoLogin();

private:
    void RunHead();
    // What the GET's answer tells: the file's size, and whether FBody is
    // its first bytes. False when only a HEAD can tell (no usable size).
    bool TakeProbe(TyaTransferResult &result, bool overflow);
    qint64 FProbeSize = -1;  // the size the GET's answer gives
    void ReportRedirect(const QString &url);
};

class TyaFTPGetHeadThread : public TyaGetHeadThread
{
public:
    using TyaGetHeadThread::TyaGetHeadThread;

protected:
    void DoHead() override;
};

// "ftp://host:port/path" from an FTP record (the login goes separately).
QString yFtpUrlOf(const TyaResponseHeaderInfo &record);

// A request for an HTTP record's file: its referer, agent, cookies and login
// (the login only while the file is on the server it was given for),
// redirects followed.
TyaTransferRequest yHttpRequestOf(const TyaResponseHeaderInfo &record);
