/*
 * Keeps the rows as plain text in one sorted list and splits them at lookup.
 */
#include "core/download/TyaCustomHttpFileInfo.h"

#include <algorithm>

TyaCustomHttpFileInfo::TyaCustomHttpFileInfo() = default;
TyaCustomHttpFileInfo::~TyaCustomHttpFileInfo() = default;

// Has to run from the subclass constructor: during the base one, the virtual call would still
// reach the empty InitFileInfo.
void TyaCustomHttpFileInfo::Create()
{
    FList.clear();
    InitFileInfo();
    std::stable_sort(FList.begin(), FList.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
}

void TyaCustomHttpFileInfo::AddRows(const char *const *rows, int count)
{
    for (int i = 0; i < count; ++i)
        FList << QString::fromLatin1(rows[i]);
}

QString TyaCustomHttpFileInfo::GetFileExtByContentType(const QString &contentType) const
{
    // Rows are ordered by extension, not content type, so they are tried in turn.
    for (const QString &row : FList) {
        const qsizetype eq = row.indexOf(u'=');
        if (eq < 0)
            continue;
        if (QStringView(row).mid(eq + 1).compare(contentType, Qt::CaseInsensitive) == 0)
            return row.left(eq);
    }
    return QString();
}
