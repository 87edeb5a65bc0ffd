/*
 * Gathers what the pages of a run noticed and turns it into a few warnings instead of one per
 * page. TakePage warns at once about the first differing links of a step and about each missing
 * plug-in, but only adds up character references, which Finish reports as one total. The link URLs
 * it keeps let FailedFromLinks explain failed pages later. Clear must come between two runs, since
 * it forgets what has been told and lets Finish speak again.
 */
#include "core/run/TyaRunNotices.h"

#include "core/base/yDebugLog.h"
#include "core/parse/TyaPageNotices.h"
#include "core/text/yPluginProc.h"
#include "core/text/yTrimText.h"
#include "core/text/yUrl.h"

namespace {

// A read page's key: what is fetched, compared ignoring case.
QString pageKey(const QString &url)
{
    return yUrlWithoutFragment(yTrimText(url)).toCaseFolded();
}

// Where a link lands, told as briefly as the page allows: the path when it
// stays on the page's server, the whole URL otherwise.
QString shortForm(const QString &url, const QString &page)
{
    const QString host = yGetUrlHost(page, true);
    // The slash keeps a longer host name that merely begins with this one from matching, and it
    // stays as the start of the returned path.
    if (!host.isEmpty() && url.startsWith(host + u'/'))
        return url.sliced(host.size());
    return url;
}

} // namespace

void TyaRunNotices::Clear()
{
    FStepLinks.clear();
    FDiffUrls.clear();
    FToldPlugins.clear();
    FCharRefValues = 0;
    FCharRefExample.clear();
    FFinished = false;
}

void TyaRunNotices::Tell(const QString &line)
{
    const QString full = QStringLiteral("Warning: ") + line;
    yDebugLog(full, 0, true);
    if (OnNotice)
        OnNotice(full);
}

void TyaRunNotices::TakePage(const QString &step, const TyaPageNotices &page)
{
    if (page.LinkDiffCount > 0) {
        int &links = FStepLinks[step];
        if (links == 0) {
            const bool one = page.LinkDiffCount == 1;
            // The six texts go in by one arg call, so a percent sequence in a URL is not taken for
            // a place marker.
            Tell(QStringLiteral("%1 %2 of step %3 %4 against the site's root; a browser resolves '%5' on %6 to %7. "
                                "Set [Options] StandardLinks=1 if that is what you mean")
                     .arg(page.LinkDiffCount)
                     .arg(one ? QStringLiteral("link") : QStringLiteral("links"), step,
                          one ? QStringLiteral("resolves") : QStringLiteral("resolve"), page.LinkDiffLink,
                          shortForm(page.LinkDiffPage, page.LinkDiffPage),
                          shortForm(page.LinkDiffStandard, page.LinkDiffPage)));
        }
        // Added after the test above: pages with 3 and then 5 such links give one warning naming
        // 3, and a total of 8.
        links += page.LinkDiffCount;
        for (const QString &url : page.LinkDiffUrls)
            FDiffUrls.insert(pageKey(url), step);
    }
    if (page.CharRefValues > 0) {
        if (FCharRefValues == 0)
            FCharRefExample = page.CharRefExample;
        FCharRefValues += page.CharRefValues;
    }
    for (const QString &plugin : page.MissingPlugins) {
        if (FToldPlugins.contains(plugin))
            continue;
        FToldPlugins.insert(plugin);
        Tell(QStringLiteral("plug-in %1 not found (%2): the values of rules that call it stay unchanged")
                 .arg(plugin, yPluginFile(plugin)));
    }
}

void TyaRunNotices::Finish()
{
    if (FFinished)
        return;
    // Set before Tell, so a call of Finish from OnNotice returns at once.
    FFinished = true;
    if (FCharRefValues > 0)
        Tell(QStringLiteral("%1 %2 character references such as %3; set [Options] DecodeEntities=1")
                 .arg(FCharRefValues)
                 .arg(FCharRefValues == 1 ? QStringLiteral("value contains") : QStringLiteral("values contain"),
                      FCharRefExample));
}

int TyaRunNotices::LinkDifferences() const
{
    int count = 0;
    for (const int links : FStepLinks)
        count += links;
    return count;
}

QString TyaRunNotices::FailedFromLinks(const QStringList &failedUrls) const
{
    if (FDiffUrls.isEmpty())
        return QString();
    int fromLinks = 0;
    QStringList steps;
    for (const QString &url : failedUrls) {
        // With five failed URLs, two of them kept from steps A and B, the text says 2 of the 5 and
        // names A, B. Each step is named once, in the order met.
        const auto it = FDiffUrls.constFind(pageKey(url));
        if (it == FDiffUrls.constEnd())
            continue;
        ++fromLinks;
        if (!steps.contains(*it))
            steps << *it;
    }
    if (fromLinks == 0)
        return QString();
    return QStringLiteral("%1 of the %2 failed pages came from links of step %3 that a browser resolves "
                          "elsewhere; set [Options] StandardLinks=1 if that is what you mean")
        .arg(fromLinks)
        .arg(failedUrls.size())
        .arg(steps.join(QStringLiteral(", ")));
}
