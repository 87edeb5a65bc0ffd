/*
 * Resolves a rule text's parameter name and id once, from the trimmed text, while text keeps its
 * blanks.
 */
#include "core/rules/TyaParamRef.h"

#include "core/rules/yResultParams.h"
#include "core/text/yRuleText.h"

TyaParamRef TyaParamRef::make(const QString &text)
{
    TyaParamRef r;
    r.text = text;
    const QStringView t = yTrimBlanks(text);
    r.percent = yIsPercentForm(t);
    r.name = r.percent ? yPercentName(t) : t.toString();
    r.id = yResultParamId(r.name);
    return r;
}
