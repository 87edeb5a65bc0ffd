#pragma once
// Makes the paths of one test those of an installed copy: the XDG config
// and data folders and the prefix lie in fresh temporary folders.

#include "shared/TyaIniFile.h"
#include "shared/yAppPaths.h"

#include "TempDir.h"

#include <QByteArray>

struct InstalledLayoutScope {
    TempDir home;    // config/ and data/ are the XDG folders
    TempDir prefix;  // bin/, share/, lib/, libexec/

    InstalledLayoutScope()
        : FConfig(qgetenv("XDG_CONFIG_HOME")), FData(qgetenv("XDG_DATA_HOME"))
    {
        qputenv("XDG_CONFIG_HOME", home.file(QStringLiteral("config")).toUtf8());
        qputenv("XDG_DATA_HOME", home.file(QStringLiteral("data")).toUtf8());
        ySetAppLayoutForTest(TyaAppLayout::yalInstalled, prefix.path());
    }
    ~InstalledLayoutScope()
    {
        yResetAppLayoutForTest();
        restore("XDG_CONFIG_HOME", FConfig);
        restore("XDG_DATA_HOME", FData);
        TyaIniFile::clearCache();
    }
    QString configDir() const { return home.path() + QStringLiteral("config/trawlex/"); }
    QString dataDir() const { return home.path() + QStringLiteral("data/trawlex/"); }
    QString installedDataDir() const { return prefix.path() + QStringLiteral("share/trawlex/"); }

private:
    static void restore(const char *name, const QByteArray &value)
    {
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    QByteArray FConfig;
    QByteArray FData;
};
