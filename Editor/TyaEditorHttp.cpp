/*
 * Sets up the HTTP client for a page fetch from the shared settings, with a redirect handler that
 * only notes the target and a progress handler that can abort the transfer.
 */
#include "Editor/TyaEditorHttp.h"

#include "core/base/yHttpSettings.h"
#include "shared/yAppPaths.h"

#include <QDir>

// No cookie visit, a Referer, no HEAD check, redirects followed.
TyaEditorHttp::TyaEditorHttp(const QString &url, const std::atomic<bool> *cancel)
    : TyaIdHttp(url, false, true, false, true), FCancel(cancel)
{
}

void TyaEditorHttp::CreateHttp(bool AWithRedirectHook)
{
    // An existing client is kept, with the settings it was made with.
    if (FHttp)
        return;
    FHttp = std::make_unique<TyaHttpClient>();
    FHttp->setFollowRedirects(true);
    FHttp->setReadTimeout(yGetReadTimeOut());
    FHttp->setConnectTimeout(yGetConnectTimeOut());
    FHttp->setUserAgent(yGetUserAgent());
    const QString caFile = yGetCAFile();
    if (!caFile.isEmpty())
        FHttp->setCAFile(QDir::isAbsolutePath(caFile) ? caFile : yConfigDir() + caFile);
    if (AWithRedirectHook)
        FHttp->setRedirectHandler([this](const QString &target) { FRedirectUrl = target; });
    // Returns false once the flag is set, so the flag must outlive the client.
    if (FCancel)
        FHttp->setProgressHandler([this](qint64, qint64, qint64, qint64) { return !FCancel->load(); });
}
