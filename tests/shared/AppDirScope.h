#pragma once
// Points yAppDir() at a fresh temporary folder for one test.

#include "shared/TyaIniFile.h"
#include "shared/yAppPaths.h"

#include "TempDir.h"

struct AppDirScope {
    TempDir dir;
    AppDirScope() { ySetAppDir(dir.path()); }
    ~AppDirScope()
    {
        ySetAppDir(QString());
        TyaIniFile::clearCache();
    }
};
