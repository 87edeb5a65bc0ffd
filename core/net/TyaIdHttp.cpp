#include "core/net/TyaIdHttp.h"

#include "core/net/TyaHttpError.h"
#include "core/base/yDebugLog.h"
#include "core/net/yHttpClient.h"
#include "core/net/yHttpHeaders.h"
#include "core/net/yPageDecode.h"
#include "core/net/TyaPageCookies.h"
#include "core/net/TyaHostGate.h"
#include "core/net/TyaPageArchive.h"
#include "core/net/TyaPageTap.h"
#include "core/net/yPageTapFetch.h"
#include "core/base/yHttpSettings.h"
#include "core/text/yUrl.h"

#include <chrono>
#include <thread>

namespace {

const QString kNotHtml = QStringLiteral("NotHTML");

// Frees the client however the request ends.
class HttpReleaser
{
public:
    explicit HttpReleaser(std::function<void()> release) : m_release(std::move(release)) {}
    ~HttpReleaser() { m_release(); }
    HttpReleaser(const HttpReleaser &) = delete;
    HttpReleaser &operator=(const HttpReleaser &) = delete;

private:
    std::function<void()> m_release;
};

} // namespace

TyaIdHttp::TyaIdHttp(const QString &AUrl, bool AUseCookie, bool AUseReferer, bool AUseHead, bool AUseRedirects)
    : FUrl(AUrl),
      FUseCookie(AUseCookie),
      FUseReferer(AUseReferer),
      FUseHead(AUseHead),
      FUseRedirects(AUseRedirects),
      FHost(yGetUrlHost(AUrl, true))
{
}

TyaIdHttp::~TyaIdHttp() = default;

namespace {

// A page fetch takes its thread's last client of its kind again (with or
// without cookies): its libcurl handle keeps its own state (and the
// internal handle a transfer needs) instead of making and freeing them for
// every page. Every option of a request is set again before it is sent; a
// client with cookies is put aside with its store emptied, as a new one
// starts.
thread_local std::unique_ptr<TyaHttpClient> tSpareClient;
thread_local std::unique_ptr<TyaHttpClient> tSpareCookieClient;

} // namespace

void TyaIdHttp::CreateHttp(bool AWithRedirectHook)
{
    if (FHttp)
        return;
    std::unique_ptr<TyaHttpClient> &spare = FUseCookie ? tSpareCookieClient : tSpareClient;
    if (spare) {
        FHttp = std::move(spare);
        yConfigureHttpClient(*FHttp);
    } else {
        FHttp = yCreateHttpClient();
    }
    if (AWithRedirectHook)
        FHttp->setRedirectHandler([this](const QString &target) { OnRedirect(target); });
}

void TyaIdHttp::FreeHttp()
{
    // A client with cookies goes back only to fetches that use cookies: its
    // store stays switched on.
    if (FHttp && (!FHttp->cookiesEnabled() || FUseCookie)) {
        FHttp->setRedirectHandler(nullptr);
        FHttp->setWriteHandler(nullptr);
        FHttp->setProgressHandler(nullptr);
        FHttp->setHeadersHandler(nullptr);
        FHttp->setReferer(QString());
        FHttp->clearCookies();
        (FHttp->cookiesEnabled() ? tSpareCookieClient : tSpareClient) = std::move(FHttp);
    }
    FHttp.reset();
}

void TyaIdHttp::OnRedirect(const QString &target)
{
    FRedirectUrl = target;
    FHost = yGetUrlHost(target, true);
}

QString TyaIdHttp::Get(int ARetryCount)
{
    QString result;
    bool retry = false;
    try {
        result = RequestPage();
        retry = result.trimmed().isEmpty();
        if (result == kNotHtml)
            result.clear();
    } catch (const std::exception &) {
        // A page over its size or time limit would be so again.
        if (ARetryCount > 0 && !FLimitHit && FResponseCode != 400 && FResponseCode != 404 && FResponseCode != 10038)
            retry = true;
        else
            throw;
    }
    if (retry && ARetryCount > 0) {
        // A server that says it is busy is given time, as it asks.
        if ((FResponseCode == 429 || FResponseCode == 503) && TyaHostGate::Instance().Options().BackOff) {
            const auto wait = FBusyWait.count() >= 0 ? FBusyWait : TyaHostGate::RetryWait(FLastHeaders, FAttempt);
            FBusyWait = std::chrono::milliseconds(-1);
            yDebugLog(QStringLiteral("Server busy (%1), next attempt in %2 ms. Url: %3")
                          .arg(FResponseCode)
                          .arg(wait.count())
                          .arg(FUrl),
                      0, true);
            std::this_thread::sleep_for(wait);
        }
        ++FAttempt;
        result = Get(ARetryCount - 1);
        yDebugLog(QStringLiteral("Retry TyaIdHttp.Get. Url:") + FUrl + QStringLiteral("|RetryCount: ")
                      + QString::number(ARetryCount - 1),
                  0, true);
    }
    return result;
}

