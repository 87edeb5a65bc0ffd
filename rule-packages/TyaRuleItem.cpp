/*
 * Copies the name into an empty title on request, so later name changes no longer show.
 */
#include "rule-packages/TyaRuleItem.h"

namespace rulefetch {

QString TyaRuleItem::Title()
{
    if (FTitle.isEmpty())
        FTitle = FName;
    return FTitle;
}

} // namespace rulefetch
