/*
 * Turns a page's HTML into two ordered lists, its start tags and the engine's text tokens, and
 * works out rule conditions that select picked tokens. Build fills both lists from the same
 * string, and the lookups compare offsets into it. An element's name and ordinal lead through
 * OffsetOfElement to TextTokenOf, and the index of a token found that way can go to Conditions,
 * which tries fixed sets of fields and has CountMatches count the tokens each set fits. Pointers
 * handed out point into the lists and end with the next Build.
 */
#include "Editor/TyaPageMap.h"

#include "core/parse/TyaCustomResultParser.h"
#include "core/parse/TyaRuleExplainer.h"
#include "rule-debug/yProbeParse.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <exception>

namespace {

// Pairs the name a rule line uses with the token member that holds its value, so Conditions and
// CountMatches read the same fields.
struct Field {
    const char *name;
    QString TyaPageToken::*member;
};

// The order matters: kCombinations names these entries by position, so {0, 3} is ElementName with
// PrevText, and Conditions lets entry 1 be empty.
const Field kFields[] = {
    {"ElementName", &TyaPageToken::ElementName},
    {"AttriName", &TyaPageToken::AttriName},
    {"Text", &TyaPageToken::Text},
    {"PrevText", &TyaPageToken::PrevText},
};

// Sets of fields offered, most telling first.
const std::vector<std::vector<int>> kCombinations = {
    {0, 1, 2}, {0, 1, 3}, {0, 3}, {1, 2}, {0, 2}, {0, 1}, {3}, {2}, {0},
};

// Letter case and blanks at the ends do not count: " Home" equals "home".
bool sameText(const QString &a, const QString &b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// Cuts at the first "=", so "Text=a=b" gives "a=b".
QString valueOf(const QString &line)
{
    return line.mid(line.indexOf(QLatin1Char('=')) + 1);
}

// A value that a rule line can hold as it is (no separators of its own).
bool usable(const QString &value)
{
    // Values over 80 characters are refused as well, and so are those with a percent sign at both
    // ends: "%x%" fails, "50%" passes.
    return !value.contains(QLatin1Char(',')) && !value.contains(QLatin1Char('\n')) && value.size() <= 80 &&
           !(value.trimmed().startsWith(QLatin1Char('%')) && value.trimmed().endsWith(QLatin1Char('%')));
}

} // namespace

void TyaPageMap::Build(const QString &html)
{
    FHtml = html;
    FTags.clear();
    FTokens.clear();
    // Start tags, outside comments and the insides of scripts and styles.
    static const QRegularExpression tag(QStringLiteral("<!--.*?-->|<(script|style)\\b.*?</\\1\\s*>|<([A-Za-z][A-Za-z0-9:-]*)"),
                                        QRegularExpression::CaseInsensitiveOption |
                                            QRegularExpression::DotMatchesEverythingOption);
    // Ordinals are counted per lower-case name: <a><b><A> gives 0, 0 and 1. A comment matches with
    // no group set and adds nothing. A script or style is swallowed up to its end tag, so tags
    // written inside it are not counted, but its own start tag is added from group 1.
    QHash<QString, int> ordinals;
    auto add = [&](qsizetype offset, const QString &name) {
        const QString lower = name.toLower();
        FTags.push_back({offset, lower, ordinals[lower]++});
    };
    // Matches come in source order, which leaves FTags sorted by offset, as TagAt needs.
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (!m.captured(1).isEmpty())
            add(m.capturedStart(), m.captured(1));
        else if (!m.captured(2).isEmpty())
            add(m.capturedStart(), m.captured(2));
    }
    // The engine's tokens: every text token of the page, no rule applying.
    try {
        std::unique_ptr<TyaCustomResultParser> parser = yMakeProbeParser(QString(), QString());
        TyaRuleExplainer explainer({.TokenIndex = 0, .Position = -1});
        const TyaPageExplain page = explainer.Explain(*parser, html, QString());
        QString prev;
        qsizetype searchFrom = 0;
        for (const TyaTokenExplain &t : page.Tokens) {
            TyaPageToken token;
            token.Index = t.Index;
            token.Text = t.Text;
            token.ElementName = t.ElementName;
            token.AttriName = t.AttriName;
            token.PrevText = prev;
            // The token's text lies before the reader's position.
            const QString needle = t.Text.trimmed();
            // Searches backwards from just before the reader's position. A hit before searchFrom
            // lies ahead of the token found last, so the search then runs forwards from there; the
            // same happens when nothing was found.
            qsizetype at = needle.isEmpty() ? -1 : html.lastIndexOf(needle, qMax<qsizetype>(t.Position - 1, 0));
            if (at < searchFrom && !needle.isEmpty())
                at = html.indexOf(needle, searchFrom);
            // Blank text, or text that is not in the source as it stands, gets an empty range at
            // the reader's position, capped at the end of the page.
            token.From = at >= 0 ? at : qMin(t.Position, html.size());
            token.To = at >= 0 ? at + needle.size() : token.From;
            if (at >= 0)
                searchFrom = token.From;
            // Set after the token took the old value, so PrevText is the text of the token before
            // it, and empty for the first.
            prev = t.Text;
            FTokens.push_back(token);
        }
    } catch (const std::exception &) {
        // Tokens are kept all or not at all; the tags found above stay usable.
        FTokens.clear();
    }
}