QString TyaIdHttp::RequestPage()
{
    if (TyaPageTap::Replay())
        return ReplayPage();
    TyaHostGate &gate = TyaHostGate::Instance();
    QString refused;
    if (!gate.Allowed(FUrl, refused)) {
        FLimitHit = true; // asking again changes nothing
        throw TyaHttpError(refused, 0);
    }
    const TyaHostGate::Ticket ticket = gate.Enter(FHost);
    CreateHttp(true);
    HttpReleaser release([this] { FreeHttp(); });
    if (FUseReferer)
        FHttp->setReferer(FHost);
    if (FUseCookie)
        VisitForCookies();
    try {
        return RequestDocument(FUrl, FUseRedirects, FUseHead);
    } catch (const std::exception &) {
        // Told before the slot is given back, so that no process sharing
        // the host's slots starts a page before the wait is over.
        if ((FResponseCode == 429 || FResponseCode == 503) && gate.Options().BackOff) {
            FBusyWait = TyaHostGate::RetryWait(FLastHeaders, FAttempt);
            gate.Defer(FHost, FBusyWait);
        }
        throw;
    }
}

QString TyaIdHttp::VisitCookies()
{
    CreateHttp(true);
    HttpReleaser release([this] { FreeHttp(); });
    if (FUseReferer)
        FHttp->setReferer(FHost);
    VisitForCookies();
    QString cookies;
    TyaPageCookies::Instance().Acquire(FCookieHost, cookies);
    return cookies;
}

void TyaIdHttp::VisitForCookies()
{
    // One visit per host and run: the root's cookies are kept for the
    // host's other pages.
    TyaPageCookies &kept = TyaPageCookies::Instance();
    const QString host = FHost;
    QString cookies;
    if (!kept.Acquire(host, cookies)) {
        if (FHttp->cookiesEnabled()) {
            // A client taken again has its store on; the visit is made as
            // by a new one, without a store.
            FHttp = yCreateHttpClient();
            FHttp->setRedirectHandler([this](const QString &target) { OnRedirect(target); });
            if (FUseReferer)
                FHttp->setReferer(FHost);
        }
        try {
            RequestDocument(host, true, FUseHead);
            const TyaHttpResponse &response = FHttp->lastResponse();
            // Cookies the root sets on its way to a redirect count as well.
            QStringList lines;
            for (const QStringList &hop : response.RedirectHeaders)
                lines += hop;
            lines += response.RawHeaders;
            cookies = yGetSetCookies(lines);
        } catch (const std::exception &e) {
            yDebugLog(QStringLiteral("GetCookie Error: ") + QString::fromUtf8(e.what()), 0, true);
        }
        kept.Store(host, cookies);
        // The page itself is fetched, not where the root sent us.
        FRedirectUrl.clear();
    }
    // The page request's own cookie store starts here.
    FHttp->enableCookies();
    if (!cookies.isEmpty())
        FHttp->addCookies(yStripUrlScheme(host), cookies);
    FCookieHost = host;
}

