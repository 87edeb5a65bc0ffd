#pragma once
// Receives the engine's evaluation of rule items while it is attached to a
// parser (TyaCustomHtmlParser::SetEvalRecorder): the parser reports the text
// tokens, the rule master every rule item and condition line it evaluates.
// Nothing is built when no recorder is attached.
//
// Subclasses keep what they need: TyaRuleExplainer the tokens of a page,
// TyaRuleTrace the evaluations that came closest to firing. A recorder
// belongs to the thread of its parser.

#include "core/parse/TyaRuleExplain.h"

#include <QStringView>

#include <vector>

class TyaCustomHtmlParser;
class TyaRuleItemInfo;

class TyaEvalRecorder
{
public:
    TyaEvalRecorder() = default;
    virtual ~TyaEvalRecorder() = default;
    TyaEvalRecorder(const TyaEvalRecorder &) = delete;
    TyaEvalRecorder &operator=(const TyaEvalRecorder &) = delete;

    // -- called by the parser
    void TokenBegin(const TyaCustomHtmlParser &parser, QStringView text, const TyaRuleItemInfo *machine);
    void TokenEnd(const TyaCustomHtmlParser &parser, const TyaRuleItemInfo *machine);
    void PageBegin();
    void PageEnd();

    // -- called by the rule master
    void ItemBegin(const QString &name, int depth);
    void Line(TyaLineExplain &&line);
    // info: the machine the item was asked for (it may change the machine
    // after this call: the state is taken at the next item or token end).
    void ItemEnd(bool found, bool result, int lineCount, const TyaRuleItemInfo *info);

    int TokenCount() const { return FTokenCount; }

protected:
    // A token with every depth-0 evaluation made during it.
    virtual void TokenDone(TyaTokenExplain &&token) = 0;
    // A depth-0 evaluation outside a token (options before the page, checks
    // after it).
    virtual void PageItemDone(TyaItemExplain &&item) = 0;
    virtual void PageStarted() {}
    virtual void PageDone() {}

private:
    void SettlePending();

    std::vector<TyaItemExplain> FOpen; // items being evaluated, innermost last
    std::vector<TyaItemExplain> FPendingSub; // a finished sub-item, for its line
    TyaTokenExplain FToken;
    bool FInToken = false;
    int FTokenCount = 0;
    // The last finished depth-0 item waits for the state its caller sets.
    bool FPending = false;
    TyaItemExplain FPendingItem;
    const TyaRuleItemInfo *FPendingInfo = nullptr;
};
