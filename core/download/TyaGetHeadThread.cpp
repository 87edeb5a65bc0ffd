#include "core/download/TyaGetHeadThread.h"

#include "core/download/TyaDownloadClient.h"
#include "core/download/TyaTransferError.h"
#include "core/net/TyaBackOff.h"
#include "core/net/TyaTransferRequest.h"

#include <QUrl>

#include <curl/curl.h>

#include <chrono>
#include <thread>

TyaGetHeadThread::TyaGetHeadThread(std::shared_ptr<TyaClientLink> link,
                                   const TyaResponseHeaderInfo &clientRecord)
    : TyaThread(std::move(link)), FResponseHeaderInfo(clientRecord.Clone())
{
}

TyaObjectErrorType TyaGetHeadThread::GetErrorType() const
{
    if (FRefused)
        return yetFinal;
    switch (FResponseCode) {
    case 400:
    case 404:
    case 410:
    case 550:    // FTP: no such file
    case 10038:
        return yetFinal;
    default:
        return yetNormal;
    }
}

void TyaGetHeadThread::Execute()
{
    bool failed = false;
    try {
        DoHead();
    } catch (const TyaTransferError &e) {
        FErrMsg = e.Message();
        if (e.ResponseCode() > 0)
            FResponseCode = e.ResponseCode();
        failed = true;
    } catch (const std::exception &e) {
        FErrMsg = QString::fromUtf8(e.what());
        failed = true;
    }
    TyaResponseHeaderInfo &record = *FResponseHeaderInfo;
    if (failed) {
        record.FHeadFailed = true;
        record.FErrorType = GetErrorType();
        const QString message = FErrMsg;
        const TyaObjectErrorType kind = record.FErrorType;
        FLink->Call([&](TyaDownloadClient &client) {
            client.ErrorReport(message, kind);
        });
    }
    FLink->Call([&](TyaDownloadClient &client) {
        client.SetResponseHeaderInfo(record);
        client.ReceiveHeaderReport();
        client.HeadThreadEnded();
    });
}

// ---- HTTP ----

void TyaHTTPGetHeadThread::ReportRedirect(const QString &url)
{
    FRedirectURL = url;
    FResponseHeaderInfo->FRemoteFile = url;
    FLink->Call([&](TyaDownloadClient &client) { client.RedirectReport(url); });
}

void TyaHTTPGetHeadThread::DoHead()
{
    FResponseHeaderInfo->FHeadFailed = false;
    if (FResponseHeaderInfo->FUseAuthentication) {
        FHandleRedirect = true;
        DoLogin();
    }
    RunHead();
}

void TyaHTTPGetHeadThread::DoLogin()
{
    TyaResponseHeaderInfo &record = *FResponseHeaderInfo;
    TyaTransferRequest request = yHttpRequestOf(record);
    request.RequestMethod = TyaTransferRequest::Post;
    request.FollowRedirects = false;
    request.Cookie.clear();  // the login makes the session; it carries none
    request.ReadTimeOutMs = FReadTimeOut;
    request.AbortFlag = &FLink->StopFlag();
    const TyaTransferResult result = request.Perform();
    if (result.TransportFailed())
        throw TyaTransferError(result.FailureMessage(), result.ResponseCode);
    const int code = result.ResponseCode;
    // A site that takes no login POST (405, 501: a plain protected file)
    // is logged into by the basic authentication of every request.
    if (code >= 400 && code != 405 && code != 501)
        throw TyaTransferError(result.FailureMessage(), code);
    const QString cookies = TyaTransferRequest::SetCookiePairs(result.RawHeaders);
    if (!cookies.isEmpty())
        record.FCookie = cookies;
    const QString location = result.Header(QStringLiteral("Location"));
    if (code >= 300 && code < 400 && !location.isEmpty() && FHandleRedirect) {
        FHandleRedirect = false;
        ReportRedirect(QUrl(record.FRemoteFile).resolved(QUrl(location)).toString());
    }
}

