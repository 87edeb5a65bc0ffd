#pragma once
// One section of a rule file: its name and its "key=value" lines in file
// order. The lines are split into condition lines once, when they are set,
// so evaluating the item at a token reads no text.

#include "core/rules/TyaConditionLine.h"
#include "core/rules/TyaParamRef.h"

#include <QString>
#include <QStringList>

#include <vector>

class TyaRuleItem
{
public:
    explicit TyaRuleItem(const QString &name = QString());

    const QString &ItemName() const { return FItemName; }
    void SetItemName(const QString &name);
    // The name folded for case-insensitive keys (counters).
    const QString &FoldedName() const { return FFoldedName; }

    const QStringList &ItemList() const { return FItemList; }
    void SetItemList(const QStringList &lines);

    bool IsEmpty() const { return FItemList.isEmpty(); }
    // Some line's key is "Value" (ignoring case).
    bool HasValue() const { return FHasValue; }
    // Text after the "=" of the first "Value" line, else empty.
    const QString &ValueStr() const { return FValue.text; }
    const TyaParamRef &ValueRef() const { return FValue; }
    // The Value read as a Boolean when it needs no parameter: 0 or 1; -1
    // when it has the "%Name%" form.
    int ConstantValue() const { return FConstantValue; }
    // The integer of the first "ItemListIndex" line; -1 when none or not a number.
    int ItemListIndex() const { return FItemListIndex; }

    const std::vector<TyaConditionLine> &Conditions() const { return FConditions; }
    std::vector<TyaConditionLine> &MutableConditions() { return FConditions; }
    // Recomputes where evaluation may stop (after changing conditions).
    void UpdateStops();

private:
    QString FItemName;
    QString FFoldedName;
    QStringList FItemList;
    std::vector<TyaConditionLine> FConditions;
    TyaParamRef FValue;
    bool FHasValue = false;
    int FConstantValue = -1;
    int FItemListIndex = -1;
};
