#pragma once
// The trace of a step's pages: for every rule item the item machine
// evaluated on a page, how often it fired and, when it never did, the
// evaluation that came closest (the most condition lines held) with the
// line that failed:
//   ItemStart: never fired in 340 evaluations; closest at token 57 "Contents" <h1>:
//     ElementName=h1 ✓, PrevText=Contents ✗ (was: Index)
// Uses the engine's own evaluation through TyaEvalRecorder.

#include "core/parse/TyaEvalRecorder.h"

#include <QString>
#include <QStringList>

#include <vector>

class TyaRuleTrace : public TyaEvalRecorder
{
public:
    // The lines of the page parsed last (one per rule item).
    QStringList Lines() const;
    // The text token (1-based) of the closest evaluation of the first rule
    // item that never fired on that page; 0 when every item fired.
    int ClosestToken() const;

protected:
    void TokenDone(TyaTokenExplain &&token) override;
    void PageItemDone(TyaItemExplain &&item) override;
    void PageStarted() override;

private:
    struct Entry {
        QString name;
        int evaluations = 0;
        int fired = 0;
        bool hasClosest = false;
        TyaItemExplain closest;
        QString where; // the token of the closest evaluation
        int token = 0;
    };
    void Add(TyaItemExplain &&item, const TyaTokenExplain *token);

    std::vector<Entry> FEntries;
};
