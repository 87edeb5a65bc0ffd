/*
 * Normalises an address and downloads its page text, keeping a second request in reserve for a
 * redirect target when the first request fails. Only the page loader touches the network, and it
 * takes its address exactly as given.
 */
#include "Editor/yEditorFetch.h"

#include "Editor/TyaEditorHttp.h"
#include "shared/yDebugOutput.h"

QString yEditorUrl(const QString &address)
{
    QString url = address.trimmed();
    if (url.isEmpty())
        return url;
    if (url.startsWith(QLatin1String("www"), Qt::CaseInsensitive))
        url.prepend(QStringLiteral("http://"));
    const qsizetype question = url.indexOf(QLatin1Char('?'));
    const qsizetype slash = url.indexOf(QLatin1Char('/'));
    // "host?q=1" has its question mark at 4 and no slash, so it becomes "host/?q=1".
    if (question >= 0 && (slash < 0 || question < slash))
        url.replace(question, 1, QStringLiteral("/?"));
    return url;
}

QString yEditorGetHtml(const QString &url, const std::atomic<bool> *cancel)
{
    QString page;
    QString redirect;
    {
        TyaEditorHttp http(url, cancel);
        try {
            page = http.Get(0);
        } catch (const std::exception &) {
            redirect = http.RedirectUrl();
            // Without a redirect, or once cancelled, the first error goes to the caller unchanged.
            if (redirect.isEmpty() || (cancel && cancel->load()))
                throw;
        }
    }
    if (!redirect.isEmpty()) {
        // The target's host becomes the Referer of the second try.
        TyaEditorHttp again(redirect, cancel);
        page = again.Get(0);
    }
    if (page.trimmed().isEmpty())
        yOutputDebugString(QStringLiteral("Warning! yGetHtml return Empty. Url: ") + url);
    return page;
}
