#pragma once
// Rule master of item pages: loading the rule also creates the page's
// fields from section Items (each filled from its own section). Those
// sections and Items itself are read directly, not loaded as rule items.

#include "core/parse/TyaRuleMaster.h"

#include <QSet>
#include <QStringList>

class TyaHtmlItem;

class TyaHtmlRuleMaster : public TyaRuleMaster
{
public:
    using TyaRuleMaster::TyaRuleMaster;

    void LoadRuleItems() override;
    bool IsRuleItemSection(const QString &section) override;

    // Fills a field from its section <name>.
    virtual void ReadHtmlItem(TyaHtmlItem &field);

    // The field names of section Items, in order (as last loaded).
    const QStringList &FieldNames() const { return FFieldNames; }

private:
    QStringList FFieldNames;
    QSet<QString> FFieldKeys; // the field names, case-folded
};
