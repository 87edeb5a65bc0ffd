#pragma once
// Language texts for the download engine's captions. Until the language
// files are part of the build the default text stands.
#include <QString>

#if __has_include("shared/yLanguageText.h")
#include "shared/yLanguageText.h"
inline QString yHttpText(const QString &key, const QString &def)
{
    return yGetLanguageText(key, def);
}
#else
inline QString yHttpText(const QString &, const QString &def) { return def; }
#endif
