#pragma once
// Find and replace in one editor, from the caret: down from the end of the
// selection, up from its start, without wrapping.

#include <QString>

class TyaCodeEditor;

struct TyaSearchOptions {
    QString Text;
    QString Replacement;
    bool MatchCase = false;
    bool WholeWord = false;
    bool Up = false;
};

class TyaSearch
{
public:
    // Selects the next occurrence; false (selection unchanged) when there is none.
    static bool FindNext(TyaCodeEditor &editor, const TyaSearchOptions &options);

    // Replaces the selection when it is the search text (ignoring case
    // unless MatchCase), then finds the next occurrence; with all, goes on
    // while occurrences are found and afterwards puts the caret back where
    // the selection began (when something was replaced). Answers the count.
    static int Replace(TyaCodeEditor &editor, const TyaSearchOptions &options, bool all);
};
