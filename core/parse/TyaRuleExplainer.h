#pragma once
// "Why did this rule (not) fire": runs a parser over one page with the
// engine's own evaluation and keeps, for the text tokens asked for, every
// rule item evaluated with its condition lines (actual and expected value,
// comparison, result) and the item-machine state it left.
//
//   auto parser = yParserClassOfKind(kind)(&item);   // or any result parser
//   parser->SetRuleFile(ruleFile);                    // or SetTopRule + SetRuleName
//   TyaRuleExplainer explainer({.Position = offset});
//   const TyaPageExplain page = explainer.Explain(*parser, html, url);
//   for (const TyaItemExplain &item : page.Tokens.front().Items) ... item.Text()
//
// The parser ends up as after an ordinary parse of the page (results too).

#include "core/parse/TyaEvalRecorder.h"

#include <QString>

class TyaCustomResultParser;

struct TyaExplainRequest
{
    // 1-based index of the text token; 0: chosen by Position.
    int TokenIndex = 0;
    // The first text token whose reader position (TyaTokenExplain::Position)
    // is at or after this; -1 (with TokenIndex 0): every token.
    qsizetype Position = -1;
};

class TyaRuleExplainer : public TyaEvalRecorder
{
public:
    explicit TyaRuleExplainer(TyaExplainRequest request = {});

    // Prepares the parser (its rule is read as for a page of a run), parses
    // html as the page at url and answers the explanation.
    TyaPageExplain Explain(TyaCustomResultParser &parser, const QString &html, const QString &url);

protected:
    void TokenDone(TyaTokenExplain &&token) override;
    void PageItemDone(TyaItemExplain &&item) override;

private:
    bool Wanted(const TyaTokenExplain &token);

    TyaExplainRequest FRequest;
    TyaPageExplain FPage;
    bool FFound = false;
};
