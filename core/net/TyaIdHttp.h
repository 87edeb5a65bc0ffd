#pragma once
// One page fetch with the options a rule sets for its page kind: a visit to
// the site root for cookies, a Referer, a HEAD check that gives up on
// content that is not text, redirects, and retries. Lives for one call of
// yGetHtml, yURLGetSize or yURLGetTime; its HTTP client exists only while
// Get or Head runs. Failures are TyaHttpError exceptions.

#include "core/net/TyaHttpClient.h"

#include <QString>

#include <chrono>
#include <memory>

class TyaIdHttp
{
public:
    TyaIdHttp(const QString &AUrl, bool AUseCookie, bool AUseReferer, bool AUseHead, bool AUseRedirects);
    virtual ~TyaIdHttp();
    TyaIdHttp(const TyaIdHttp &) = delete;
    TyaIdHttp &operator=(const TyaIdHttp &) = delete;

    // The page text; at most ARetryCount + 1 attempts. An empty page counts
    // as a failure; 400, 404 and 10038 are not tried again. Content that is
    // not text gives "" at once. Throws the last attempt's error.
    QString Get(int ARetryCount);

    // A HEAD request for the URL; the response's headers (Content-Length,
    // Content-Type, Last-Modified, raw lines) go into AHeadInfo when given.
    void Head(TyaHttpResponse *AHeadInfo);

    // The cookie visit alone, for a page loaded elsewhere (a browser
    // engine): the cookies kept for the URL's host, visiting its root first
    // when none are kept yet. Never throws for the visit itself.
    QString VisitCookies();

    QString Url() const { return FUrl; }
    QString RedirectUrl() const { return FRedirectUrl; }
    QString Host() const { return FHost; }
    int ResponseCode() const { return FResponseCode; }

protected:
    // Makes FHttp unless it exists; with the flag, its redirects update
    // FRedirectUrl and FHost.
    virtual void CreateHttp(bool AWithRedirectHook);
    virtual void FreeHttp();

    QString FUrl;
    QString FRedirectUrl;
    bool FUseCookie;
    bool FUseReferer;
    bool FUseHead;
    bool FUseRedirects;
    std::unique_ptr<TyaHttpClient> FHttp;
    int FResponseCode = -1;
    QString FHost;
    bool FLimitHit = false; // the page went over its size or time limit
    QString FCookieHost;    // the host whose kept cookies this fetch sent
    QStringList FLastHeaders; // of the last failed answer (Retry-After)
    int FAttempt = 0;
    std::chrono::milliseconds FBusyWait{-1}; // what the last busy answer asked

private:
    QString RequestPage();
    QString ReplayPage(); // the recorded answer, while a run replays
    void VisitForCookies();
    QString RequestDocument(const QString &url, bool followRedirects, bool headCheck);
    void OnRedirect(const QString &target);
};
