/*
 * Searches and replaces through Scintilla's target: FindNext sets flags and a byte range, searches
 * it and selects the match. Replace builds on this, since the selection FindNext leaves is what
 * its next pass tests and overwrites. Each search starts at an edge of the current selection, so
 * the selection is what carries the position from step to step.
 */
#include "Editor/TyaSearch.h"

#include "Editor/TyaCodeEditor.h"

namespace {

bool selectionIsText(TyaCodeEditor &editor, const TyaSearchOptions &options)
{
    const QString selected = editor.selectedText();
    return !selected.isEmpty()
           && selected.compare(options.Text, options.MatchCase ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0;
}

} // namespace

bool TyaSearch::FindNext(TyaCodeEditor &editor, const TyaSearchOptions &options)
{
    if (options.Text.isEmpty())
        return false;
    int flags = 0;
    if (options.MatchCase)
        flags |= QsciScintillaBase::SCFIND_MATCHCASE;
    if (options.WholeWord)
        flags |= QsciScintillaBase::SCFIND_WHOLEWORD;
    const int length = int(editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
    // A target that runs backwards makes the search go up.
    const int from = options.Up ? editor.SelectionStart() : editor.SelectionEnd();
    // With 10 to 14 selected in a text of 50 bytes, down searches 14 to 50 and up searches 10 to
    // 0.
    const int to = options.Up ? 0 : length;
    editor.SendScintilla(QsciScintillaBase::SCI_SETSEARCHFLAGS, static_cast<unsigned long>(flags));
    editor.SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE, static_cast<unsigned long>(from),
                         static_cast<long>(to));
    // The length goes over in bytes, so the text is converted to UTF-8 before it is measured.
    const QByteArray needle = options.Text.toUtf8();
    const long found = editor.SendScintilla(QsciScintillaBase::SCI_SEARCHINTARGET,
                                            static_cast<uintptr_t>(needle.size()), needle.constData());
    if (found < 0)
        return false;
    const int end = int(editor.SendScintilla(QsciScintillaBase::SCI_GETTARGETEND));
    editor.SelectRange(int(found), end);
    editor.SendScintilla(QsciScintillaBase::SCI_SCROLLCARET);
    return true;
}

int TyaSearch::Replace(TyaCodeEditor &editor, const TyaSearchOptions &options, bool all)
{
    if (options.Text.isEmpty() || editor.isReadOnly())
        return 0;
    const int start = editor.SelectionStart();
    int count = 0;
    // One undo step takes back the whole run, however many places were replaced.
    editor.beginUndoAction();
    for (;;) {
        if (selectionIsText(editor, options)) {
            const int at = editor.SelectionStart();
            const QByteArray replacement = options.Replacement.toUtf8();
            editor.SendScintilla(QsciScintillaBase::SCI_REPLACESEL, replacement.constData());
            // The next search starts beside the new text, never inside it.
            editor.SelectRange(at, at + int(replacement.size()));
            ++count;
        }
        // A single replace also moves on to the next match, so repeated calls walk through the
        // text.
        const bool moved = FindNext(editor, options);
        if (!all || !moved)
            break;
    }
    editor.endUndoAction();
    if (all && count > 0)
        editor.SelectRange(start, start);
    return count;
}
