#include "core/download/TyaGetHeadThread.h"

#include "core/download/TyaClientHelper.h"
#include "core/download/TyaDownloadClient.h"
#include "core/download/TyaTransferError.h"
#include "core/net/TyaBackOff.h"
#include "core/net/TyaTransferRequest.h"
#include "core/net/yContentRange.h"
#include "core/net/yHttpHeaders.h"

#include <QUrl>

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <utility>

// The clone is the thread's own record to fill; the client gets the results only when Execute
// posts them.
TyaGetHeadThread::TyaGetHeadThread(std::shared_ptr<TyaClientLink> link,
                                   const TyaResponseHeaderInfo &clientRecord)
    : TyaThread(std::move(link)), FResponseHeaderInfo(clientRecord.Clone())
{
}

TyaObjectErrorType TyaGetHeadThread::GetErrorType() const
{
    // Tested before the code, because a refused redirect may carry a 3xx code, which the switch
    // would class as yetNormal.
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
        // A code of 0 or less does not overwrite one that DoHead has already stored, as
        // GetErrorType below decides by it.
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
    // DoHead can also set FHeadFailed and return without throwing, for instance after a timeout.
    // Then no error is reported, but the body is dropped all the same.
    if (failed || record.FHeadFailed)
        FBody.clear();
    // The thread has nothing left to do: it hands its answer over without
    // waiting and goes back to the pool.
    std::shared_ptr<const TyaResponseHeaderInfo> answer(std::move(FResponseHeaderInfo));
    // The lambda owns the record and the body, since it may run after this method has returned.
    // The body is set before ReceiveHeaderReport, so the client has both by then.
    FLink->Post([answer, body = std::exchange(FBody, QByteArray())](TyaDownloadClient &client) {
        client.SetResponseHeaderInfo(*answer);
        client.SetHeadBody(body);
        client.ReceiveHeaderReport();
        client.HeadThreadEnded();
    });
}

// ---- HTTP ----

void TyaHTTPGetHeadThread::ReportRedirect(const QString &url)
{
    // The record's address changes too, so a request built from it later, such as RunHead's after
    // a login, goes to the new address.
    FRedirectURL = url;
    FResponseHeaderInfo->FRemoteFile = url;
    FLink->Call([&](TyaDownloadClient &client) { client.RedirectReport(url); });
}

void TyaHTTPGetHeadThread::DoHead()
{
    FResponseHeaderInfo->FHeadFailed = false;
    // The login must come first: its cookies and any redirect reach RunHead through the record.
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
    // With following off, the login's own 3xx answer comes back, so its cookies and Location can
    // be read below.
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
    // An answer that sets no cookies leaves the record's present cookie in place for the next
    // request.
    const QString cookies = TyaTransferRequest::SetCookiePairs(result.RawHeaders);
    if (!cookies.isEmpty())
        record.FCookie = cookies;
    const QString location = result.Header(QStringLiteral("Location"));
    if (code >= 300 && code < 400 && !location.isEmpty() && FHandleRedirect) {
        FHandleRedirect = false;
        // Location may be relative: "/files/a.zip" is resolved against the address the login was
        // sent to.
        ReportRedirect(QUrl(record.FRemoteFile).resolved(QUrl(location)).toString());
    }
}