QString TyaIdHttp::RequestDocument(const QString &url, bool followRedirects, bool headCheck)
{
    FHttp->setFollowRedirects(followRedirects);
    // The check for text is made on the GET's own headers: content that is
    // not text is stopped before its body, and a page costs one request.
    bool notText = false;
    if (headCheck)
        FHttp->setHeadersHandler([&notText](int status, const QStringList &rawHeaders) {
            if (status >= 400)
                return true; // the GET's error is reported as it is
            notText = !yIsTextContentType(yMediaType(yHeaderValue(rawHeaders, QStringLiteral("Content-Type"))), true);
            return !notText;
        });
    const QString target = followRedirects && !FRedirectUrl.isEmpty() ? FRedirectUrl : url;
    // A page that never ends, or never stops trickling, fails with what it is
    // instead of growing without bound.
    const TyaPageLimits limits = yGetPageLimits();
    const qint64 maxBytes = limits.MaxBytes;
    const int seconds = limits.Seconds;
    const auto started = std::chrono::steady_clock::now();
    QByteArray body;
    bool tooLarge = false;
    bool tooSlow = false;
    FHttp->setWriteHandler([&](const char *data, qsizetype size) {
        if (maxBytes > 0 && body.size() + size > maxBytes) {
            tooLarge = true;
            return false;
        }
        body.append(data, size);
        return true;
    });
    FHttp->setProgressHandler([&](qint64, qint64, qint64, qint64) {
        tooSlow = seconds > 0 && std::chrono::steady_clock::now() - started > std::chrono::seconds(seconds);
        return !tooSlow;
    });
    const HttpReleaser unhook([this] {
        FHttp->setWriteHandler(nullptr);
        FHttp->setProgressHandler(nullptr);
        FHttp->setHeadersHandler(nullptr);
    });
    try {
        const TyaHttpResponse page = FHttp->get(target);
        yRecordPageExchange(QStringLiteral("GET"), url, *FHttp, body);
        return yDecodePageBody(body, page.ContentType);
    } catch (const TyaHttpError &) {
        // Stopped on purpose: not text (before its body), too large, too slow.
        yRecordPageExchange(QStringLiteral("GET"), url, *FHttp, body,
                            notText ? "disconnect" : tooLarge ? "length" : tooSlow ? "time" : "");
        if (notText)
            return kNotHtml;
        FResponseCode = FHttp->lastResponse().StatusCode;
        FLastHeaders = FHttp->lastResponse().RawHeaders;
        // Refused with the kept cookies: the next attempt visits again.
        if ((FResponseCode == 401 || FResponseCode == 403) && !FCookieHost.isEmpty())
            TyaPageCookies::Instance().Forget(FCookieHost);
        FLimitHit = tooLarge || tooSlow;
        if (tooLarge)
            throw TyaHttpError(QStringLiteral("The page is larger than %1 bytes (MaxPageSize)").arg(maxBytes),
                               FResponseCode);
        if (tooSlow)
            throw TyaHttpError(QStringLiteral("The page took longer than %1 s to fetch (PageTimeLimit)").arg(seconds),
                               FResponseCode);
        throw;
    }
}

QString TyaIdHttp::ReplayPage()
{
    const TyaArchivedPage *page = nullptr;
    try {
        page = &yReplayedPage(QStringLiteral("GET"), FUrl);
    } catch (const TyaHttpError &) {
        FLimitHit = true; // asking again changes nothing
        throw;
    }
    const QString type = page->Header(QStringLiteral("Content-Type"));
    if (page->StatusCode >= 400) {
        FResponseCode = page->StatusCode;
        FLastHeaders = page->Headers;
        throw TyaHttpError(page->StatusLine, page->StatusCode);
    }
    if (FUseHead && !yIsTextContentType(yMediaType(type), true))
        return kNotHtml;
    if (page->Truncated) {
        // Cut short by a size or time limit when it was recorded.
        FLimitHit = true;
        throw TyaHttpError(QStringLiteral("The page was not recorded whole: %1").arg(FUrl), page->StatusCode);
    }
    return yDecodePageBody(page->Body, type);
}

void TyaIdHttp::Head(TyaHttpResponse *AHeadInfo)
{
    if (TyaPageTap::Replay()) {
        const TyaArchivedPage &page = yReplayedPage(QStringLiteral("HEAD"), FUrl);
        if (page.StatusCode >= 400)
            throw TyaHttpError(page.StatusLine, page.StatusCode);
        if (AHeadInfo) {
            *AHeadInfo = TyaHttpResponse();
            AHeadInfo->StatusCode = page.StatusCode;
            AHeadInfo->StatusLine = page.StatusLine;
            AHeadInfo->RawHeaders = page.Headers;
            bool ok = false;
            const qint64 length = page.Header(QStringLiteral("Content-Length")).toLongLong(&ok);
            AHeadInfo->ContentLength = ok && length >= 0 ? length : -1;
            AHeadInfo->ContentType = page.Header(QStringLiteral("Content-Type"));
            AHeadInfo->LastModified = yHttpDateToOle(page.Header(QStringLiteral("Last-Modified")));
            AHeadInfo->EffectiveUrl = FUrl;
        }
        return;
    }
    CreateHttp(false);
    HttpReleaser release([this] { FreeHttp(); });
    if (FUseReferer)
        FHttp->setReferer(FHost);
    FHttp->setFollowRedirects(FUseRedirects);
    TyaHttpResponse response;
    try {
        response = FHttp->head(FUrl);
    } catch (const TyaHttpError &) {
        yRecordPageExchange(QStringLiteral("HEAD"), FUrl, *FHttp, QByteArray());
        throw;
    }
    yRecordPageExchange(QStringLiteral("HEAD"), FUrl, *FHttp, QByteArray());
    if (AHeadInfo) {
        *AHeadInfo = response;
        AHeadInfo->Body.clear();
    }
}
