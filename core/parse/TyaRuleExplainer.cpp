/*
 * Attaches itself as recorder for one parse, filters the finished tokens by the request and
 * returns them with the page items. The parser's previous recorder is put back afterwards.
 */
#include "core/parse/TyaRuleExplainer.h"

#include "core/parse/TyaCustomResultParser.h"

TyaRuleExplainer::TyaRuleExplainer(TyaExplainRequest request) : FRequest(request)
{
}

TyaPageExplain TyaRuleExplainer::Explain(TyaCustomResultParser &parser, const QString &html, const QString &url)
{
    FPage = TyaPageExplain();
    FFound = false;
    TyaEvalRecorder *previous = parser.EvalRecorder();
    parser.SetEvalRecorder(this);
    parser.PrepareHook();
    parser.ParseString(html, url);
    parser.SetEvalRecorder(previous);
    FPage.TokenCount = TokenCount();
    return std::move(FPage);
}

bool TyaRuleExplainer::Wanted(const TyaTokenExplain &token)
{
    // A token index takes precedence over a position.
    if (FRequest.TokenIndex > 0)
        return token.Index == FRequest.TokenIndex;
    if (FRequest.Position < 0)
        return true;
    // FFound lets one token through: with Position 100 and tokens ending at 80, 120 and 150, the
    // one at 120 is kept.
    if (FFound || token.Position < FRequest.Position)
        return false;
    FFound = true;
    return true;
}

void TyaRuleExplainer::TokenDone(TyaTokenExplain &&token)
{
    if (Wanted(token))
        FPage.Tokens.push_back(std::move(token));
}

void TyaRuleExplainer::PageItemDone(TyaItemExplain &&item)
{
    FPage.PageItems.push_back(std::move(item));
}
