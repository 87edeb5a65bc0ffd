#include "render/TyaRenderJob.h"

#include "render/TyaRenderInterceptor.h"

#include <QAuthenticator>
#include <QPointer>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>

namespace {

constexpr int kPollMs = 100;

QString jsString(const QString &text)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == u'"' || c == u'\\')
            out += u'\\';
        if (c.unicode() < 0x20 || c == QChar(0x2028) || c == QChar(0x2029)) {
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            continue;
        }
        out += c;
    }
    return out + u'"';
}

const QString kSerialise = QStringLiteral(
    "(document.doctype ? new XMLSerializer().serializeToString(document.doctype) + '\\n' : '') + "
    "(document.documentElement ? document.documentElement.outerHTML : '')");

} // namespace

TyaRenderJob::TyaRenderJob(QWebEngineProfile *profile, TyaRenderRequest request, bool loadImages,
                           Credentials credentials, QObject *parent)
    : QObject(parent), FProfile(profile), FRequest(std::move(request)), FLoadImages(loadImages),
      FCredentials(std::move(credentials))
{
    FPollTimer.setInterval(kPollMs);
    connect(&FPollTimer, &QTimer::timeout, this, &TyaRenderJob::Poll);
    FTimeout.setSingleShot(true);
    connect(&FTimeout, &QTimer::timeout, this, [this] {
        // Taken as it stands.
        FTimedOut = true;
        Serialise();
    });
}

TyaRenderJob::~TyaRenderJob()
{
    // The page goes before its filter.
    FPage.reset();
}

void TyaRenderJob::MakePage()
{
    ++FGeneration;
    FPage.reset();
    FInterceptor = std::make_unique<TyaRenderInterceptor>(FLoadImages, FRequest.Referer, [this] { FLastRequest.restart(); });
    FPage = std::make_unique<QWebEnginePage>(FProfile);
    FPage->setUrlRequestInterceptor(FInterceptor.get());
    QWebEngineSettings *s = FPage->settings();
    s->setAttribute(QWebEngineSettings::AutoLoadImages, FLoadImages);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    s->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, true);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    // A page that is not shown gets its timers slowed to once a second:
    // this one counts as shown, though it has no window.
    FPage->setVisible(true);
    connect(FPage.get(), &QWebEnginePage::loadFinished, this, &TyaRenderJob::OnLoadFinished);
    connect(FPage.get(), &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &info) {
        // Answered pages report their HTTP status, 200 included.
        if (info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain)
            FStatusCode = info.errorCode();
    });
    connect(FPage.get(), &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
                OnCrash(int(status), exitCode);
            });
    connect(FPage.get(), &QWebEnginePage::authenticationRequired, this,
            [this](const QUrl &url, QAuthenticator *auth) {
                QString user, password;
                // Answered once per page: wrong credentials are not sent again and again.
                if (FCredentials && FAuthAsked++ == 0 && FCredentials(url, user, password)) {
                    auth->setUser(user);
                    auth->setPassword(password);
                } else {
                    *auth = QAuthenticator();
                }
            });
    connect(FPage.get(), &QWebEnginePage::proxyAuthenticationRequired, this,
            [this](const QUrl &, QAuthenticator *auth, const QString &) {
                if (FRequest.ProxyUser.isEmpty()) {
                    *auth = QAuthenticator();
                    return;
                }
                auth->setUser(FRequest.ProxyUser);
                auth->setPassword(FRequest.ProxyPassword);
            });
}

void TyaRenderJob::Start()
{
    FTimeout.start(FRequest.TimeoutMs);
    FPollTimer.start();
    MakePage();
    Load();
}

void TyaRenderJob::Load()
{
    FPhase = Loading;
    FScrolled = 0;
    FLastLength = -1;
    FStatusCode = 0;
    FLastRequest.start();
    FPage->load(QUrl(FRequest.Url));
}

void TyaRenderJob::OnLoadFinished(bool ok)
{
    if (FPhase != Loading)
        return;
    if (!ok && FStatusCode == 0) {
        // A failed load may be followed by a working one (a redirect of
        // the scripts); only the time limit ends the wait.
        FLastRequest.restart();
    }
    FPhase = Settling;
}

