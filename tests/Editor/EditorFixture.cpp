/*
 * Points XDG_DATA_HOME into the test's own folder while the fixture lives, which affects the whole
 * process, and offers file helpers that work relative to that folder.
 */
#include "EditorFixture.h"

#include "shared/TyaIniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

EditorFixture::EditorFixture() : m_oldDataHome(qgetenv("XDG_DATA_HOME"))
{
    // On the same file system as the packages: the home trash takes them.
    QDir().mkpath(m_app.dir().file(QStringLiteral("data")));
    qputenv("XDG_DATA_HOME", m_app.dir().file(QStringLiteral("data")).toUtf8());
    QDir().mkpath(m_app.dir().file(QStringLiteral("Rules")));
}

EditorFixture::~EditorFixture()
{
    // qgetenv gives an empty array both for an unset variable and for an empty one, so either ends
    // up unset.
    if (m_oldDataHome.isEmpty())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", m_oldDataHome);
}

QString EditorFixture::write(const QString &name, const QString &text) const
{
    QString crlf = text;
    // Going through LF first keeps an existing CR LF from becoming CR CR LF.
    crlf.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    const QString full = m_app.dir().write(name, crlf.toUtf8());
    TyaIniFile::clearCache();
    return full;
}

QString EditorFixture::read(const QString &name) const
{
    return QString::fromUtf8(m_app.dir().read(name));
}

bool EditorFixture::exists(const QString &name) const
{
    return QFileInfo::exists(file(name));
}

QStringList EditorFixture::trashed() const
{
    return QDir(file(QStringLiteral("data/Trash/files"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
}
