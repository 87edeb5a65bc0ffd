#include "core/TyaUrlInfo.h"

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
