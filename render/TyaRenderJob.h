#pragma once
// One page in the browser engine, for TyaWebRenderer (GUI thread; the
// renderer owns it and frees it after Finished). Loads the URL with its
// Referer, waits until the page is ready (the load finished and no request
// for QuietMs with the document no longer changing, or RenderWaitFor
// matches), scrolls to the end RenderScroll times, and serialises the
// document. At TimeoutMs the page is taken as it stands. A renderer process
// that dies is replaced by loading the page once more in a fresh page.

#include "core/net/TyaPageRenderer.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

class QWebEnginePage;
class QWebEngineProfile;
class TyaRenderInterceptor;

class TyaRenderJob : public QObject
{
    Q_OBJECT
public:
    // credentials(url, user, password): a site login for an HTTP
    // authentication challenge of url's host; false when there is none.
    using Credentials = std::function<bool(const QUrl &url, QString &user, QString &password)>;

    TyaRenderJob(QWebEngineProfile *profile, TyaRenderRequest request, bool loadImages, Credentials credentials,
                 QObject *parent = nullptr);
    ~TyaRenderJob() override;

    void Start();
    const TyaRenderRequest &Request() const { return FRequest; }
    // Ends the page now with an error (the renderer is going away).
    void Cancel(const QString &why);
    // Times its renderer process died and the page was loaded again.
    int Crashes() const { return qMin(FCrashes, kMaxCrashes); }
    // A dead renderer process is replaced this often for one page.
    static constexpr int kMaxCrashes = 1;

Q_SIGNALS:
    void Finished(TyaRenderJob *job, const TyaRenderResult &result);

private:
    enum Phase { Loading, Settling, Scrolling, Serialising, Over };
    void MakePage();
    void Load();
    void Poll();
    void Serialise();
    void Finish(TyaRenderResult result);
    void OnLoadFinished(bool ok);
    void OnCrash(int status, int exitCode);

    QWebEngineProfile *FProfile;
    TyaRenderRequest FRequest;
    bool FLoadImages;
    Credentials FCredentials;
    std::unique_ptr<TyaRenderInterceptor> FInterceptor;
    std::unique_ptr<QWebEnginePage> FPage;
    QTimer FPollTimer;
    QTimer FTimeout;
    QElapsedTimer FLastRequest;   // restarted by every request the page makes
    Phase FPhase = Loading;
    int FScrolled = 0;
    int FCrashes = 0;
    int FStatusCode = 0;
    int FAuthAsked = 0;
    qint64 FLastLength = -1;      // the document's size at the previous poll
    bool FPolling = false;        // a script of Poll is under way
    bool FTimedOut = false;
    quint64 FGeneration = 0;      // script answers of a page that is gone are ignored
};