void TyaRenderJob::Poll()
{
    // Nobody waits for this page any more: its place goes to the next.
    if (FRequest.GivenUp && FRequest.GivenUp->load()) {
        Cancel(QStringLiteral("The run was stopped"));
        return;
    }
    if (FPolling || (FPhase != Settling && FPhase != Scrolling) || !FPage)
        return;
    if (FStatusCode >= 400) {
        Serialise();
        return;
    }
    const bool quiet = FLastRequest.elapsed() >= FRequest.QuietMs;
    const bool waitFor = FPhase == Settling && !FRequest.WaitFor.isEmpty();
    if (!waitFor && !quiet)
        return;
    const QString script =
        waitFor ? QStringLiteral("document.querySelector(%1) !== null ? -1 : 0").arg(jsString(FRequest.WaitFor))
                : QStringLiteral("document.documentElement ? document.documentElement.outerHTML.length : 0");
    FPolling = true;
    const quint64 generation = FGeneration;
    QPointer<TyaRenderJob> self(this);
    FPage->runJavaScript(script, QWebEngineScript::ApplicationWorld, [self, generation](const QVariant &value) {
        if (!self || generation != self->FGeneration)
            return;
        self->FPolling = false;
        if (self->FPhase != Settling && self->FPhase != Scrolling)
            return;
        const qint64 n = value.toLongLong();
        bool settled;
        if (n == -1) {
            settled = true;
        } else if (self->FRequest.WaitFor.isEmpty() || self->FPhase == Scrolling) {
            // Quiet, and the document stopped changing between two looks.
            settled = n == self->FLastLength && self->FLastRequest.elapsed() >= self->FRequest.QuietMs;
            self->FLastLength = n;
        } else {
            settled = false;
        }
        if (!settled)
            return;
        if (self->FScrolled < self->FRequest.Scroll) {
            ++self->FScrolled;
            self->FPhase = Scrolling;
            self->FLastLength = -1;
            self->FLastRequest.restart();
            self->FPage->runJavaScript(
                QStringLiteral("window.scrollTo(0, Math.max(document.documentElement.scrollHeight, "
                               "document.body ? document.body.scrollHeight : 0)); "
                               "window.dispatchEvent(new Event('scroll'));"),
                QWebEngineScript::ApplicationWorld, {});
            return;
        }
        self->Serialise();
    });
}

void TyaRenderJob::Serialise()
{
    if (FPhase == Serialising || FPhase == Over || !FPage)
        return;
    FPhase = Serialising;
    const quint64 generation = FGeneration;
    QPointer<TyaRenderJob> self(this);
    FPage->runJavaScript(kSerialise, QWebEngineScript::ApplicationWorld, [self, generation](const QVariant &value) {
        if (!self || generation != self->FGeneration)
            return;
        TyaRenderResult result;
        result.Ok = true;
        result.Html = value.toString();
        result.FinalUrl = self->FPage->url().toString();
        result.StatusCode = self->FStatusCode;
        result.TimedOut = self->FTimedOut;
        self->Finish(result);
    });
    // A page that cannot even answer (its renderer hangs) still ends.
    if (FTimedOut)
        QTimer::singleShot(2000, this, [self, generation] {
            if (!self || generation != self->FGeneration || self->FPhase == Over)
                return;
            TyaRenderResult result;
            result.Error = QStringLiteral("the page did not answer after the time limit (RenderTimeout)");
            self->Finish(result);
        });
}

void TyaRenderJob::OnCrash(int status, int exitCode)
{
    if (status == QWebEnginePage::NormalTerminationStatus || FPhase == Over)
        return;
    ++FCrashes;
    if (FCrashes > kMaxCrashes) {
        TyaRenderResult result;
        result.Error = QStringLiteral("the renderer process ended abnormally (status %1, exit code %2)")
                           .arg(status)
                           .arg(exitCode);
        Finish(result);
        return;
    }
    // A fresh page gets a fresh renderer process; the page is read again.
    FPolling = false;
    QTimer::singleShot(0, this, [this] {
        if (FPhase == Over)
            return;
        MakePage();
        Load();
    });
}

void TyaRenderJob::Cancel(const QString &why)
{
    TyaRenderResult result;
    result.Error = why;
    Finish(result);
}

void TyaRenderJob::Finish(TyaRenderResult result)
{
    if (FPhase == Over)
        return;
    FPhase = Over;
    FPollTimer.stop();
    FTimeout.stop();
    ++FGeneration;
    Q_EMIT Finished(this, result);
}
