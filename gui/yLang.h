#pragma once
// A caption or message from the language texts: yLang("rsSave", "Save").

#include "shared/yLanguageText.h"

#include <QString>

inline QString yLang(const char *key, const char *defaultText)
{
    return yGetLanguageText(QString::fromLatin1(key), QString::fromUtf8(defaultText));
}
