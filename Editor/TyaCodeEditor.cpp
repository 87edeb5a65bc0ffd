/*
 * Wraps a QScintilla widget whose colours are derived from the Qt palette and whose positions can
 * be translated to offsets in a QString. The constructor creates the lexer first, because
 * ApplyLook() uses it without a check. ApplyLook() then runs again for each new font size and
 * palette change. Scintilla counts UTF-8 bytes while text() counts UTF-16 units, so callers
 * holding string offsets go through PositionOfOffset() and OffsetOfPosition(). Drags with local
 * files are taken from the base class and end in FilesDropped; other drags keep its behaviour.
 */
#include "Editor/TyaCodeEditor.h"

#include "Editor/yLocalFiles.h"


#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QMenu>
#include <QMimeData>

namespace {

QFont editorFont(int points)
{
    // "Courier New" where it is installed, else the system's fixed font.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The families are tried in order, so the system font serves only where the first is not
    // found.
    font.setFamilies({QStringLiteral("Courier New"), font.family()});
    font.setStyleHint(QFont::Monospace);
    font.setPointSize(points);
    return font;
}

bool isDark(const QPalette &palette)
{
    // Lightness runs from 0 to 255, so a base colour in the lower half counts as dark.
    return palette.color(QPalette::Base).lightness() < 128;
}

// Style colours made for a white paper, kept readable on a dark one.
QColor onPaper(const QColor &colour, bool dark)
{
    if (!dark)
        return colour;
    QColor c = colour.toHsl();
    // Mirrors the lightness and keeps the hue. Black goes from 0 to 255, while a light colour of
    // 200 would become 55 and is raised to 150, so it still shows on the dark paper.
    const int lightness = 255 - c.lightness();
    return QColor::fromHsl(c.hslHue(), c.hslSaturation(), qMax(lightness, 150));
}

} // namespace

TyaCodeEditor::TyaCodeEditor(Language language, QWidget *parent) : QsciScintilla(parent)
{
    setUtf8(true);
    if (language == Language::Html)
        FLexer = new QsciLexerHTML(this);
    else
        FLexer = new QsciLexerProperties(this);
    setLexer(FLexer);
    setMarginType(0, NumberMargin);
    setMarginLineNumbers(0, true);
    setMarginWidth(1, 0);
    setCaretLineVisible(true);
    setWrapMode(WrapNone);
    setAcceptDrops(true);
    // The horizontal scroll bar only when a line is wider than the view.
    SendScintilla(SCI_SETSCROLLWIDTH, 1UL);
    // The width starts at one pixel and grows as wider lines are shown.
    SendScintilla(SCI_SETSCROLLWIDTHTRACKING, 1UL);
    connect(this, &QsciScintilla::linesChanged, this, &TyaCodeEditor::UpdateMarginWidth);
    ApplyLook();
}

