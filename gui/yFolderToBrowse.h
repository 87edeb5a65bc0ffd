#pragma once
// Where a folder chooser opens for the text of a folder field: the folder
// itself, or, when it does not exist yet, the nearest folder above it that
// does. A relative text counts from base (the program's folder).

#include <QDir>
#include <QFileInfo>
#include <QString>

inline QString yFolderToBrowse(const QString &text, const QString &base)
{
    QString path = text.trimmed();
    if (path.isEmpty())
        return base;
    if (QDir::isRelativePath(path))
        path = QDir(base).filePath(path);
    QFileInfo info(QDir::cleanPath(path));
    while (!info.isDir()) {
        const QString parent = info.absolutePath();
        if (parent == info.absoluteFilePath())
            return base;
        info = QFileInfo(parent);
    }
    return info.absoluteFilePath();
}
