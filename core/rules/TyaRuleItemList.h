#pragma once
// The rule items of one rule file, kept sorted by name and searched by name
// without regard to case. Items loaded from a file are shared read-only with
// other rule masters reading the same file; Add hands out a private copy
// before anything may change one.

#include "core/rules/TyaRuleItem.h"

#include <QString>

#include <memory>
#include <vector>

class TyaRuleItemList
{
public:
    TyaRuleItemList() = default;
    virtual ~TyaRuleItemList() = default;

    // The item of that name (made private to this list), or a new one.
    TyaRuleItem *Add(const QString &name);
    // Puts a (shared, read-only) item in, replacing one of the same name.
    void AddShared(std::shared_ptr<const TyaRuleItem> item);
    // Replaces the whole list by items already sorted by name (ignoring
    // case) with no two of one name: a rule file loads in linear time.
    void AssignSorted(std::vector<std::shared_ptr<const TyaRuleItem>> items);
    const TyaRuleItem *FindItemName(QStringView name) const;
    void Clear();

    int Count() const { return int(FItems.size()); }
    const TyaRuleItem *Item(int index) const { return FItems[size_t(index)].get(); }
    // Grows whenever the list changes, so cached look-ups can tell.
    quint64 Generation() const { return FGeneration; }

private:
    // Position of name, or where it would go; found tells which.
    size_t Locate(QStringView name, bool &found) const;

    std::vector<std::shared_ptr<const TyaRuleItem>> FItems;
    quint64 FGeneration = 0;
};
