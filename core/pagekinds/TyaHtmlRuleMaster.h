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

    // Fills a field from its section <name> (read from the rule file now).
    void ReadHtmlItem(TyaHtmlItem &field);

    // The rule items of a field's machine, by suffix.
    enum FieldRule { frStart, frEnd, frTextStart, frTextEnd, frTextGet, frGetText, frCount };
    static const char16_t *FieldRuleSuffix(FieldRule rule);
    // The rule items of field index (named name) as found once per rule
    // file; false when the field or the rule items are no longer as loaded.
    bool CachedFieldRules(int index, const QString &name, const TyaRuleItem *(&rules)[frCount]) const;

    // The field names of section Items, in order (as last loaded).
    const QStringList &FieldNames() const { return FFieldNames; }

protected:
    std::vector<std::shared_ptr<const TyaRuleItem>> RuleItemsOf(const TyaRuleFileModel &model) override;

private:
    struct FieldDefs;
    // The fields of section Items and the rule items, read once per rule
    // file (kept with its model).
    static std::shared_ptr<const FieldDefs> FieldDefsOf(const TyaRuleFileModel &model);

    std::shared_ptr<const FieldDefs> FDefs; // of the page's model
    QStringList FFieldNames;
    QSet<QString> FFieldKeys; // the field names, case-folded
};
