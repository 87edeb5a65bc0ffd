/*
 * Keeps one entry per rule item name: how many found evaluations it had, how many were true, and
 * the best of the false ones. PageStarted empties the entries, TokenDone and PageItemDone feed
 * them through Add, and Lines and ClosestToken read them afterwards. Entries stay in the order in
 * which their names were first seen.
 */
#include "core/parse/TyaRuleTrace.h"

namespace {

QString tokenText(const QString &text)
{
    QString t = text.simplified();
    // A text of 40 stays whole; one of 41 becomes its first 40 characters plus the ellipsis.
    if (t.size() > 40)
        t = t.left(40) + QStringLiteral("\u2026");
    return t;
}

} // namespace

void TyaRuleTrace::PageStarted()
{
    FEntries.clear();
}

void TyaRuleTrace::TokenDone(TyaTokenExplain &&token)
{
    for (TyaItemExplain &item : token.Items)
        Add(std::move(item), &token);
}

void TyaRuleTrace::PageItemDone(TyaItemExplain &&item)
{
    // Options read before the first token say nothing about matching.
    if (TokenCount() == 0)
        return;
    Add(std::move(item), nullptr);
}

void TyaRuleTrace::Add(TyaItemExplain &&item, const TyaTokenExplain *token)
{
    if (!item.Found)
        return;
    Entry *entry = nullptr;
    for (Entry &e : FEntries)
        if (e.name == item.ItemName) {
            entry = &e;
            break;
        }
    if (!entry) {
        Entry fresh;
        fresh.name = item.ItemName;
        FEntries.push_back(std::move(fresh));
        entry = &FEntries.back();
    }
    ++entry->evaluations;
    if (item.Result) {
        ++entry->fired;
        return;
    }
    // Only a strictly higher count replaces the kept evaluation, so among equals the earliest
    // stays. hasClosest lets the first failure in even when it held no line.
    if (entry->hasClosest && item.HeldCount() <= entry->closest.HeldCount())
        return;
    entry->hasClosest = true;
    // Text and element name go in through one arg call, so a "%3" inside the page text is not
    // taken as a place marker.
    entry->where = token ? QStringLiteral("token %1 \"%2\" <%3>")
                               .arg(token->Index)
                               .arg(tokenText(token->Text), token->ElementName)
                         : QStringLiteral("a result after the page");
    entry->token = token ? token->Index : 0;
    entry->closest = std::move(item);
}

int TyaRuleTrace::ClosestToken() const
{
    // An item whose closest evaluation came after the page has token 0 and is passed over for the
    // next one.
    for (const Entry &e : FEntries)
        if (e.fired == 0 && e.hasClosest && e.token > 0)
            return e.token;
    return 0;
}

QStringList TyaRuleTrace::Lines() const
{
    QStringList lines;
    for (const Entry &e : FEntries) {
        if (e.fired > 0) {
            lines << QStringLiteral("%1: fired %2 of %3 evaluations").arg(e.name).arg(e.fired).arg(e.evaluations);
            continue;
        }
        QString line = QStringLiteral("%1: never fired in %2 evaluations").arg(e.name).arg(e.evaluations);
        if (e.hasClosest)
            line += QStringLiteral("; closest at ") + e.where + QStringLiteral(": ") +
                    e.closest.Text().mid(e.name.size() + 2);
        lines << line;
    }
    return lines;
}
