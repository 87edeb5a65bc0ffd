#pragma once
// A caption or message from the language texts: yLang("rsSave", "Save").

#include "shared/yLanguageText.h"

#include <QString>

inline QString yLang(const char *key, const char *defaultText)
{
    return yGetLanguageText(QString::fromLatin1(key), QString::fromUtf8(defaultText));
}

// A caption without its accelerator mark ("Save &As" gives "Save As",
// "&&" gives "&"), for titles and names where no mnemonic applies.
inline QString yPlainCaption(const QString &caption)
{
    QString plain;
    plain.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size())
            ++i;
        plain += caption[i];
    }
    return plain;
}

// yLang without the accelerator mark.
inline QString yLangPlain(const char *key, const char *defaultText)
{
    return yPlainCaption(yLang(key, defaultText));
}
