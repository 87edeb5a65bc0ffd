/*
 * Reads one section of an INI file into a struct of ready-parsed values, so that users of the
 * struct need not parse the texts again. A GetText that is blank after trimming leaves the field
 * list empty.
 */
#include "core/rules/TyaValueOpKeys.h"

#include "core/text/yRecords.h"
#include "core/text/yRuleText.h"
#include "shared/TyaIniFile.h"

TyaValueOpKeys TyaValueOpKeys::read(const TyaIniFile &ini, const QString &section)
{
    TyaValueOpKeys k;
    k.getText = yTrimBlanks(ini.readString(section, u"GetText")).toString();
    if (!k.getText.isEmpty())
        yExtractFields(QStringLiteral(","), QString(), k.getText, false, &k.getTextFields);
    k.defaultValue = ini.readString(section, u"DefaultValue");
    k.getTextProc = TyaProcText::parse(ini.readString(section, u"GetTextProc"));
    k.checkValue = ini.readString(section, u"CheckValue");
    // Built from the text exactly as read, since CheckValue is not trimmed, unlike GetText and
    // CheckTextProc.
    k.checkValueRef = TyaParamRef::make(k.checkValue);
    k.checkTextProc = TyaProcText::parse(yTrimBlanks(ini.readString(section, u"CheckTextProc")).toString());
    k.unique = ini.readBool(section, u"Unique", false);
    return k;
}
