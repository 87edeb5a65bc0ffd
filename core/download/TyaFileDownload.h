#pragma once
// The transfer client the controller uses: chooses the HTTP (HTTPS too) or
// FTP classes for the download's URL. Any other scheme has none, and the
// download fails at once.

#include "core/download/TyaDownloadClient.h"

class TyaFileDownload : public TyaDownloadClient
{
public:
    using TyaDownloadClient::TyaDownloadClient;

    enum Protocol { None, Http, Ftp };
    static Protocol ProtocolOf(const QString &url);

protected:
    std::unique_ptr<TyaResponseHeaderInfo> GetResponseHeaderInfoClass(const QString &url) const override;
    const TyaClientHelper *GetClientHelperClass(const QString &url) const override;
    TyaGetHeadThread *GetHeadThreadClass(const QString &url) override;
    TyaDownloadThread *GetDownloadThreadClass(const QString &url, const TyaThreadItem &item) override;
};
