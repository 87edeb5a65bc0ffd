/*
 * Gives the item machine its own prefix, which CachedPrefix turns into slot 1.
 */
#include "core/rules/TyaUrlRuleItemInfo.h"

QString TyaUrlRuleItemInfo::GetPrefix() const
{
    return QStringLiteral("URL");
}
