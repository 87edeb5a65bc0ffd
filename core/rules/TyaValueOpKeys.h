#pragma once
// The keys of a rule item that transform or check a value (GetText,
// DefaultValue, GetTextProc, CheckValue, CheckTextProc, Unique), read and
// taken apart once.

#include "core/rules/TyaParamRef.h"
#include "core/rules/TyaProcText.h"

#include <QString>
#include <QStringList>

class TyaIniFile;

struct TyaValueOpKeys
{
    QString getText;             // trimmed
    QStringList getTextFields;   // split at commas, quotes kept
    QString defaultValue;
    TyaProcText getTextProc;
    QString checkValue;
    TyaParamRef checkValueRef;
    TyaProcText checkTextProc;   // its text trimmed
    bool unique = false;

    static TyaValueOpKeys read(const TyaIniFile &ini, const QString &section);
};
