#pragma once
// The editor's captions and messages: every one is a language text with
// its built-in default (English.en carries every key).

#include "shared/yLanguageText.h"

inline QString yLang(const char *key, const char *defaultText)
{
    return yGetLanguageText(QString::fromLatin1(key), QString::fromUtf8(defaultText));
}