void TyaHTTPGetHeadThread::RunHead()
{
    // The cast is unchecked, so this thread must be created with an HTTP record.
    auto &record = static_cast<TyaHTTPResponseHeaderInfo &>(*FResponseHeaderInfo);
    TyaTransferRequest request = yHttpRequestOf(record);
    const bool probe = FProbeBytes > 0;
    bool overflow = false;
    FBody.clear();
    if (probe) {
        request.RangeFrom = 0;
        // The range end is inclusive: a probe of 1000 bytes asks for 0 to 999.
        request.RangeTo = FProbeBytes - 1;
        request.OnData = [&](const char *data, size_t size, const TyaTransferResult &headers) {
            // An error page is no data; a file larger than the probe is
            // fetched by the chunk threads.
            if (headers.ResponseCode != 200 && headers.ResponseCode != 206)
                return false;
            // Checked before appending, so FBody never exceeds the probe size. With a limit of
            // 1000 and 900 bytes held, a piece of 200 ends the transfer and the 900 stay until
            // TakeProbe clears them.
            if (FBody.size() + qint64(size) > FProbeBytes) {
                overflow = true;
                return false;
            }
            if (FBody.isEmpty()) {
                // One buffer of the announced size, not one grown piece by piece.
                bool known = false;
                const qint64 length = yHeaderValue(headers.RawHeaders, QStringLiteral("Content-Length")).toLongLong(&known);
                if (known && length > 0)
                    FBody.reserve(qsizetype(std::min(length, FProbeBytes)));
            }
            FBody.append(data, qsizetype(size));
            return true;
        };
    } else {
        request.RequestMethod = TyaTransferRequest::Head;
    }
    request.ReadTimeOutMs = FReadTimeOut;
    request.AbortFlag = &FLink->StopFlag();
    // A busy server (429, 503) is asked again after its Retry-After or a
    // back-off, a few times, instead of failing the download at once.
    constexpr int kBusyRetries = 4;
    TyaBackOff backOff(500, 30000);
    TyaTransferResult result = request.Perform();
    // With 4 retries, at most five requests go out in this pass.
    for (int retry = 0; retry < kBusyRetries && (result.ResponseCode == 429 || result.ResponseCode == 503)
                        && !Terminated();
         ++retry) {
        const auto until = std::chrono::steady_clock::now()
                           + std::chrono::milliseconds(backOff.Next(yRetryAfterMs(result.RawHeaders)));
        // Waiting in 10 ms steps lets a stop request end a long Retry-After early.
        while (!Terminated() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!Terminated()) {
            // OnData appends to FBody and sets overflow, so leftovers of the previous attempt
            // would spoil the length checks in TakeProbe.
            FBody.clear();
            overflow = false;
            result = request.Perform();
        }
    }
    if (probe && !Terminated() && (result.ResponseCode == 416 || !TakeProbe(result, overflow))) {
        // No size from the GET (an empty file answers a range with 416),
        // or no good answer: the HEAD tells.
        FProbeBytes = 0;
        FBody.clear();
        // This goes one level deep: with FProbeBytes at 0 the second pass sends a HEAD and cannot
        // enter this branch again.
        RunHead();
        return;
    }
    // Stored before any throw below, because GetErrorType reads it once Execute has caught the
    // exception.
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
            // Makes GetErrorType return yetFinal whatever the response code is.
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
    if (!probe)
        record.ContentLength = result.ContentLength;
    record.ContentType = result.ContentType;
    record.LastModified = result.LastModified;
    record.RawHeaders = result.RawHeaders;
    if (probe && result.ResponseCode == 206
        && yHeaderValue(result.RawHeaders, QStringLiteral("Accept-Ranges")).isEmpty())
        record.RawHeaders << QStringLiteral("Accept-Ranges: bytes");  // it just gave one
    // The size comes from TakeProbe, not from the answer's own length: a 206 for 1000 bytes of a
    // 50000 byte file announces 1000, but the file size is 50000.
    if (probe)
        record.ContentLength = FProbeSize;
    record.FResponseCode = result.ResponseCode;
    record.FResponseText = result.StatusLine;
    // Takes the text before the first blank, "HTTP/1.1" from "HTTP/1.1 200 OK".
    record.FResponseVersion = result.StatusLine.section(u' ', 0, 0);
    record.FLocation = result.Header(QStringLiteral("Location"));
    record.FServer = result.Header(QStringLiteral("Server"));
    if (!result.EffectiveUrl.isEmpty() && result.EffectiveUrl != request.Url)
        ReportRedirect(result.EffectiveUrl);
}

bool TyaHTTPGetHeadThread::TakeProbe(TyaTransferResult &result, bool overflow)
{
    FProbeSize = -1;
    const int code = result.ResponseCode;
    // A failure, an error answer, or no size: the HEAD decides, as it
    // always did.
    if (result.TransportFailed() || code < 200 || code >= 300)
        return false;
    bool known = false;
    const qint64 length = result.Header(QStringLiteral("Content-Length")).toLongLong(&known);
    if (code == 206) {
        // Only the very bytes the Content-Range names, all of them.
        const std::optional<TyaContentRange> range = yParseContentRange(result.Header(QStringLiteral("Content-Range")));
        if (!range || range->First != 0 || range->Total <= 0 || range->Last >= FProbeBytes)
            return false;
        const qint64 last = range->Last;
        const qint64 total = range->Total;
        FProbeSize = total;
        if (overflow || !known || length != last + 1 || FBody.size() != last + 1)
            FBody.clear();
        return true;
    }
    if (code != 200 || !known || length < 0)
        return false;
    // The whole file: its first bytes only when all of it came.
    FProbeSize = length;
    if (overflow || FBody.size() != length)
        FBody.clear();
    return true;
}

TyaTransferRequest yHttpRequestOf(const TyaResponseHeaderInfo &record)
{
    TyaTransferRequest request;
    request.Url = record.FRemoteFile;
    request.FollowRedirects = true;
    request.Referer = record.FReferer;
    request.UserAgent = record.FUserAgent;
    request.Cookie = record.FCookie;
    // Only to the server they were given for: after a redirect to another
    // host, scheme or port the requests go there without them (libcurl
    // keeps them from other hosts on the redirects it follows itself).
    if (record.FUseAuthentication && !record.FAuthOrigin.isEmpty()
        && TyaClientHelper::AuthOrigin(record.FRemoteFile) == record.FAuthOrigin) {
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
    // An IPv6 literal such as ::1 needs brackets, or its colons would run into the port separator.
    if (host.contains(u':') && !host.startsWith(u'['))
        host = u'[' + host + u']';
    // A port of 0 or less falls back to 21, the standard FTP control port.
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
    // Set before the throw below, which carries this code, so that GetErrorType classes a missing
    // file as final whatever code the transfer reported.
    if (result.CurlCode == CURLE_REMOTE_FILE_NOT_FOUND)
        FResponseCode = 550;
    if (result.TransportFailed())
        throw TyaTransferError(result.FailureMessage(), FResponseCode);
    record.ContentLength = result.ContentLength;
    record.LastModified = result.LastModified;
}
