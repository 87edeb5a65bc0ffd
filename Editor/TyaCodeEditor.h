#pragma once
// The text editor every area of the window uses: a fixed-width font, line
// numbers, the active line in colour, INI or HTML colouring that follows the
// palette (dark themes too), a context menu made of the actions added to
// it, and files dropped from the desktop handed to the window.

#include "Editor/yQsci.h"

#include <QStringList>

class QsciLexer;

class TyaCodeEditor : public QsciScintilla
{
    Q_OBJECT
public:
    enum class Language { Ini, Html };

    explicit TyaCodeEditor(Language language, QWidget *parent = nullptr);

    void SetFontSize(int points);
    int FontSize() const { return FFontSize; }

    // UTF-16 offsets into text() and the editor's own (byte) positions.
    int PositionOfOffset(qsizetype offset) const;
    qsizetype OffsetOfPosition(int position) const;
    // The selection as editor positions.
    int SelectionStart() const;
    int SelectionEnd() const;
    void SelectRange(int from, int to);
    // Moves the caret to the character at offset of text() and shows it.
    void GotoOffset(qsizetype offset);
    // The caret as an offset into text().
    qsizetype CaretOffset() const;

    // The colour of the active line as the design names it (a light blue).
    static QColor ActiveLineColour();

Q_SIGNALS:
    void FilesDropped(const QStringList &paths);
    void FocusGained();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void ApplyLook();
    void UpdateMarginWidth();

    QsciLexer *FLexer = nullptr; // owned by this widget
    int FFontSize = 11;
    bool FApplying = false;
};
