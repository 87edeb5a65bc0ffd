#pragma once
// One line of a rule item, split once when the item is loaded:
//  <ParamName>=<expected>[,<comparison>[,<negate>[,<or>[,<keep blanks>]]]]
// or Sub<anything>=<ItemName>, a reserved key (skipped) or a line without a
// name (false).

#include "core/rules/TyaParamRef.h"

#include <QString>

struct TyaConditionLine
{
    enum Kind : quint8 {
        Reserved,  // Or, ItemListIndex, ItemListName, GetTextProc, Unique, CheckValue, CheckTextProc
        NoName,    // counts as false
        SubItem,   // the named rule item's result
        Compare    // parameter compared with the expected text
    };
    enum Comparison : quint8 {
        EqualIgnoringCase = 0, EqualExactly = 1, StartsWith = 2, EndsWith = 3, Contains = 4
    };

    Kind kind = NoName;
    TyaParamRef param;       // Compare: the parameter named by the key (looked up)
    QString subName;         // SubItem: the item evaluated
    int subOr = -1;          // SubItem: that section's "Or" key (-1: read when evaluated)
    TyaParamRef expected;    // field 1; expanded when it has the "%Name%" form
    QString expectedText;    // field 1, already trimmed unless keepBlanks
    Comparison comparison = EqualIgnoringCase;
    bool negate = false;
    bool orJoin = false;
    bool keepBlanks = false;
    // Nothing after this line can change a false (true) result and nothing
    // after it has a side effect: evaluation may stop here.
    bool stopIfFalse = false;
    bool stopIfTrue = false;

    static TyaConditionLine parse(const QString &line);
};