QColor TyaCodeEditor::ActiveLineColour()
{
    // 16640204 = 0xFDE6CC, stored blue-green-red.
    constexpr int value = 16640204;
    // The low byte is red: 16640204 gives red 204, green 232 and blue 253.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

void TyaCodeEditor::SetFontSize(int points)
{
    FFontSize = points;
    ApplyLook();
}

void TyaCodeEditor::ApplyLook()
{
    if (FApplying)
        return;
    // A palette change raised while the colours are being set would come back through
    // changeEvent(); the flag ends that nested call at once.
    FApplying = true;
    const QPalette pal = palette();
    const bool dark = isDark(pal);
    const QFont font = editorFont(FFontSize);
    FLexer->setDefaultFont(font);
    FLexer->setFont(font, -1);
    FLexer->setDefaultPaper(pal.color(QPalette::Base));
    FLexer->setPaper(pal.color(QPalette::Base), -1);
    FLexer->setDefaultColor(pal.color(QPalette::Text));
    for (int style = 0; style < 128; ++style) {
        // A style without a description is a number this lexer does not use.
        if (FLexer->description(style).isEmpty())
            continue;
        // Taken from the default and not from the current colour, as a second run on a dark
        // palette would otherwise mirror a colour that was mirrored before.
        const QColor base = FLexer->defaultColor(style);
        FLexer->setColor(style == 0 ? pal.color(QPalette::Text) : onPaper(base, dark), style);
    }
    // The lexer's settings take effect when it is set again.
    setLexer(FLexer);
    setMarginsFont(font);
    setMarginsBackgroundColor(pal.color(QPalette::Window));
    setMarginsForegroundColor(pal.color(QPalette::PlaceholderText));
    setCaretForegroundColor(pal.color(QPalette::Text));
    setCaretLineBackgroundColor(dark ? pal.color(QPalette::Highlight).darker(200) : ActiveLineColour());
    setSelectionBackgroundColor(pal.color(QPalette::Highlight));
    setSelectionForegroundColor(pal.color(QPalette::HighlightedText));
    // The width is measured in the margin font, so it has to follow a new size.
    UpdateMarginWidth();
    FApplying = false;
}

void TyaCodeEditor::UpdateMarginWidth()
{
    // The string is a sample to measure: 50 lines give "01000" and 12345 lines give "012345". The
    // minimum of 1000 keeps the margin from moving while a short text grows.
    setMarginWidth(0, QStringLiteral("0%1").arg(qMax(lines(), 1000)));
}

int TyaCodeEditor::PositionOfOffset(qsizetype offset) const
{
    const QString all = text();
    offset = qBound<qsizetype>(0, offset, all.size());
    // Never between the halves of a surrogate pair.
    if (offset > 0 && offset < all.size() && all.at(offset).isLowSurrogate())
        --offset;
    // Counts the UTF-8 bytes before the offset. In "éa", offset 1 gives position 2, as the first
    // letter takes two bytes.
    return int(QStringView(all).left(offset).toUtf8().size());
}

qsizetype TyaCodeEditor::OffsetOfPosition(int position) const
{
    const QByteArray bytes = text().toUtf8();
    return QString::fromUtf8(bytes.left(qBound(0, position, int(bytes.size())))).size();
}

int TyaCodeEditor::SelectionStart() const
{
    return int(SendScintilla(SCI_GETSELECTIONSTART));
}

int TyaCodeEditor::SelectionEnd() const
{
    return int(SendScintilla(SCI_GETSELECTIONEND));
}

void TyaCodeEditor::SelectRange(int from, int to)
{
    // The first value is the anchor and the second the caret, so the caret ends up at "to".
    SendScintilla(SCI_SETSEL, static_cast<unsigned long>(from), static_cast<long>(to));
}

void TyaCodeEditor::GotoOffset(qsizetype offset)
{
    const int position = PositionOfOffset(offset);
    // Moving the caret this way also drops the selection.
    SendScintilla(SCI_GOTOPOS, static_cast<unsigned long>(position));
    SendScintilla(SCI_SCROLLCARET);
}

qsizetype TyaCodeEditor::CaretOffset() const
{
    return OffsetOfPosition(int(SendScintilla(SCI_GETCURRENTPOS)));
}

void TyaCodeEditor::contextMenuEvent(QContextMenuEvent *event)
{
    if (actions().isEmpty()) {
        QsciScintilla::contextMenuEvent(event);
        return;
    }
    QMenu::exec(actions(), event->globalPos(), nullptr, this);
}

void TyaCodeEditor::dragEnterEvent(QDragEnterEvent *event)
{
    if (!yLocalFilesOf(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
        return;
    }
    QsciScintilla::dragEnterEvent(event);
}

void TyaCodeEditor::dragMoveEvent(QDragMoveEvent *event)
{
    // Qt asks again on each move, so the test from dragEnterEvent() is repeated; otherwise the
    // base class would decide about the files.
    if (!yLocalFilesOf(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
        return;
    }
    QsciScintilla::dragMoveEvent(event);
}

void TyaCodeEditor::dropEvent(QDropEvent *event)
{
    const QStringList files = yLocalFilesOf(event->mimeData());
    if (!files.isEmpty()) {
        event->acceptProposedAction();
        Q_EMIT FilesDropped(files);
        return;
    }
    QsciScintilla::dropEvent(event);
    setFocus();
}

void TyaCodeEditor::focusInEvent(QFocusEvent *event)
{
    QsciScintilla::focusInEvent(event);
    Q_EMIT FocusGained();
}

void TyaCodeEditor::changeEvent(QEvent *event)
{
    QsciScintilla::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        ApplyLook();
}