qsizetype TyaPageMap::OffsetOfElement(const QString &name, int ordinal) const
{
    const QString lower = name.toLower();
    for (const TyaPageTag &t : FTags)
        if (t.Ordinal == ordinal && t.Name == lower)
            return t.Offset;
    return -1;
}

const TyaPageTag *TyaPageMap::TagAt(qsizetype offset) const
{
    // upper_bound finds the first tag past offset, and the one before it is the answer. With tags
    // at 0, 10 and 20, offset 10 stops at 20 and gives the tag at 10.
    auto it = std::upper_bound(FTags.begin(), FTags.end(), offset,
                               [](qsizetype o, const TyaPageTag &t) { return o < t.Offset; });
    return it == FTags.begin() ? nullptr : &*(it - 1);
}

const TyaPageToken *TyaPageMap::TextTokenOf(const QString &name, int ordinal) const
{
    const qsizetype offset = OffsetOfElement(name, ordinal);
    if (offset < 0)
        return nullptr;
    // Goes by position alone, not by nesting, so an element without text of its own answers with
    // the next text behind it.
    for (const TyaPageToken &t : FTokens)
        if (t.From > offset && t.AttriName.isEmpty() && !t.Text.trimmed().isEmpty())
            return &t;
    return nullptr;
}

const TyaPageToken *TyaPageMap::TokenByIndex(int index) const
{
    // The index is used as a position, 1 being FTokens[0]. This fits TyaPageToken::Index as long
    // as the engine numbers its tokens from 1 without gaps.
    if (index < 1 || index > int(FTokens.size()))
        return nullptr;
    return &FTokens[size_t(index - 1)];
}

int TyaPageMap::CountMatches(const QStringList &lines) const
{
    int count = 0;
    for (const TyaPageToken &t : FTokens) {
        // Stays true when there are no lines, so an empty list matches every token. A line with a
        // name that is not in kFields matches none.
        bool all = true;
        for (const QString &line : lines) {
            const QString name = line.left(line.indexOf(QLatin1Char('=')));
            const Field *field = nullptr;
            for (const Field &f : kFields)
                if (name == QLatin1String(f.name))
                    field = &f;
            if (!field || !sameText(t.*(field->member), valueOf(line))) {
                all = false;
                break;
            }
        }
        count += all ? 1 : 0;
    }
    return count;
}

std::vector<TyaPickCondition> TyaPageMap::Conditions(const std::vector<int> &tokenIndexes) const
{
    std::vector<const TyaPageToken *> picked;
    // Indexes that name no token are skipped; if none is left, there are no offers.
    for (int index : tokenIndexes)
        if (const TyaPageToken *t = TokenByIndex(index))
            picked.push_back(t);
    std::vector<TyaPickCondition> offers;
    if (picked.empty())
        return offers;
    for (const std::vector<int> &combination : kCombinations) {
        TyaPickCondition offer;
        bool ok = true;
        for (int f : combination) {
            // The first pick sets the value and the others must agree with it, otherwise the whole
            // combination is dropped.
            const QString value = picked.front()->*(kFields[f].member);
            // Only what every picked token shares selects them all.
            for (const TyaPageToken *t : picked)
                ok = ok && sameText(t->*(kFields[f].member), value);
            // An empty text or element says nothing; an empty AttriName
            // does: the text between tags.
            ok = ok && usable(value) && (f == 1 || !value.trimmed().isEmpty());
            offer.Lines << QLatin1String(kFields[f].name) + QLatin1Char('=') + value.trimmed();
        }
        if (!ok)
            continue;
        offer.Matches = CountMatches(offer.Lines);
        if (offer.Matches > 0)
            offers.push_back(offer);
    }
    // The stable sort keeps the order of kCombinations among offers with equal counts, so the more
    // telling set stays ahead.
    std::stable_sort(offers.begin(), offers.end(),
                     [](const TyaPickCondition &a, const TyaPickCondition &b) { return a.Matches < b.Matches; });
    // The same set of tokens by more lines is no better offer.
    std::vector<TyaPickCondition> unique;
    for (const TyaPickCondition &o : offers) {
        bool seen = false;
        for (const TyaPickCondition &u : unique)
            seen = seen || (u.Matches == o.Matches && u.Lines.size() <= o.Lines.size() &&
                            std::all_of(u.Lines.begin(), u.Lines.end(),
                                        [&](const QString &l) { return o.Lines.contains(l); }));
        if (!seen)
            unique.push_back(o);
    }
    return unique;
}
