#pragma once
// A language named in the language folder: its name and display name.

#include <QString>

struct TyaLanguageInfo {
    QString Language;
    QString DisplayName;
};
