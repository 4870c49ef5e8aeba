#pragma once

#include "document/TypingSteps.h"
#include "platform/Document.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QImage>
#include <QString>

#include <any>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

class QPainter;

// The multi-line text area as a view over a Document's rows: it paints only the rows and
// columns in sight, decoding only those rows from Shift-JIS, and the user's edits change the
// Document's rows in place. The Document stays the one truth; nothing here holds a second
// copy of its text.
//
// Columns are half widths: a character of one byte takes one column and a character of two
// bytes two, so a byte position in a row is also its column, and the widest row in pixels is
// its byte length times the half width, known without laying any row out. Characters are
// drawn on that grid, so full-width characters line up in every row.
class TextView : public QAbstractScrollArea {
    Q_OBJECT
public:
    // A position in the text: a row and a byte offset in it, always at a character's start.
    using Position = TextPosition;

    TextView(QWidget* parent, Document& document);

    // Runs after the user's edit, an undo or a redo of it changed the document's rows.
    std::function<void()> OnRowsChanged;
    // The document was changed or replaced from outside: what was decoded and measured is
    // dropped when the view is next used; the caret goes to the start and the typing steps
    // are forgotten (they described a text that is gone).
    void DocumentReplaced();
    // Measures the document again now and repaints (otherwise done when next painted).
    void Refresh();

    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }

    // The typing steps: each a run of typed characters, a paste, a cut, a line split or a
    // deletion, kept as the rows it replaced (not as a copy of the text).
    bool CanUndo() const { return m_steps.CanUndo(); }
    void Undo();
    // Puts back the step undone last (Ctrl+Y, Ctrl+Shift+Z), until the next edit.
    bool CanRedo() const { return m_steps.CanRedo(); }
    void Redo();
    // The undone steps, taken out when the window's undo replaces the document, to be put
    // back when the same document is shown again, so the typing can be redone from there.
    std::any TakeUndone();
    void RestoreUndone(std::any undone);
    // Steps not yet reported: the document from before them (a copy of the document with
    // those steps taken back), and marking them reported; the next typing opens a new step.
    bool HasUnreportedSteps() const { return m_steps.HasUnreported(); }
    Document DocumentBeforeUnreportedSteps() const;
    void MarkStepsReported();

    // The text as this view decodes it, rows separated by "\n".
    QString ShownText() const;
    Position Caret() const { return m_caret; }
    Position Anchor() const { return m_anchor; }
    // The caret's rectangle in the viewport's coordinates.
    QRect CaretRect() const;
    // Half a full width in pixels, and the height of a row.
    qreal HalfWidth() const { return m_half; }
    int RowHeight() const { return m_rowHeight; }
    int FirstVisibleRow() const;
    // Whether the whole document would be seen without scrolling in this font: every row, and
    // the widest with the caret after its last character, inside the viewport as it is now.
    bool WholeTextFits(const QFont& font) const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void changeEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // A row as shown: its characters and the byte where each starts.
    struct ShownRow {
        QString text;
        std::vector<int> starts;
        bool hasControls = false;
        std::size_t bytes = 0;  // the row's length in the document
    };
    using StepKind = TypingSteps::Kind;
    // After an undo or a redo: the caret and anchor where the step puts them, in sight.
    void ShowRevertedStep(const TypingSteps::Caret& caret);
    void Sync() const;
    std::size_t WidestBytes() const;
    // The grid of a font: half a full width, a row's height and ascent (pixels), and whether
    // characters fall on the grid when drawn as a run.
    struct Grid {
        qreal half = 8;
        int rowHeight = 16;
        int ascent = 13;
        bool exact = true;
    };
    static Grid GridOf(const QFont& font);
    void Measure();
    void UpdateScrollBars();
    const ShownRow& Decoded(int row) const;
    // Rows [first, first + oldCount) became newCount rows: their decoded text, and that of
    // every row after them when the count changed, is gone.
    void ForgetDecoded(int first, int oldCount, int newCount);
    // Replaces rows in the document, keeping the widest row's length and the decoded rows.
    void ApplyRows(int first, int count, std::vector<std::string> rows);
    // At a font too small to draw a character legibly, the characters in sight are painted
    // as their average ink instead (as the art looks from afar): one pixel a column and row,
    // scaled onto the rows.
    bool DrawsInk() const;
    void PaintInk(QPainter& painter, int firstRow, int rows, int firstColumn, int endColumn);
    // A character's average ink, 0..255, measured once in a cell of kInkMeasureCell pixels.
    std::uint8_t InkOf(char16_t unit) const;
    // A row's ink, one byte a column, read from its start to at least endColumn (or its end)
    // and kept while it is in sight: a row is read from its start to find a column, so a row
    // scrolled to its end would otherwise be read whole at every paint.
    const std::vector<std::uint8_t>& InkRow(int row, int endColumn) const;
    // The document changed or the inks were measured again: the pictures made from them go.
    void ForgetInkPictures() const;
    // The start of the word after (or before) the byte, for Ctrl+arrows and double clicks.
    int WordEdge(int row, int byte, bool forward) const;
    Position Clamp(Position p) const;
    // The start of the character that holds byte `byte` of the row.
    int CharStartAt(int row, int byte) const;
    int NextCharStart(int row, int byte) const;
    int PreviousCharStart(int row, int byte) const;
    Position PositionAt(QPoint viewportPoint) const;
    qreal XOf(Position p) const;
    int VisibleRows() const;
    void MoveCaret(Position to, bool select, bool keepColumn = false);
    void EnsureCaretVisible();
    bool HasSelection() const { return m_anchor != m_caret; }
    Position SelectionStart() const { return std::min(m_anchor, m_caret); }
    Position SelectionEnd() const { return std::max(m_anchor, m_caret); }
    QString TextBetween(Position from, Position to) const;
    // Replaces the text between two positions by Shift-JIS text (CR, LF and CR LF end its
    // rows) as one edit of a step of this kind; the caret goes after the new text.
    void ReplaceText(Position from, Position to, const std::string& sjis, StepKind kind);
    void InsertTyped(const QString& text, StepKind kind);
    void DeleteBackward();
    void DeleteForward();
    void Copy() const;
    void Cut();
    void Paste();
    void SelectAll();
    void RestartBlink();
    bool HandleStandardKey(QKeyEvent* event);
    bool HandleMoveKey(QKeyEvent* event);
    bool HandleEditKey(QKeyEvent* event);

    Document& m_document;
    bool m_readOnly = false;

    // Derived from the document, made again when it has been changed from outside.
    mutable bool m_stale = true;
    mutable std::unordered_map<int, ShownRow> m_decoded;
    mutable std::size_t m_decodedBytes = 0;
    // The inks by UTF-16 unit, -1 where not yet measured: one look-up a cell at every paint.
    mutable std::vector<std::int16_t> m_ink;
    // By a character's first two bytes (lead byte x 256 + the next): its length in bytes x 256
    // + its ink, kUnknownPair where not yet read; the ink rows are read from it.
    static constexpr std::uint16_t kUnknownPair = 0xFFFF;
    mutable std::vector<std::uint16_t> m_inkOfPair;
    QString m_inkFamily;  // the font family the inks were measured in
    bool m_inkBold = false;  // and its weight
    mutable std::unordered_map<int, std::vector<std::uint8_t>> m_inkRows;
    mutable std::size_t m_inkRowBytes = 0;
    // The last ink picture painted (one pixel a column and row, before scaling) and what it
    // shows, so that a repaint without scrolling (the caret's blink, a move in sight, an
    // expose) draws it again without reading the rows.
    struct InkPicture {
        int firstRow = -1;
        int rows = 0;
        int firstColumn = 0;
        int endColumn = 0;
        QRgb color = 0;
        QImage image;
    };
    mutable InkPicture m_inkPicture;
    mutable std::size_t m_widestBytes = 0;
    mutable bool m_widestKnown = false;

    qreal m_half = 8;
    int m_rowHeight = 16;
    int m_ascent = 13;
    // Characters fall on the column grid when drawn as a run (a monospaced font whose full
    // width is exactly two half widths); otherwise each is drawn at its column.
    bool m_gridExact = true;

    mutable Position m_caret;
    mutable Position m_anchor;
    int m_goalColumn = -1;  // the column Up and Down keep, -1 when the caret's own
    bool m_caretShown = true;
    QBasicTimer m_blink;
    bool m_dragging = false;
    QString m_preedit;

    TypingSteps m_steps;
};
