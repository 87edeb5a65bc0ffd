#include "shared/yMoveToTrash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString yHomeTrashDir()
{
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is invalid and ignored (XDG base directories).
    if (dataHome.isEmpty() || QDir::isRelativePath(dataHome))
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(dataHome + QStringLiteral("/Trash"));
}

bool yMoveToTrash(const QString &path, QString *trashed, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (error)
        error->clear();
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return fail(QStringLiteral("%1 does not exist").arg(path));
    const QString trash = yHomeTrashDir();
    if (!QDir().mkpath(trash + QStringLiteral("/files")) || !QDir().mkpath(trash + QStringLiteral("/info")))
        return fail(QStringLiteral("the trash folder %1 cannot be made").arg(trash));
    QString where;
    if (!QFile::moveToTrash(path, &where))
        return fail(QStringLiteral("%1 cannot be moved to the trash").arg(path));
    const QFileInfo went(where);
    // The toolkit may use a trash of another device (its top folder); a
    // relative or missing place is none of them: put it back.
    if (where.isEmpty() || went.isRelative() || (!went.exists() && !went.isSymLink())) {
        if (!where.isEmpty() && QFileInfo::exists(where)) {
            QFile::rename(where, path);
            QFile::remove(went.dir().filePath(QStringLiteral("../info/") + went.fileName() +
                                              QStringLiteral(".trashinfo")));
        }
        return fail(QStringLiteral("%1 was not moved to a trash folder").arg(path));
    }
    if (trashed)
        *trashed = went.absoluteFilePath();
    return true;
}
