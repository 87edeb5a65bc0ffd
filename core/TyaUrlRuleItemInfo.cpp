/*
 * Gives URL rule items their fixed prefix, the text "URL".
 */
#include "core/TyaUrlRuleItemInfo.h"

QString TyaUrlRuleItemInfo::GetPrefix() const
{
    return QStringLiteral("URL");
}
