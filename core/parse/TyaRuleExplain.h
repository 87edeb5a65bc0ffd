#pragma once
// What the engine saw when it evaluated a rule: for a rule item, every
// condition line with the value the parameter had, the value expected, the
// comparison and its result, and the item-machine flags the evaluation left.
// Recorded by the engine's own evaluation (TyaRuleMaster) while a recorder
// is attached to the parser, so an explanation cannot disagree with a run.

#include "core/rules/TyaConditionLine.h"

#include <QString>

#include <vector>

class TyaRuleItemInfo;

// The flags of one item machine.
struct TyaMachineState
{
    bool ContentStart = false;
    bool ContentEnd = false;
    bool ItemStart = false;
    bool ItemEnd = false;
    bool ItemTextStart = false;
    bool ItemTextEnd = false;
    bool ItemTitleStart = false;
    bool ItemTitleEnd = false;
    int OutputIndex = -1;
    int OutputType = -1;

    static TyaMachineState Of(const TyaRuleItemInfo &info);
    // The flags that are set, "Start ItemStart ItemTextStart"; "-" when none.
    QString Text() const;
    bool operator==(const TyaMachineState &) const = default;
};

struct TyaItemExplain;

// One line of a rule item as evaluated.
struct TyaLineExplain
{
    enum Kind { Compare, SubItem, NoName, Value, Constant };
    Kind LineKind = Compare;
    QString Name;      // the parameter (Compare), the item named (SubItem), "Value"
    QString Actual;    // the parameter's value (Compare, Value)
    QString Expected;  // the value compared with (Compare)
    TyaConditionLine::Comparison Comparison = TyaConditionLine::EqualIgnoringCase;
    bool Negate = false;
    bool OrJoin = false;
    bool Result = false;   // the line alone, after negation
    bool Running = false;  // the item's result after joining this line
    std::vector<TyaItemExplain> Sub; // SubItem: the item's own explanation (0 or 1)

    // "ElementName=h1 ✓", "PrevText=Contents ✗ (was: Index)",
    // "Text contains shop ✗ (was: Home)".
    QString Text() const;
    static QString ComparisonText(TyaConditionLine::Comparison how, bool negate);
};

// One evaluation of a rule item.
struct TyaItemExplain
{
    QString ItemName;
    int Depth = 0;       // 0: asked by the item machine or post-processing
    bool Found = false;  // the item exists and has lines
    bool Result = false;
    std::vector<TyaLineExplain> Lines; // in evaluation order; none after a stop
    int LineCount = 0;   // lines of the item that count (reserved keys left out)
    TyaMachineState StateAfter;        // depth 0: the flags once the item was applied
    bool StateKnown = false;

    // Lines before the failed one (all of them when it fired): how close
    // the item came to firing.
    int HeldCount() const;
    // The line from which the result stayed false, or null.
    const TyaLineExplain *FailedLine() const;
    // "ItemStart: ElementName=h1 ✓, PrevText=Contents ✗ (was: Index)".
    QString Text() const;
};

// The evaluations of one text token of the page.
struct TyaTokenExplain
{
    int Index = 0;            // 1-based, text tokens the machine was given
    qsizetype Position = 0;   // the reader's position after the token (0-based offset in the page)
    QString Text;
    QString ElementName;
    QString AttriName;
    TyaMachineState Before;
    TyaMachineState After;
    std::vector<TyaItemExplain> Items;
};

// A whole page: the tokens asked for, and the evaluations outside tokens
// (the rule's options before the page, ItemCheck and the other checks after
// it), in order.
struct TyaPageExplain
{
    int TokenCount = 0;
    std::vector<TyaTokenExplain> Tokens;
    std::vector<TyaItemExplain> PageItems;
};
