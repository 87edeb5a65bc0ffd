/*
 * Sorts a URL by its scheme prefix and builds the matching record, helper and threads. The four
 * factories share ProtocolOf, so the same URL yields parts of one protocol; the HTTP head thread
 * relies on that when it casts its record to the HTTP type. For other schemes the helper and the
 * threads are null.
 */
#include "core/download/TyaFileDownload.h"

#include "core/download/TyaDownloadThread.h"
#include "core/download/TyaGetHeadThread.h"

TyaFileDownload::Protocol TyaFileDownload::ProtocolOf(const QString &url)
{
    const QString u = url.trimmed();
    // Case does not matter, so "HTTPS" gives Http as well; an empty string matches neither prefix
    // and ends as None.
    if (u.startsWith(QLatin1String("http"), Qt::CaseInsensitive))
        return Http;  // "https" as well: certificates are verified
    if (u.startsWith(QLatin1String("ftp"), Qt::CaseInsensitive))
        return Ftp;
    return None;
}

std::unique_ptr<TyaResponseHeaderInfo> TyaFileDownload::GetResponseHeaderInfoClass(const QString &url) const
{
    switch (ProtocolOf(url)) {
    case Http:
        return std::make_unique<TyaHTTPResponseHeaderInfo>();
    case Ftp:
        return std::make_unique<TyaFTPResponseHeaderInfo>();
    default:
        // Unlike the other factories this one gives a plain base record, not null.
        return std::make_unique<TyaResponseHeaderInfo>();
    }
}

const TyaClientHelper *TyaFileDownload::GetClientHelperClass(const QString &url) const
{
    switch (ProtocolOf(url)) {
    case Http:
        return TyaHTTPClientHelper::Instance();
    case Ftp:
        return TyaFTPClientHelper::Instance();
    default:
        return nullptr;
    }
}

TyaGetHeadThread *TyaFileDownload::GetHeadThreadClass(const QString &url)
{
    switch (ProtocolOf(url)) {
    case Http:
        return new TyaHTTPGetHeadThread(Link(), GetResponseHeaderInfo());
    case Ftp:
        return new TyaFTPGetHeadThread(Link(), GetResponseHeaderInfo());
    default:
        return nullptr;
    }
}

TyaDownloadThread *TyaFileDownload::GetDownloadThreadClass(const QString &url, const TyaThreadItem &item)
{
    const int retries = DownloadInfo().FRetryCount;
    // A total of 0 or less is passed on as -1, which the download threads take as an unknown size.
    const qint64 total = TotalBytes() > 0 ? TotalBytes() : -1;
    switch (ProtocolOf(url)) {
    case Http:
        return new TyaHTTPDownloadThread(Link(), GetResponseHeaderInfo(), item, retries, total);
    case Ftp:
        return new TyaFTPDownloadThread(Link(), GetResponseHeaderInfo(), item, retries, total);
    default:
        return nullptr;
    }
}