void TyaHTTPGetHeadThread::RunHead()
{
    auto &record = static_cast<TyaHTTPResponseHeaderInfo &>(*FResponseHeaderInfo);
    TyaTransferRequest request = yHttpRequestOf(record);
    request.RequestMethod = TyaTransferRequest::Head;
    request.ReadTimeOutMs = FReadTimeOut;
    request.AbortFlag = &FLink->StopFlag();
    // A busy server (429, 503) is asked again after its Retry-After or a
    // back-off, a few times, instead of failing the download at once.
    constexpr int kBusyRetries = 4;
    TyaBackOff backOff(500, 30000);
    TyaTransferResult result = request.Perform();
    for (int retry = 0; retry < kBusyRetries && (result.ResponseCode == 429 || result.ResponseCode == 503)
                        && !Terminated();
         ++retry) {
        const auto until = std::chrono::steady_clock::now()
                           + std::chrono::milliseconds(backOff.Next(yRetryAfterMs(result.RawHeaders)));
        while (!Terminated() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!Terminated())
            result = request.Perform();
    }
    FResponseCode = result.ResponseCode;
    if (result.TransportFailed()) {
        record.FHeadFailed = true;
        switch (result.CurlCode) {
        case CURLE_OPERATION_TIMEDOUT:
        case CURLE_GOT_NOTHING:
        case CURLE_RECV_ERROR:
        case CURLE_PARTIAL_FILE:
            return;  // closed or timed out: the size stays unknown
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_TOO_MANY_REDIRECTS:
            FRefused = true;
            throw TyaTransferError(result.FailureMessage(), result.ResponseCode);
        default:
            throw TyaTransferError(result.FailureMessage(), result.ResponseCode);
        }
    }
    if (result.ResponseCode >= 400) {
        record.FHeadFailed = true;
        // A server without HEAD still serves the GET.
        if (result.ResponseCode == 405 || result.ResponseCode == 501)
            return;
        throw TyaTransferError(result.FailureMessage(), result.ResponseCode);
    }
    record.ContentLength = result.ContentLength;
    record.ContentType = result.ContentType;
    record.LastModified = result.LastModified;
    record.RawHeaders = result.RawHeaders;
    record.FResponseCode = result.ResponseCode;
    record.FResponseText = result.StatusLine;
    record.FResponseVersion = result.StatusLine.section(u' ', 0, 0);
    record.FLocation = result.Header(QStringLiteral("Location"));
    record.FServer = result.Header(QStringLiteral("Server"));
    if (!result.EffectiveUrl.isEmpty() && result.EffectiveUrl != request.Url)
        ReportRedirect(result.EffectiveUrl);
}

TyaTransferRequest yHttpRequestOf(const TyaResponseHeaderInfo &record)
{
    TyaTransferRequest request;
    request.Url = record.FRemoteFile;
    request.FollowRedirects = true;
    request.Referer = record.FReferer;
    request.UserAgent = record.FUserAgent;
    request.Cookie = record.FCookie;
    if (record.FUseAuthentication) {
        request.BasicAuth = true;
        request.UserName = record.FUserName;
        request.Password = record.FPassWord;
    }
    return request;
}

// ---- FTP ----

QString yFtpUrlOf(const TyaResponseHeaderInfo &record)
{
    QString path = record.FRemoteFile;
    if (!path.startsWith(u'/'))
        path.prepend(u'/');
    QString host = record.FHost;
    if (host.contains(u':') && !host.startsWith(u'['))
        host = u'[' + host + u']';
    return QStringLiteral("ftp://") + host + u':' + QString::number(record.FPort > 0 ? record.FPort : 21) + path;
}

void TyaFTPGetHeadThread::DoHead()
{
    TyaResponseHeaderInfo &record = *FResponseHeaderInfo;
    TyaTransferRequest request;
    request.Url = yFtpUrlOf(record);
    request.RequestMethod = TyaTransferRequest::Head;
    request.UserName = record.FUserName;
    request.Password = record.FPassWord;
    request.UseProxy = false;
    request.ReadTimeOutMs = FReadTimeOut;
    request.AbortFlag = &FLink->StopFlag();
    const TyaTransferResult result = request.Perform();
    FResponseCode = result.ResponseCode;
    if (result.CurlCode == CURLE_REMOTE_FILE_NOT_FOUND)
        FResponseCode = 550;
    if (result.TransportFailed())
        throw TyaTransferError(result.FailureMessage(), FResponseCode);
    record.ContentLength = result.ContentLength;
    record.LastModified = result.LastModified;
}
