#pragma once
// One test run: the page parser a rule kind names, given the rule file,
// run over a page that is already in hand.

#include <QString>

#include <memory>

class TyaCustomResultParser;
class TyaStringItem;

// "HtmlRule", "SubRule", "ListRule", "UrlRule" (any case) -> the parser of
// that kind, anything else the plain result parser; its rule set file is the
// kind text itself, so every step option keeps its default. A kind of the
// form "<RuleName>=<rule set file>" names a step: the parser its RuleType
// names, with that rule set and step, as a run makes it. Then the rule file
// is set to ruleFile. item: the page's source item as a run hands it over
// (its text the page's address, against which links are made absolute);
// none for the library, which is given no address.
std::unique_ptr<TyaCustomResultParser> yMakeProbeParser(const QString &kind, const QString &ruleFile,
                                                        const TyaStringItem *item = nullptr);

// Loads the rule and parses the page (nothing is fetched or written). A
// step of RuleType 5 or 6 (no parser for it here) gives one line instead.
// Throws what the engine throws.
void yProbeParse(const QString &kind, const QString &ruleFile, const QString &page);
