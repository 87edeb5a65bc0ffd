/*
 * Finds names in a rule text that have a near known name and draws them in the editor. Find works
 * on plain text and answers marks with UTF-16 columns. Apply runs it on the whole text, wipes the
 * earlier annotations and underlines, and draws each mark after turning its columns into bytes.
 */
#include "Editor/TyaNameMarks.h"

#include "Editor/TyaCodeEditor.h"
#include "Editor/yEditorLang.h"
#include "core/pagekinds/yRuleCheck.h"

#include <QRegularExpression>

namespace {

// Apply clears this indicator over the whole text, so anything else drawn with the same number in
// that editor would vanish.
constexpr int kIndicator = 9;

} // namespace

QString TyaNameMarks::Mark::Text() const
{
    QString text = yLang("rsUnknownNameFmt", "%s is not known \u2014 did you mean %s?");
    // Name fills the first "%s" and Nearest the next. A translation that lacks one is shown
    // without that value.
    for (const QString &value : {Name, Nearest})
        if (const qsizetype at = text.indexOf(QLatin1String("%s")); at >= 0)
            text.replace(at, 2, value);
    return text;
}

std::vector<TyaNameMarks::Mark> TyaNameMarks::Find(const QString &ruleText)
{
    std::vector<Mark> marks;
    // "\r\n" is tried first, so a Windows line break counts once and i stays the editor's line
    // number.
    const QStringList lines = ruleText.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        qsizetype start = 0;
        while (start < line.size() && line.at(start).unicode() <= 32)
            ++start;
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#')))
            continue;
        Mark mark;
        mark.Line = i;
        if (trimmed.startsWith(QLatin1Char('['))) {
            const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
            // Covers a missing "]" (-1) and the empty "[]" (1).
            if (close < 2)
                continue;
            // The header is itself one occurrence, so a count above 1 below means the name turns
            // up elsewhere in the text.
            mark.Name = trimmed.mid(1, close - 1).trimmed();
            // A section some value names is one of the rule's own.
            if (ruleText.count(mark.Name, Qt::CaseInsensitive) > 1)
                continue;
            mark.Nearest = yNearestRuleSection(mark.Name);
            // One past the bracket: "  [TextStrat]" has start 2 and column 3.
            mark.Column = int(start + 1);
        } else {
            const qsizetype equals = trimmed.indexOf(QLatin1Char('='));
            if (equals <= 0)
                continue;
            mark.Name = trimmed.left(equals).trimmed();
            mark.Nearest = yNearestRuleKey(mark.Name);
            mark.Column = int(start);
        }
        if (mark.Nearest.isEmpty())
            continue;
        mark.Length = int(mark.Name.size());
        marks.push_back(mark);
    }
    return marks;
}

int TyaNameMarks::Apply(TyaCodeEditor &editor)
{
    const std::vector<Mark> marks = Find(editor.text());
    editor.clearAnnotations();
    const int last = editor.lines() - 1;
    editor.clearIndicatorRange(0, 0, qMax(last, 0), editor.lineLength(qMax(last, 0)), kIndicator);
    editor.indicatorDefine(QsciScintilla::SquiggleIndicator, kIndicator);
    editor.setIndicatorForegroundColor(QColor(0xd0, 0x30, 0x30), kIndicator);
    editor.setAnnotationDisplay(QsciScintilla::AnnotationBoxed);
    for (const Mark &mark : marks) {
        const QString line = editor.text(mark.Line);
        // Columns in bytes of the line's UTF-8 text, as the control counts them.
        const int column = int(line.left(mark.Column).toUtf8().size());
        // The length is in bytes as well: a name with one "é" is one longer here than in UTF-16.
        const int length = int(mark.Name.toUtf8().size());
        editor.fillIndicatorRange(mark.Line, column, mark.Line, column + length, kIndicator);
        editor.annotate(mark.Line, mark.Text(), 0);
    }
    return int(marks.size());
}
