#pragma once
// Zip archives for tests, written with libarchive: plain files and folders,
// and the entries a hostile archive carries (names with ".." or absolute
// paths, links pointing anywhere, device files).

#include <QByteArray>
#include <QList>
#include <QString>

struct TestZipEntry {
    enum Kind { File, Folder, Symlink, Fifo, CharDevice };
    QString name;            // stored as given ("../x", "/abs", "a\\b" ...)
    QByteArray data;         // File
    Kind kind = File;
    QString linkTarget;      // Symlink
    int mode = 0644;

    static TestZipEntry file(const QString &name, const QByteArray &data, int mode = 0644)
    {
        return {name, data, File, QString(), mode};
    }
    static TestZipEntry folder(const QString &name) { return {name, QByteArray(), Folder, QString(), 0755}; }
    static TestZipEntry symlink(const QString &name, const QString &target)
    {
        return {name, QByteArray(), Symlink, target, 0777};
    }
};

// Writes the archive; answers false when it cannot.
bool writeTestZip(const QString &path, const QList<TestZipEntry> &entries);
