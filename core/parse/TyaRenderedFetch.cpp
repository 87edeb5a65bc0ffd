/*
 * Loads one page through the browser engine and returns its HTML with the address it ended at. The
 * host gate is asked first, then one request is built from the step's options and reused for each
 * attempt of the retry loop. The context must hold a renderer and a hand-over, since both are
 * dereferenced.
 */
#include "core/parse/TyaRenderedFetch.h"

#include "core/parse/TyaRenderContext.h"
#include "core/net/TyaHostGate.h"
#include "core/net/TyaHttpError.h"
#include "core/net/TyaIdHttp.h"
#include "core/net/TyaProxyManager.h"
#include "core/base/yDebugLog.h"
#include "core/base/TyaSyncHandOver.h"
#include "core/text/yUrl.h"

namespace {

TyaRenderRequest requestFor(const QString &url, const TyaRenderOptions &options, bool useCookie, bool useReferer)
{
    TyaRenderRequest request;
    request.Url = url;
    const QString host = yGetUrlHost(url, true);
    if (useReferer)
        request.Referer = host;
    if (useCookie) {
        // Cookies and their host are set together; without useCookie both keep the request's
        // defaults.
        TyaIdHttp visit(url, true, useReferer, false, true);
        request.Cookies = visit.VisitCookies();
        request.CookieHost = host;
    }
    if (const std::optional<TyaProxyItem> proxy = yGetProxyManager()->GetAItem()) {
        request.ProxyServer = proxy->ProxyServer();
        request.ProxyPort = proxy->ProxyPort();
        request.ProxyUser = proxy->ProxyUserName();
        request.ProxyPassword = proxy->ProxyPassword();
    }
    request.WaitFor = options.WaitFor;
    request.TimeoutMs = options.TimeoutMs;
    request.QuietMs = options.QuietMs;
    request.Scroll = options.Scroll;
    request.MaxPages = options.Pages;
    return request;
}

} // namespace

TyaRenderedPage yFetchRendered(const QString &url, const TyaRenderOptions &options, bool useCookie, bool useReferer,
                               int retryCount, const TyaRenderContext &context)
{
    TyaHostGate &gate = TyaHostGate::Instance();
    QString refused;
    if (!gate.Allowed(url, refused))
        throw TyaHttpError(refused, 0);
    // The ticket lives until the function returns, so it spans the cookie visit and the retries,
    // not a single attempt.
    const TyaHostGate::Ticket ticket = gate.Enter(yGetUrlHost(url, true));
    const TyaRenderRequest request = requestFor(url, options, useCookie, useReferer);
    for (int attempt = 0;; ++attempt) {
        const TyaRenderResult result = yRenderPage(*context.Renderer, *context.HandOver, request);
        if (result.Ok && result.StatusCode < 400) {
            // A timed-out page is still a result while Ok is set: it is returned and not retried.
            if (result.TimedOut)
                yDebugLog(QStringLiteral("Render: page taken as it stood after %1 s (RenderTimeout). Url: %2")
                              .arg(request.TimeoutMs / 1000)
                              .arg(url),
                          0, true);
            return {result.Html, result.FinalUrl.isEmpty() ? url : result.FinalUrl};
        }
        const QString why = result.Ok ? QStringLiteral("HTTP %1").arg(result.StatusCode) : result.Error;
        const bool stopped = context.HandOver->Abandoned();
        const bool final = result.StatusCode == 400 || result.StatusCode == 404;
        // Retries come on top of the first attempt: with retryCount 3 the loop renders at attempts
        // 0 to 3, four times, unless the step was abandoned or the server answered 400 or 404.
        if (stopped || final || attempt >= retryCount)
            throw TyaHttpError(QStringLiteral("Render failed: %1. Url: %2").arg(why, url), result.StatusCode);
        yDebugLog(QStringLiteral("Retry render. Url:") + url + QStringLiteral("|RetryCount: ") +
                      QString::number(retryCount - attempt - 1),
                  0, true);
    }
}
