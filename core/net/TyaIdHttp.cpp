#include "core/net/TyaIdHttp.h"

#include "core/net/TyaHttpError.h"
#include "core/base/yDebugLog.h"
#include "core/net/yHttpClient.h"
#include "core/net/yHttpHeaders.h"
#include "core/net/yPageDecode.h"
#include "core/text/yUrl.h"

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

void TyaIdHttp::CreateHttp(bool AWithRedirectHook)
{
    if (FHttp)
        return;
    FHttp = yCreateHttpClient();
    if (AWithRedirectHook)
        FHttp->setRedirectHandler([this](const QString &target) { OnRedirect(target); });
}

void TyaIdHttp::FreeHttp()
{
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
        if (ARetryCount > 0 && FResponseCode != 400 && FResponseCode != 404 && FResponseCode != 10038)
            retry = true;
        else
            throw;
    }
    if (retry && ARetryCount > 0) {
        result = Get(ARetryCount - 1);
        yDebugLog(QStringLiteral("Retry TyaIdHttp.Get. Url:") + FUrl + QStringLiteral("|RetryCount: ")
                      + QString::number(ARetryCount - 1),
                  0, true);
    }
    return result;
}

QString TyaIdHttp::RequestPage()
{
    CreateHttp(true);
    HttpReleaser release([this] { FreeHttp(); });
    if (FUseReferer)
        FHttp->setReferer(FHost);
    if (FUseCookie)
        VisitForCookies();
    return RequestDocument(FUrl, FUseRedirects, FUseHead);
}

void TyaIdHttp::VisitForCookies()
{
    try {
        RequestDocument(FHost, true, FUseHead);
        // The page request's own cookie store starts here.
        FHttp->enableCookies();
        const TyaHttpResponse &response = FHttp->lastResponse();
        // Cookies the root sets on its way to a redirect count as well.
        QStringList lines;
        for (const QStringList &hop : response.RedirectHeaders)
            lines += hop;
        lines += response.RawHeaders;
        const QString cookies = yGetSetCookies(lines);
        if (!cookies.isEmpty())
            FHttp->addCookies(yStripUrlScheme(FHost), cookies);
    } catch (const std::exception &e) {
        yDebugLog(QStringLiteral("GetCookie Error: ") + QString::fromUtf8(e.what()), 0, true);
    }
    // The page itself is fetched, not where the root sent us.
    FRedirectUrl.clear();
}

QString TyaIdHttp::RequestDocument(const QString &url, bool followRedirects, bool headCheck)
{
    FHttp->setFollowRedirects(followRedirects);
    if (headCheck) {
        try {
            const TyaHttpResponse head = FHttp->head(url);
            if (!yIsTextContentType(yMediaType(head.ContentType), true))
                return kNotHtml;
        } catch (const TyaHttpError &) {
            FResponseCode = FHttp->lastResponse().StatusCode;
            if (FResponseCode == 404)
                throw;
        }
    }
    const QString target = followRedirects && !FRedirectUrl.isEmpty() ? FRedirectUrl : url;
    try {
        const TyaHttpResponse page = FHttp->get(target);
        return yDecodePageBody(page.Body, page.ContentType);
    } catch (const TyaHttpError &) {
        FResponseCode = FHttp->lastResponse().StatusCode;
        throw;
    }
}

void TyaIdHttp::Head(TyaHttpResponse *AHeadInfo)
{
    CreateHttp(false);
    HttpReleaser release([this] { FreeHttp(); });
    if (FUseReferer)
        FHttp->setReferer(FHost);
    FHttp->setFollowRedirects(FUseRedirects);
    const TyaHttpResponse response = FHttp->head(FUrl);
    if (AHeadInfo) {
        *AHeadInfo = response;
        AHeadInfo->Body.clear();
    }
}
