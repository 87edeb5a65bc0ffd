#pragma once
// The item machine of the links on content pages: its rule items carry the
// prefix "URL" (URLStart, URLItemStart, ...).

#include "core/rules/TyaRuleItemInfo.h"

class TyaUrlRuleItemInfo : public TyaRuleItemInfo
{
public:
    QString GetPrefix() const override;
};
