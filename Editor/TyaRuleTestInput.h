#pragma once
// What a run of the rule in the editor over a page takes: Test Rule and the
// explanation at one token alike.

#include <QString>

struct TyaRuleTestInput {
    QString Kind;     // a page-kind name, or "<RuleName>=<rule set file>"
    QString RuleText; // the rule as the editor holds it
    QString RulePath; // the file it was loaded from ("" when none)
    QString Html;     // the page
};
