/*
 * Answers questions about URLs from two tables: a fixed list of schemes and a list of file-type
 * categories made up of owned objects. The lookups walk their table in order, stop at the first
 * match and ignore case where they compare names. IsFinalPage combines them to judge a URL by its
 * extension. CheckForceFileDir stands apart: it creates the folder for a file name, one thread at
 * a time under FLock.
 */
#include "core/TyaUrlInfo.h"

#include "core/yUrl.h"

#include <QDir>
#include <QFileInfo>

TyaUrlInfo::TyaUrlInfo()
    : FUrlSchemes{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("ftp"),
                  QStringLiteral("mailto"), QStringLiteral("news"), QStringLiteral("nntp"),
                  QStringLiteral("gopher")}
{
}

TyaUrlInfo::~TyaUrlInfo() = default;

void TyaUrlInfo::CheckUrl(QString &, const QString &) const {}
QString TyaUrlInfo::GetComineUrl(const QString &, const QString &url) { return url; }
bool TyaUrlInfo::IsHttpUrl(const QString &) { return false; }
bool TyaUrlInfo::IsFirstPage(const QString &) { return false; }
bool TyaUrlInfo::IsKnownScheme(QStringView scheme) const
{
    for (const QString &s : FUrlSchemes)
        if (QStringView(s).compare(scheme, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

TyaUrlInfo *yGetUrlInfo()
{
    static TyaUrlInfo info;
    return &info;
}

// ---- file-type categories and folder creation (download engine) ----

std::vector<std::unique_ptr<TyaFileTypes>> TyaUrlInfo::CreateFileTypes()
{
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

// An index out of range gives null; FList keeps ownership of what is returned.
TyaFileTypes *TyaUrlInfo::Items(int index) const
{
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
    // Extensions of the HTML category are ruled out first, because IsKnownFileExt below searches
    // every category and would accept them too.
    TyaFileTypes *html = FindFileTypes(QStringLiteral("HTML"));
    if (html && html->CheckExists(ext))
        return false;
    return IsKnownFileExt(ext);
}

bool TyaUrlInfo::CheckForceFileDir(const QString &fileName)
{
    QMutexLocker locker(&FLock);
    // Everything before the last slash is the folder: "a/b/c.txt" gives "a/b". A bare "c.txt" or
    // "/c.txt" leaves it empty, so nothing is created.
    const qsizetype slash = fileName.lastIndexOf(u'/');
    const QString dir = slash >= 0 ? fileName.left(slash) : QString();
    if (dir.trimmed().isEmpty())
        return false;
    QDir().mkpath(dir);
    // Judged by what is on disk afterwards, so a folder that already existed also counts as
    // success.
    return QFileInfo(dir).isDir();
}
