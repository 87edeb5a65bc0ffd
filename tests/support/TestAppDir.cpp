#include "TestAppDir.h"

#include "shared/TyaIniFile.h"
#include "shared/yAppPaths.h"

TestAppDir::TestAppDir(const QString &settingsText)
{
    ySetAppDir(m_dir.path());
    if (!settingsText.isEmpty())
        writeSettings(settingsText);
}

TestAppDir::~TestAppDir()
{
    ySetAppDir(QString());
    TyaIniFile::clearCache();
}

void TestAppDir::writeSettings(const QString &text) const
{
    m_dir.writeText(QStringLiteral("settings.ini"), text);
    // Two writes within one timestamp tick must not look unchanged.
    TyaIniFile::clearCache();
}
