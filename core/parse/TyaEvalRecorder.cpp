/*
 * Turns the evaluation events of a parser and its rule master into token and item records and
 * hands each finished one to the subclass. Items under evaluation form a stack in FOpen. A
 * finished sub-item waits in FPendingSub for its parent's line, and a finished outermost item
 * waits in FPendingItem until the next outermost item, token boundary or page end, when the flags
 * its caller has set can be read.
 */
#include "core/parse/TyaEvalRecorder.h"

#include "core/html/THtmlReader.h"
#include "core/parse/TyaCustomHtmlParser.h"
#include "core/rules/TyaRuleItemInfo.h"

void TyaEvalRecorder::PageBegin()
{
    FOpen.clear();
    FInToken = false;
    FTokenCount = 0;
    FPending = false;
    PageStarted();
}

void TyaEvalRecorder::PageEnd()
{
    SettlePending();
    PageDone();
}

void TyaEvalRecorder::TokenBegin(const TyaCustomHtmlParser &parser, QStringView text, const TyaRuleItemInfo *machine)
{
    // Settled while FInToken is still unchanged, so an item evaluated between tokens goes to
    // PageItemDone and not into the new token.
    SettlePending();
    FToken = TyaTokenExplain();
    FToken.Index = ++FTokenCount;
    FToken.Text = text.toString();
    FToken.ElementName = parser.ElementName();
    FToken.AttriName = parser.AttriName();
    if (machine)
        FToken.Before = TyaMachineState::Of(*machine);
    FInToken = true;
}

void TyaEvalRecorder::TokenEnd(const TyaCustomHtmlParser &parser, const TyaRuleItemInfo *machine)
{
    // The last item must be settled before FInToken is cleared, or it would leave its token and be
    // reported as a page item.
    SettlePending();
    if (!FInToken)
        return;
    FInToken = false;
    FToken.Position = parser.Reader() ? parser.Reader()->position() : 0;
    if (machine)
        FToken.After = TyaMachineState::Of(*machine);
    TokenDone(std::move(FToken));
    FToken = TyaTokenExplain();
}

void TyaEvalRecorder::ItemBegin(const QString &name, int depth)
{
    if (depth == 0)
        SettlePending();
    TyaItemExplain item;
    item.ItemName = name;
    item.Depth = depth;
    FOpen.push_back(std::move(item));
}

void TyaEvalRecorder::Line(TyaLineExplain &&line)
{
    if (line.LineKind == TyaLineExplain::SubItem) {
        // The sub-item's ItemEnd came before this line. The list is empty when the named item does
        // not exist or was nested too deep to be evaluated.
        line.Sub = std::move(FPendingSub);
        FPendingSub.clear();
    }
    if (!FOpen.empty())
        FOpen.back().Lines.push_back(std::move(line));
}

void TyaEvalRecorder::ItemEnd(bool found, bool result, int lineCount, const TyaRuleItemInfo *info)
{
    if (FOpen.empty())
        return;
    TyaItemExplain item = std::move(FOpen.back());
    FOpen.pop_back();
    item.Found = found;
    item.Result = result;
    item.LineCount = lineCount;
    if (!FOpen.empty()) {
        // A sub-item: it belongs to the parent's line that is being made.
        FPendingSub.push_back(std::move(item));
        return;
    }
    FPending = true;
    FPendingItem = std::move(item);
    FPendingInfo = info;
}

void TyaEvalRecorder::SettlePending()
{
    if (!FPending)
        return;
    FPending = false;
    if (FPendingInfo) {
        // The machine is read late through the stored pointer, so it has to stay alive until the
        // item is settled.
        FPendingItem.StateAfter = TyaMachineState::Of(*FPendingInfo);
        FPendingItem.StateKnown = true;
    }
    if (FInToken)
        FToken.Items.push_back(std::move(FPendingItem));
    else
        PageItemDone(std::move(FPendingItem));
    FPendingItem = TyaItemExplain();
}
