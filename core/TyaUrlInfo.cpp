#include "core/TyaUrlInfo.h"

#include "core/yTrimText.h"
#include "core/yUrl.h"

TyaUrlInfo::TyaUrlInfo()
    : FUrlSchemes{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("ftp"),
                  QStringLiteral("mailto"), QStringLiteral("news"), QStringLiteral("nntp"),
                  QStringLiteral("gopher")}
{
}

TyaUrlInfo::~TyaUrlInfo() = default;

bool TyaUrlInfo::IsKnownScheme(QStringView scheme) const
{
    for (const QString &known : FUrlSchemes)
        if (scheme.compare(known, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void TyaUrlInfo::CheckUrl(QString &url, const QString &host) const
{
    QString text = yTrimText(url);
    if (text.isEmpty())
        return;
    if (!text.contains(u"?getmode=post"))
        text.replace(u' ', QStringLiteral("%20"));
    url = text;

    const qsizetype colon = text.indexOf(u':');
    if (colon >= 0 && IsKnownScheme(QStringView(text).first(colon)))
        return;

    text.replace(QStringLiteral("//"), QStringLiteral("/"));
    if (text.startsWith(u"www", Qt::CaseInsensitive))
        url = QStringLiteral("http://") + text;
    else if (!host.isEmpty())
        url = GetComineUrl(host, text);
    else
        url = QStringLiteral("http://") + yStripLeadingDots(text);
}

QString TyaUrlInfo::GetComineUrl(const QString &host, const QString &url)
{
    if (host.isEmpty())
        return url;
    return yIncludeTrailingSlash(host) + yStripLeadingDots(url);
}

bool TyaUrlInfo::IsHttpUrl(const QString &url)
{
    const QStringView trimmed = yTrimView(url);
    return !trimmed.isEmpty() && trimmed.startsWith(u"http", Qt::CaseInsensitive);
}

bool TyaUrlInfo::IsFirstPage(const QString &url)
{
    const qsizetype p = url.indexOf(u"://");
    const QStringView rest = p < 0 ? QStringView(url) : QStringView(url).sliced(p + 3);
    return !rest.contains(u'/');
}

TyaUrlInfo *yGetUrlInfo()
{
    // A function-local static is built exactly once even when two threads
    // arrive together, and is destroyed at exit.
    static TyaUrlInfo info;
    return &info;
}
