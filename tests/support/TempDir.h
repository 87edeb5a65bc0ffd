#pragma once
// A temporary folder for one test, removed afterwards, with small helpers to
// write fixture files into it.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

class TempDir
{
public:
    TempDir();
    QString path() const;                       // with a trailing "/"
    QString file(const QString &name) const;    // path() + name
    // Writes raw bytes (folders are created); answers the full path.
    QString write(const QString &name, const QByteArray &bytes) const;
    QString writeText(const QString &name, const QString &text) const; // UTF-8
    QByteArray read(const QString &name) const;

private:
    QTemporaryDir m_dir;
};
