#pragma once
// Asks the server about the file (HTTP HEAD, FTP SIZE) on its own thread
// and hands its record to the client: an error first when the request
// failed, then always the record and ReceiveHeader.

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

protected:
    void Execute() override;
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

// A request for an HTTP record's file: its referer, agent, cookies and login,
// redirects followed.
TyaTransferRequest yHttpRequestOf(const TyaResponseHeaderInfo &record);
