/*
 * Reads the language setting and loads its texts; the application information is read first,
 * because its own language steps in when the setting is empty.
 */
#include "companions/yCompanionStart.h"

#include "shared/TyaAppInfo.h"
#include "shared/TyaIniFile.h"
#include "shared/TyaLanguageMaster.h"
#include "shared/yAppPaths.h"

QString yReadLanguageSetting()
{
    const auto ini = TyaIniFile::open(yConfigDir() + QStringLiteral("settings.ini"));
    return ini->readString(u"Default", u"Language");
}

QString yLoadCompanionLanguage()
{
    const QString language = yReadLanguageSetting();
    TyaAppInfo *info = yGetAppInfo();
    info->Read();
    yGetLanguageMaster()->Load(language.isEmpty() ? info->Language() : language);
    return language;
}
