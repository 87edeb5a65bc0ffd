#include "upgrade/TyaUpgradeInstaller.h"

#include "companions/yArchiveLimits.h"
#include "companions/yCompanionText.h"
#include "companions/yFileHash.h"
#include "core/base/yHttpSettings.h"
#include "core/net/TyaHttpClient.h"
#include "shared/yAppPaths.h"
#include "shared/yLanguageText.h"
#include "upgrade/yCheckUtils.h"

#include <QDir>

namespace upmend {

TyaUpgradeInstaller::TyaUpgradeInstaller(const QString &installDir)
    : FReplace(std::make_unique<TyaStagedReplace>(installDir, WorkPrefix()))
{
    if (FReplace->IsValid())
        QDir().mkpath(DownloadDir());
}

QString TyaUpgradeInstaller::DownloadDir() const
{
    // The trailing slash matters: callers append file names directly and compare path prefixes, so
    // "download/" does not match a sibling such as "download2/".
    return FReplace->WorkDir() + QStringLiteral("download/");
}

int TyaUpgradeInstaller::RecoverLeftovers(const QString &installDir)
{
    // Uses the same prefix as the constructor, so that the search looks for folders named the way
    // this class names them.
    return TyaStagedReplace::RecoverAll(installDir, WorkPrefix());
}

bool TyaUpgradeInstaller::Verify(const QString &archive, const QString &updateUrl, bool transportSecure)
{
    FError.clear();
    TyaHttpClient http;
    http.setConnectTimeout(yGetConnectTimeOut());
    http.setReadTimeout(6000);
    http.setUserAgent(yGetUserAgent());
    http.clearProxy();
    QString caFile = yGetCAFile();
    if (!caFile.isEmpty() && QDir::isRelativePath(caFile))
        caFile = yConfigDir() + caFile;
    http.setCAFile(caFile);
    const TyaHttpResponse published = http.execute(TyaHttpClient::Method::Get, yChecksumUrl(updateUrl));
    if (!published.TransportFailed() && published.StatusCode == 200) {
        const std::optional<QByteArray> expected = yParsePublishedSha256(published.Body.left(4096));
        if (!expected) {
            FError = yLanguageFormat(QStringLiteral("rsUpgradeChecksumUnreadable"),
                                     QStringLiteral("The checksum published at %s cannot be read."),
                                     {yChecksumUrl(updateUrl)});
            return false;
        }
        if (ySha256OfFile(archive) != *expected) {
            FError = yGetLanguageText(QStringLiteral("rsUpgradeChecksumMismatch"),
                                      QStringLiteral("The downloaded archive does not match the SHA-256 checksum published beside it."));
            return false;
        }
        FVerified = yGetLanguageText(QStringLiteral("rsUpgradeChecksumOk"),
                                     QStringLiteral("The archive matches its published SHA-256 checksum."));
        return true;
    }
    if (transportSecure) {
        FVerified = yGetLanguageText(QStringLiteral("rsUpgradeHttpsOk"),
                                     QStringLiteral("The archive came over a verified HTTPS connection."));
        return true;
    }
    FError = yGetLanguageText(QStringLiteral("rsUpgradeNotVerified"),
                              QStringLiteral("The archive cannot be trusted: it did not come over HTTPS and no SHA-256 "
                                             "checksum is published beside it."));
    return false;
}

bool TyaUpgradeInstaller::Unpack(const QString &archive)
{
    TyaExtractLimits limits = yReadArchiveLimits(QStringLiteral("Upgrade"), kUpgradeLimits);
    limits.Cancel = &FCancel;
    const TyaExtractResult result = TyaSafeExtract::Extract(archive, FReplace->NewDir(), limits);
    if (!result.ok) {
        FError = result.error;
        return false;
    }
    return true;
}

bool TyaUpgradeInstaller::Install()
{
    if (!FReplace->Apply()) {
        FError = FReplace->Error();
        return false;
    }
    return true;
}

} // namespace upmend
