#pragma once
// One installed language file, as the options dialog offers it.

#include <QString>

struct TyaLanguageItem {
    QString FFileName; // full path
    QString FName;     // file name without extension
    QString FTitle;    // [Language] Title, or FName when that is empty
};
