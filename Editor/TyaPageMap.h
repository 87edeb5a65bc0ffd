#pragma once
// What pointing at a page needs: the start tags of the page's source in
// order (the n-th <a> of the source is the n-th <a> a browser builds, for
// the elements a page writes itself) and the text tokens the engine reads,
// with what a condition line can ask of each (ElementName, AttriName, Text,
// PrevText). From one or two picked tokens it offers the conditions that
// hold at all of them, each with the number of tokens of the page it holds
// at.

#include <QString>
#include <QStringList>

#include <vector>

struct TyaPageTag {
    qsizetype Offset = 0; // of the "<"
    QString Name;         // lower case
    int Ordinal = 0;      // among the tags of that name, from 0
};

struct TyaPageToken {
    int Index = 0;        // 1-based, as the engine counts them
    qsizetype From = 0;   // the token's text in the page, [From, To)
    qsizetype To = 0;
    QString Text;
    QString ElementName;
    QString AttriName;
    QString PrevText;
};

struct TyaPickCondition {
    QStringList Lines;    // "ElementName=a", "AttriName=", ...
    int Matches = 0;      // tokens of the page where every line holds
    QString Text() const { return Lines.join(QStringLiteral(", ")); }
};

class TyaPageMap
{
public:
    // Reads the page with the engine's tokenizer (no rule applies).
    void Build(const QString &html);
    const QString &Html() const { return FHtml; }
    const std::vector<TyaPageTag> &Tags() const { return FTags; }
    const std::vector<TyaPageToken> &Tokens() const { return FTokens; }

    // The source offset of the ordinal-th start tag of that name; -1 none.
    qsizetype OffsetOfElement(const QString &name, int ordinal) const;
    // The last start tag at or before offset; null when none.
    const TyaPageTag *TagAt(qsizetype offset) const;
    // The text token an element shows: the first non-blank text between
    // tags after its start tag (its attributes' values come before it).
    const TyaPageToken *TextTokenOf(const QString &name, int ordinal) const;
    const TyaPageToken *TokenByIndex(int index) const;

    // Conditions that hold at every picked token, fewest matches first; for
    // one token those that select it alone come first.
    std::vector<TyaPickCondition> Conditions(const std::vector<int> &tokenIndexes) const;
    // Tokens where every line holds (lines as Conditions makes them).
    int CountMatches(const QStringList &lines) const;

private:
    QString FHtml;
    std::vector<TyaPageTag> FTags;
    std::vector<TyaPageToken> FTokens;
};
