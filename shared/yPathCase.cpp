#include "shared/yPathCase.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {

// The one entry of the folder whose name equals the wanted one ignoring
// case; empty when there is none or the choice is ambiguous.
QString uniqueCaseMatch(const QString &folder, const QString &wanted)
{
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QString found;
    for (const QString &entry : entries) {
        if (entry.compare(wanted, Qt::CaseInsensitive) != 0)
            continue;
        if (!found.isEmpty())
            return {};
        found = entry;
    }
    return found;
}

} // namespace

QString yResolvePathIgnoringCase(const QString &path)
{
    if (path.isEmpty() || QFileInfo::exists(path))
        return path;

    const bool absolute = path.startsWith(QLatin1Char('/'));
    const bool trailingSlash = path.size() > 1 && path.endsWith(QLatin1Char('/'));
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);

    // "resolved" is the result in the input's own form (relative stays
    // relative); lookups happen below it.
    QString resolved = absolute ? QStringLiteral("/") : QString();
    for (const QString &part : parts) {
        QString name = part;
        const QString candidate = resolved + part;
        if (part != QLatin1String(".") && part != QLatin1String("..") && !QFileInfo::exists(candidate)) {
            name = uniqueCaseMatch(resolved, part);
            if (name.isEmpty())
                return path;
        }
        resolved += name + QLatin1Char('/');
    }
    if (!trailingSlash && resolved.size() > 1)
        resolved.chop(1);
    return resolved;
}
