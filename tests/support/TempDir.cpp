/*
 * Wraps QTemporaryDir, which replaces the XXXXXX with a unique suffix and deletes the folder on
 * destruction; the helpers resolve their names through file().
 */
#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TempDir::TempDir() : m_dir(QDir::tempPath() + QStringLiteral("/trawlex-test-XXXXXX")) {}

QString TempDir::path() const { return m_dir.path() + QLatin1Char('/'); }

QString TempDir::file(const QString &name) const { return path() + name; }

QString TempDir::write(const QString &name, const QByteArray &bytes) const
{
    const QString full = file(name);
    // Creates missing parents, so a name such as "Rules/Shop/Items.ini" works in an empty folder.
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile f(full);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
    return full;
}

QString TempDir::writeText(const QString &name, const QString &text) const
{
    return write(name, text.toUtf8());
}

QByteArray TempDir::read(const QString &name) const
{
    QFile f(file(name));
    // A missing file and an empty one both give an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
