#include "render/TyaWebRenderer.h"

#include "render/TyaRenderJob.h"
#include "core/base/yHttpSettings.h"
#include "core/download/TyaSiteItem.h"
#include "core/download/TyaSiteManager.h"
#include "shared/TyaIniFile.h"

#include <QNetworkCookie>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QTimer>
#include <QUrl>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

TyaWebRenderer::TyaWebRenderer(QObject *parent) : QObject(parent) {}

void TyaWebRenderer::Prepare()
{
    // The engine starts with the first page, not with the program.
    if (FProfile)
        return;
    // Off the record: cookies and caches live in memory for this renderer.
    FProfile = std::make_unique<QWebEngineProfile>();
    FProfile->setHttpUserAgent(yGetUserAgent());
    FProfile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    FProfile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    FLoadImages = TyaIniFile::open(ySettingsFilePath())->readBool(u"Default", u"RenderLoadImages", false);
    FLogins = std::make_unique<TyaSiteManager>();
    FLogins->LoadFromFile(TyaSiteManager::DefaultFileName());
}

TyaWebRenderer::~TyaWebRenderer()
{
    CancelAll();
    // Finished pages still waiting for deleteLater go before their profile.
    qDeleteAll(findChildren<TyaRenderJob *>(Qt::FindDirectChildrenOnly));
}

std::shared_ptr<TyaPageRenderer> TyaWebRenderer::Shared()
{
    return std::shared_ptr<TyaPageRenderer>(this, [](TyaPageRenderer *) {});
}

void TyaWebRenderer::Start(const TyaRenderRequest &request, Done done)
{
    FQueue.push_back({request, std::move(done)});
    // Never inside Start: the caller is still handing the page over.
    QTimer::singleShot(0, this, [this] { Dispatch(); });
}

void TyaWebRenderer::Dispatch()
{
    if (!FQueue.empty())
        Prepare();
    while (!FQueue.empty() && int(FActive.size()) < qMax(1, FQueue.front().request.MaxPages)) {
        Waiting next = std::move(FQueue.front());
        FQueue.pop_front();
        ApplyProxy(next.request);
        if (!next.request.Cookies.isEmpty()) {
            const QUrl origin(next.request.CookieHost);
            for (const QString &pair : next.request.Cookies.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                for (const QNetworkCookie &cookie : QNetworkCookie::parseCookies(pair.trimmed().toUtf8())) {
                    QNetworkCookie c = cookie;
                    c.setPath(QStringLiteral("/"));
                    FProfile->cookieStore()->setCookie(c, origin);
                }
            }
        }
        auto *job = new TyaRenderJob(
            FProfile.get(), next.request, FLoadImages,
            [this](const QUrl &url, QString &user, QString &password) {
                const TyaSiteItem *login = FLogins->FindItem(url.toString());
                if (!login || !login->UseAuthentication)
                    return false;
                user = login->UserName;
                password = login->Password;
                return true;
            },
            this);
        connect(job, &TyaRenderJob::Finished, this, &TyaWebRenderer::OnFinished);
        FActive.emplace_back(job, std::move(next.done));
        job->Start();
    }
}

void TyaWebRenderer::OnFinished(TyaRenderJob *job, const TyaRenderResult &result)
{
    for (auto it = FActive.begin(); it != FActive.end(); ++it) {
        if (it->first != job)
            continue;
        Done done = std::move(it->second);
        FActive.erase(it);
        FRestarts += job->Crashes();
        job->deleteLater();
        if (done)
            done(result);
        break;
    }
    Dispatch();
}

void TyaWebRenderer::CancelAll()
{
    std::deque<Waiting> waiting;
    waiting.swap(FQueue);
    TyaRenderResult stopped;
    stopped.Error = QStringLiteral("The renderer was stopped");
    for (Waiting &w : waiting)
        if (w.done)
            w.done(stopped);
    while (!FActive.empty()) {
        TyaRenderJob *job = FActive.front().first;
        job->Cancel(stopped.Error);  // OnFinished takes it out
        if (!FActive.empty() && FActive.front().first == job)
            FActive.erase(FActive.begin());
        delete job;
    }
}

void TyaWebRenderer::ApplyProxy(const TyaRenderRequest &request)
{
    // The engine takes one proxy for the whole process: the latest page's.
    const QString key = request.ProxyServer + QLatin1Char(':') + QString::number(request.ProxyPort);
    if (key == FProxyKey)
        return;
    FProxyKey = key;
    // Without an entry of the proxy list the system's settings count (the
    // proxy variables, as for fetched pages); the engine follows the
    // application's proxy only while they are not asked.
    if (request.ProxyServer.isEmpty()) {
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::DefaultProxy));
        QNetworkProxyFactory::setUseSystemConfiguration(true);
        return;
    }
    QNetworkProxyFactory::setUseSystemConfiguration(false);
    QString server = request.ProxyServer;
    QNetworkProxy::ProxyType type = QNetworkProxy::HttpProxy;
    if (server.startsWith(QLatin1String("socks5://"), Qt::CaseInsensitive)) {
        type = QNetworkProxy::Socks5Proxy;
        server = server.mid(9);
    } else if (server.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)) {
        server = server.mid(7);
    }
    // The login is answered when the proxy asks (TyaRenderJob).
    QNetworkProxy::setApplicationProxy(QNetworkProxy(type, server, quint16(request.ProxyPort)));
}
