#include "core/download/TyaUrlInfo.h"

#include "core/text/yTrimText.h"
#include "core/text/yUrl.h"

#include <QDir>
#include <QFileInfo>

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
    if (yStartsWithWwwHost(text))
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
    // Only the prefix is compared, so https matches too.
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

// ---- file-type categories and folder creation (download engine) ----

std::vector<std::unique_ptr<TyaFileTypes>> TyaUrlInfo::CreateFileTypes()
{
    // The position here is the index that Items takes; a category inserted in the middle shifts
    // those after it.
    std::vector<std::unique_ptr<TyaFileTypes>> list;
    list.push_back(std::make_unique<TyaMailTypes>());
    list.push_back(std::make_unique<TyaUrlTypes>());
    list.push_back(std::make_unique<TyaImageFileTypes>());
    list.push_back(std::make_unique<TyaAudioFileTypes>());
    list.push_back(std::make_unique<TyaVideoFileTypes>());
    list.push_back(std::make_unique<TyaHTMLFileTypes>());
    list.push_back(std::make_unique<TyaArchiveFileTypes>());
    list.push_back(std::make_unique<TyaDocsFileTypes>());
    list.push_back(std::make_unique<TyaExecutablesFileTypes>());
    list.push_back(std::make_unique<TyaGraphicFileTypes>());
    return list;
}

TyaFileTypes *TyaUrlInfo::Items(int index) const
{
    // Callers must be ready for null, which any index outside 0 to Count() - 1 gives.
    return (index >= 0 && index < Count()) ? FList[size_t(index)].get() : nullptr;
}

TyaFileTypes *TyaUrlInfo::FindFileTypes(const QString &name) const
{
    for (const auto &types : FList)
        if (types->GetName().compare(name, Qt::CaseInsensitive) == 0)
            return types.get();
    return nullptr;
}

bool TyaUrlInfo::IsKnownFileExt(const QString &ext) const
{
    for (const auto &types : FList)
        if (types->CheckExists(ext))
            return true;
    return false;
}

bool TyaUrlInfo::IsFinalPage(const QString &url) const
{
    if (IsFirstPage(url))
        return false;
    const QString ext = yGetUrlFileExtEx(url);
    if (ext.isEmpty())
        return false;
    // IsKnownFileExt searches the page category as well, so page extensions have to be ruled out
    // first.
    TyaFileTypes *html = FindFileTypes(QStringLiteral("HTML"));
    if (html && html->CheckExists(ext))
        return false;
    return IsKnownFileExt(ext);
}

bool TyaUrlInfo::CheckForceFileDir(const QString &fileName)
{
    // The same non-recursive mutex as Lock(): a caller that already holds it would block here for
    // good.
    QMutexLocker locker(&FLock);
    const qsizetype slash = fileName.lastIndexOf(u'/');
    const QString dir = slash >= 0 ? fileName.left(slash) : QString();
    if (dir.trimmed().isEmpty())
        return false;
    // Usually there already: one look instead of a failing mkdir and two.
    if (QFileInfo(dir).isDir())
        return true;
    QDir().mkpath(dir);
    // The folder's presence decides, not mkpath's result, so one made by another process meanwhile
    // counts as success.
    return QFileInfo(dir).isDir();
}
