/*
 * Draws and edits the rows of a Shift-JIS document on a grid where one byte is one column, so a
 * byte offset times m_half gives the x position. Keys, mouse and input method end in MoveCaret or
 * ReplaceText; edits go on through ApplyRows, which changes the document, and are recorded in
 * m_steps for undo. Decoded rows, ink rows and the widest row are caches that Sync drops once
 * DocumentReplaced has marked them stale, so the paint, key and input method handlers call Sync
 * first. With a very small font, shades of ink are painted instead of glyphs.
 */
#include "app/TextView.h"

#include "document/ArtRender.h"
#include "document/PainterArtCanvas.h"
#include "platform/QtText.h"
#include "platform/ShiftJis.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QFontInfo>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Decoded rows are kept for this many bytes of the document at most (a decoded row takes about
// three times its bytes): many screens of a huge art, without growing to a copy of it when
// scrolled through.
// From this pixel size up Qt draws glyphs as outlines and leaves out its synthetic bold.
constexpr int kLargestCachedBoldPixels = 64;
// Counted in the document's own bytes by Decoded, which empties the whole cache when one more row
// would pass this limit.
constexpr std::size_t kDecodedBytesKept = std::size_t {8} << 20;

// Ink rows are kept for this many columns at most (a byte each): a whole screen of the
// widest art at 1 point read to its end, without growing to a copy of the art.
constexpr std::size_t kInkBytesKept = std::size_t {16} << 20;

// Appends one UTF-16 unit for each character read and steps on by that character's byte count, so
// reserving one unit per byte is enough.
QString Decode(std::string_view sjis)
{
    QString text;
    text.reserve(static_cast<qsizetype>(sjis.size()));
    for (std::size_t at = 0; at < sjis.size();) {
        const SjisChar c = ReadSjisChar(sjis, at);
        text.append(QChar(c.unit));
        at += static_cast<std::size_t>(c.bytes);
    }
    return text;
}

// The rows of Shift-JIS text whose line ends may be CR LF, lone CR or lone LF.
std::vector<std::string> SplitRows(const std::string& sjis)
{
    // The splitting is left to Document, so inserted text follows the document's own row rules.
    // ReplaceText uses the front and the back of the result and so relies on at least one row,
    // even for an empty string.
    Document text;
    text.SetText(sjis);
    std::vector<std::string> rows;
    rows.reserve(static_cast<std::size_t>(text.RowCount()));
    for (int i = 0; i < text.RowCount(); ++i) {
        rows.emplace_back(text.Row(i));
    }
    return rows;
}

// Words for Ctrl+arrows and double clicks: runs of letters and digits, runs of spaces, runs
// of other characters.
int CharClass(QChar c)
{
    if (c.isSpace()) {
        return 0;
    }
    // Qt counts kana and kanji as letters too; the limit at U+3000 puts them in class 2 with the
    // punctuation, so "abc漢字" is two words.
    return c.isLetterOrNumber() && c.unicode() < 0x3000 ? 1 : 2;
}

}  // namespace

// The view edits the caller's document itself, not a copy. Measure has to run before the first
// paint or scroll, because positions are divided by the m_rowHeight and m_half it sets.
TextView::TextView(QWidget* parent, Document& document) : QAbstractScrollArea(parent), m_document(document)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, true);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    // paintEvent fills the background itself, so Qt's own fill before it would be wasted.
    viewport()->setAutoFillBackground(false);
    Measure();
}

// Only marks the caches stale and resets the caret, the selection and the scroll position.
// Measuring waits for the next Sync, so several replacements in a row cost one measurement.
void TextView::DocumentReplaced()
{
    m_stale = true;
    m_caret = m_anchor = Position {};
    m_goalColumn = -1;
    // The recorded steps hold row numbers and rows of the old text and would not fit the new one.
    m_steps.Clear();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
}

void TextView::Refresh()
{
    Sync();
    UpdateScrollBars();
    viewport()->update();
}

// Const because queries such as ShownText and CaretRect need it as well; what it resets are caches
// and the caret positions that depend on them.
void TextView::Sync() const
{
    if (!m_stale) {
        return;
    }
    // Cleared before the rest, so that a nested call returns at once instead of starting over.
    m_stale = false;
    m_decoded.clear();
    m_decodedBytes = 0;
    ForgetInkPictures();
    m_widestKnown = false;
    // Clamp decodes rows, so it must come after the cache was emptied; otherwise character starts
    // of the old text could decide where the caret lands.
    m_caret = Clamp(m_caret);
    m_anchor = Clamp(m_anchor);
    // The scroll ranges follow the document measured again.
    const_cast<TextView*>(this)->UpdateScrollBars();
}

// Scans the whole document only while m_widestKnown is false. ApplyRows adjusts the value where it
// can, so ordinary typing does not cause a scan.
std::size_t TextView::WidestBytes() const
{
    if (!m_widestKnown) {
        m_widestBytes = 0;
        for (int i = 0; i < m_document.LineCount(); ++i) {
            m_widestBytes = std::max(m_widestBytes, m_document.LineLength(i));
        }
        m_widestKnown = true;
    }
    return m_widestBytes;
}

// Tests whether a font keeps to the grid: a full-width character must be two half widths, and a
// sample of three half-width and three full-width characters must be nine (3 + 6). With a half
// width of 8 that means 16 and 72 pixels.
TextView::Grid TextView::GridOf(const QFont& font)
{
    const QFontMetricsF metrics(font);
    const qreal half = metrics.horizontalAdvance(QLatin1Char('a'));
    const qreal full = metrics.horizontalAdvance(QChar(0x4E00));  // 一
    const qreal mixed = metrics.horizontalAdvance(QStringLiteral("a\u4E00?\u30A2W\u4E8C"));  // a一?ア(W)二
    Grid grid;
    grid.exact = half > 0 && std::abs(full - 2 * half) < 0.01 && std::abs(mixed - 9 * half) < 0.05;
    // Off the exact grid a column is wide enough for both measured characters: half 7 and full 16
    // give 8. The floor of 0.5 here, and the test for half > 0 above, keep later divisions by
    // m_half away from zero.
    grid.half = grid.exact ? half : std::max<qreal>({half, full / 2, 0.5});
    const QFontMetrics whole(font);
    // At least 1, because VisibleRows and PositionAt divide by the row height.
    grid.rowHeight = std::max(1, whole.lineSpacing());
    grid.ascent = whole.ascent();
    return grid;
}

// Measures a candidate font against the viewport without changing the view's own grid, so several
// sizes can be tried before one is set.
bool TextView::WholeTextFits(const QFont& font) const
{
    Sync();
    const Grid grid = GridOf(font);
    // As UpdateScrollBars measures the widest row.
    const double width = std::ceil(static_cast<double>(WidestBytes()) * grid.half) + 2;
    // The row count is widened before the product: 100,000,000 rows of 30 pixels make
    // 3,000,000,000, which an int cannot hold.
    return width <= viewport()->width() &&
           static_cast<long long>(m_document.RowCount()) * grid.rowHeight <= viewport()->height();
}

void TextView::Measure()
{
    const Grid grid = GridOf(font());
    m_gridExact = grid.exact;
    m_half = grid.half;
    m_rowHeight = grid.rowHeight;
    m_ascent = grid.ascent;
    // Ink is measured at one fixed size, so the tables depend on the family and the weight but not
    // on the font size, and changing the size keeps them. In m_ink, -1 marks a unit not measured
    // yet; kUnknownPair marks a byte pair not read yet.
    if (font().family() != m_inkFamily || font().bold() != m_inkBold || m_ink.empty()) {
        m_ink.assign(std::size_t {0x10000}, std::int16_t {-1});
        m_inkOfPair.assign(std::size_t {0x10000}, kUnknownPair);
        m_inkFamily = font().family();
        m_inkBold = font().bold();
        ForgetInkPictures();
    }
}

// Counts whole rows only: a height of 105 with rows of 20 gives 5. A view lower than one row still
// counts as 1, so that paging always moves.
int TextView::VisibleRows() const
{
    return std::max(1, viewport()->height() / m_rowHeight);
}

// The vertical scroll bar counts rows, while the horizontal one counts pixels.
int TextView::FirstVisibleRow() const
{
    return verticalScrollBar()->value();
}

void TextView::UpdateScrollBars()
{
    const int rows = m_document.RowCount();
    const int visible = VisibleRows();
    QScrollBar* v = verticalScrollBar();
    // The last scroll position shows the last row at the bottom: 100 rows with 30 visible scroll
    // from 0 to 70. When the range shrinks, the scroll bar pulls its value back into it.
    v->setRange(0, std::max(0, rows - visible));
    v->setPageStep(visible);
    v->setSingleStep(1);
    // Wide enough for the widest row and the caret after its last character.
    const double width = std::ceil(static_cast<double>(WidestBytes()) * m_half) + 2;
    const int viewWidth = viewport()->width();
    QScrollBar* h = horizontalScrollBar();
    // Clamped as a double before the cast, because a very long row could give a width beyond the
    // range of int.
    h->setRange(0, static_cast<int>(std::clamp<double>(width - viewWidth, 0, 1e9)));
    h->setPageStep(std::max(1, viewWidth));
    // One step is two columns, the width of a full-width character.
    h->setSingleStep(std::max(1, static_cast<int>(std::lround(2 * m_half))));
}

// Returns a row's text together with the byte offset at which each character starts; both use the
// same index. "ab漢" has the starts 0, 1, 2 and a length of 4, and that end is not in the list. A
// later call for another row may empty the cache, so the reference must not be kept across rows.
const TextView::ShownRow& TextView::Decoded(int row) const
{
    const auto found = m_decoded.find(row);
    if (found != m_decoded.end()) {
        return found->second;
    }
    const std::string_view bytes = m_document.Row(row);
    // A full cache is dropped as a whole. A single row longer than the limit is still stored,
    // alone at first, so the function always has a row to return.
    if (m_decodedBytes + bytes.size() > kDecodedBytesKept) {
        m_decoded.clear();
        m_decodedBytes = 0;
    }
    m_decodedBytes += bytes.size();
    ShownRow shown;
    shown.bytes = bytes.size();
    shown.text.reserve(static_cast<qsizetype>(bytes.size()));
    shown.starts.reserve(bytes.size() + 1);
    for (std::size_t at = 0; at < bytes.size();) {
        const SjisChar c = ReadSjisChar(bytes, at);
        shown.text.append(QChar(c.unit));
        shown.starts.push_back(static_cast<int>(at));
        // Lets paintEvent skip the search for control characters in rows that have none.
        shown.hasControls = shown.hasControls || c.unit < 0x20 || c.unit == 0x7F;
        at += static_cast<std::size_t>(c.bytes);
    }
    return m_decoded.emplace(row, std::move(shown)).first->second;
}

// Drops what is cached for replaced rows. When the number of rows stays the same, only those rows
// go; otherwise all from first on go, because their numbers have shifted. Replacing row 5 by one
// row forgets row 5; replacing it by two also forgets row 6 and what follows.
void TextView::ForgetDecoded(int first, int oldCount, int newCount)
{
    // The ink rows follow the same rows; the picture painted last may show any of them.
    m_inkPicture = InkPicture {};
    for (auto it = m_inkRows.begin(); it != m_inkRows.end();) {
        if (it->first >= first && (oldCount != newCount || it->first < first + oldCount)) {
            // The size of an ink row is exactly what InkRow has added to the total for it so far.
            m_inkRowBytes -= it->second.size();
            it = m_inkRows.erase(it);
        } else {
            ++it;
        }
    }
    if (oldCount == newCount) {
        for (int row = first; row < first + oldCount; ++row) {
            const auto found = m_decoded.find(row);
            if (found != m_decoded.end()) {
                m_decodedBytes -= found->second.bytes;
                m_decoded.erase(found);
            }
        }
        return;
    }
    for (auto it = m_decoded.begin(); it != m_decoded.end();) {
        if (it->first >= first) {
            m_decodedBytes -= it->second.bytes;
            it = m_decoded.erase(it);
        } else {
            ++it;
        }
    }
}

// Turns a position into one that is valid for the present text; the document must have at least
// one row. In a row holding one two-byte character, byte 1 becomes 0, while byte 2 stays as the
// row's end.
TextView::Position TextView::Clamp(Position p) const
{
    p.row = std::clamp(p.row, 0, m_document.RowCount() - 1);
    p.byte = std::clamp(p.byte, 0, static_cast<int>(m_document.Row(p.row).size()));
    // The row's end is not among the starts, so CharStartAt would move it back to the last
    // character.
    if (p.byte < static_cast<int>(m_document.Row(p.row).size())) {
        p.byte = CharStartAt(p.row, p.byte);
    }
    return p;
}

// Finds the start of the character that holds the byte: upper_bound gives the first start beyond
// it, and the one before that is the answer. With starts 0, 1, 3, byte 2 gives 1. An empty row
// gives 0.
int TextView::CharStartAt(int row, int byte) const
{
    const std::vector<int>& starts = Decoded(row).starts;
    const auto it = std::upper_bound(starts.begin(), starts.end(), byte);
    return it == starts.begin() ? 0 : *(it - 1);
}

// The first start strictly after the byte; from the last character it is the row's length.
int TextView::NextCharStart(int row, int byte) const
{
    const std::vector<int>& starts = Decoded(row).starts;
    const auto it = std::upper_bound(starts.begin(), starts.end(), byte);
    return it == starts.end() ? static_cast<int>(m_document.Row(row).size()) : *it;
}

// Uses lower_bound so that a byte which is itself a start is not returned: with starts 0, 1, 3,
// byte 3 gives 1. From the row's end it gives the last character's start.
int TextView::PreviousCharStart(int row, int byte) const
{
    const std::vector<int>& starts = Decoded(row).starts;
    const auto it = std::lower_bound(starts.begin(), starts.end(), byte);
    return it == starts.begin() ? 0 : *(it - 1);
}

// Forward, it skips the run at the byte and then the spaces after it; backward, it skips spaces
// first and then the run before them. In "ab  cd", forward from 0 gives 4 and backward from 4
// gives 0. It stays within the row, so crossing to another row is up to the caller.
int TextView::WordEdge(int row, int byte, bool forward) const
{
    const ShownRow& shown = Decoded(row);
    // Turns a byte offset into a character index; the row's end gives count.
    const auto index = [&shown](int b) {
        return static_cast<int>(std::lower_bound(shown.starts.begin(), shown.starts.end(), b) - shown.starts.begin());
    };
    const int count = static_cast<int>(shown.starts.size());
    int i = index(byte);
    if (forward) {
        if (i < count) {
            const int cls = CharClass(shown.text[i]);
            while (i < count && CharClass(shown.text[i]) == cls) {
                ++i;
            }
        }
        while (i < count && CharClass(shown.text[i]) == 0) {
            ++i;
        }
        return i < count ? shown.starts[static_cast<std::size_t>(i)] : static_cast<int>(m_document.Row(row).size());
    }
    while (i > 0 && CharClass(shown.text[i - 1]) == 0) {
        --i;
    }
    if (i > 0) {
        const int cls = CharClass(shown.text[i - 1]);
        while (i > 0 && CharClass(shown.text[i - 1]) == cls) {
            --i;
        }
    }
    // Here i equals count only for an empty row, whose length 0 is then the answer.
    return i < count ? shown.starts[static_cast<std::size_t>(i)] : static_cast<int>(m_document.Row(row).size());
}

TextView::Position TextView::PositionAt(QPoint point) const
{
    Position p;
    // Above the viewport the division rounds away from zero: with rows of 20, y from -1 to -20
    // gives -1, and -21 gives -2. Plain division would give 0 for y = -1, and a drag just past the
    // top would not reach the row above.
    const int rowOffset = point.y() >= 0 ? point.y() / m_rowHeight : -1 - (-point.y() - 1) / m_rowHeight;
    p.row = std::clamp(FirstVisibleRow() + rowOffset, 0, m_document.RowCount() - 1);
    const std::string_view bytes = m_document.Row(p.row);
    // One byte is one column, so this number is also a byte offset, with a fraction.
    const qreal column = (point.x() + horizontalScrollBar()->value()) / m_half;
    if (column <= 0) {
        return p;
    }
    if (column >= static_cast<qreal>(bytes.size())) {
        p.byte = static_cast<int>(bytes.size());
        return p;
    }
    // The nearer edge of the character under the point.
    const int start = CharStartAt(p.row, static_cast<int>(column));
    const int end = NextCharStart(p.row, start);
    // For a two-byte character from 4 to 6, column 4.9 gives 4 and 5.1 gives 6; the exact middle
    // goes to the start.
    p.byte = column - start > (end - start) / 2.0 ? end : start;
    return p;
}

qreal TextView::XOf(Position p) const
{
    return p.byte * m_half - horizontalScrollBar()->value();
}

// The blink timer and the input method may ask for this before the next paint, so it brings the
// caret up to date itself.
QRect TextView::CaretRect() const
{
    Sync();
    const int x = static_cast<int>(std::floor(XOf(m_caret)));
    return QRect(x, (m_caret.row - FirstVisibleRow()) * m_rowHeight, 1, m_rowHeight);
}

// Reading, selecting and copying still work when read-only. ReplaceText, Undo, Redo and
// inputMethodEvent each test the flag, and with the attribute off the input method is not offered
// at all.
void TextView::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    setAttribute(Qt::WA_InputMethodEnabled, !readOnly);
    viewport()->update();
}

// Scrolls no further than needed to bring the caret into view, by rows vertically and by pixels
// horizontally.
void TextView::EnsureCaretVisible()
{
    QScrollBar* v = verticalScrollBar();
    const int visible = VisibleRows();
    if (m_caret.row < v->value()) {
        v->setValue(m_caret.row);
    } else if (m_caret.row >= v->value() + visible) {
        // Makes the caret's row the last whole one in view: caret row 50 with 30 visible rows
        // gives a first row of 21.
        v->setValue(m_caret.row - visible + 1);
    }
    QScrollBar* h = horizontalScrollBar();
    const qreal x = m_caret.byte * m_half;
    const int width = viewport()->width();
    if (x < h->value()) {
        h->setValue(static_cast<int>(std::floor(x)));
    } else if (x + 2 > h->value() + width) {
        // The 2 pixels match the margin in UpdateScrollBars, so a caret after the widest row's
        // last character can be reached.
        h->setValue(static_cast<int>(std::ceil(x + 2 - width)));
    }
}

void TextView::RestartBlink()
{
    // The caret moved: it shows at once, and the input method's candidate window follows it.
    if (hasFocus()) {
        QGuiApplication::inputMethod()->update(Qt::ImQueryInput);
    }
    m_caretShown = true;
    // Qt's flash time is a whole cycle, shown and hidden, so the timer runs at half of it: 1000 ms
    // means a change every 500. At 0 or below the caret stays shown without blinking.
    const int flash = QApplication::cursorFlashTime();
    if (hasFocus() && flash > 0) {
        m_blink.start(flash / 2, this);
    } else {
        m_blink.stop();
    }
}

// With select the anchor stays, so the selection stretches from it to the caret. Only vertical
// moves pass keepColumn; the others drop the goal column. Closing the run makes typing after a
// caret move an undo step of its own.
void TextView::MoveCaret(Position to, bool select, bool keepColumn)
{
    m_caret = to;
    if (!select) {
        m_anchor = to;
    }
    if (!keepColumn) {
        m_goalColumn = -1;
    }
    m_steps.CloseRun();
    EnsureCaretVisible();
    RestartBlink();
    viewport()->update();
}

void TextView::SelectAll()
{
    const int last = m_document.RowCount() - 1;
    // Set here because MoveCaret, told to select, leaves the anchor alone.
    m_anchor = Position {};
    MoveCaret({last, static_cast<int>(m_document.Row(last).size())}, true);
}

// Expects from not to come after to. Rows are joined by a lone LF, with none after the last one.
QString TextView::TextBetween(Position from, Position to) const
{
    QString text;
    for (int row = from.row; row <= to.row; ++row) {
        const std::string_view bytes = m_document.Row(row);
        const std::size_t begin = row == from.row ? static_cast<std::size_t>(from.byte) : 0;
        const std::size_t end = row == to.row ? static_cast<std::size_t>(to.byte) : bytes.size();
        if (row > from.row) {
            text += QLatin1Char('\n');
        }
        text += Decode(std::string_view(bytes).substr(begin, end - begin));
    }
    return text;
}

// Typing, undo and redo all change the document through here, so the caches, the widest row and
// OnRowsChanged stay in step with it.
void TextView::ApplyRows(int first, int count, std::vector<std::string> rows)
{
    // Worked out before the replacement, since the old row lengths are gone afterwards.
    bool widestMayShrink = false;
    for (int row = first; row < first + count; ++row) {
        widestMayShrink = widestMayShrink || m_document.Row(row).size() == m_widestBytes;
    }
    std::size_t widestNew = 0;
    for (const std::string& row : rows) {
        widestNew = std::max(widestNew, row.size());
    }
    // Taken before rows is moved from.
    const int newCount = static_cast<int>(rows.size());
    m_document.ReplaceRows(first, count, std::move(rows));
    if (m_widestKnown) {
        // Saves a scan where the answer is certain. With a widest row of 80, a new row of 82
        // simply becomes the widest. If the 80 itself shrinks to 78, another row may or may not
        // still have 80, so the next WidestBytes scans again.
        if (widestNew >= m_widestBytes) {
            m_widestBytes = widestNew;
        } else if (widestMayShrink) {
            m_widestKnown = false;
        }
    }
    ForgetDecoded(first, count, newCount);
    if (OnRowsChanged) {
        OnRowsChanged();
    }
}

// Replaces the text between two positions, from not after to, by text of one or more rows. The
// first new row takes over what stood before from, the last one what stood after to: in "abcd",
// replacing bytes 1 to 3 by "X\r\nY" gives "aX" and "Yd", with the caret after "Y".
void TextView::ReplaceText(Position from, Position to, const std::string& sjis, StepKind kind)
{
    // Replacing nothing by nothing would otherwise leave an undo step without effect.
    if (m_readOnly || (from == to && sjis.empty())) {
        return;
    }
    std::vector<std::string> rows = SplitRows(sjis);
    const int newCount = static_cast<int>(rows.size());
    const int oldCount = to.row - from.row + 1;
    TypingSteps::RowEdit edit {from.row, {}, newCount};
    // Whole old rows are copied before the change: the step keeps them for undo, and the text
    // around the edit is taken from them below.
    edit.oldRows.reserve(static_cast<std::size_t>(oldCount));
    for (int row = from.row; row <= to.row; ++row) {
        edit.oldRows.emplace_back(m_document.Row(row));
    }
    rows.front().insert(0, edit.oldRows.front(), 0, static_cast<std::size_t>(from.byte));
    // Read after the front part was added and before the rest is appended, when the last row ends
    // exactly where the inserted text does.
    const Position caret {from.row + newCount - 1, static_cast<int>(rows.back().size())};
    rows.back().append(edit.oldRows.back(), static_cast<std::size_t>(to.byte));
    ApplyRows(from.row, oldCount, std::move(rows));

    // Kept before the next lines overwrite them, so that the step also knows the caret and
    // selection from before the edit.
    const Position caretBefore = m_caret;
    const Position anchorBefore = m_anchor;
    m_caret = m_anchor = Clamp(caret);
    m_steps.Record(std::move(edit), oldCount, kind, caretBefore, anchorBefore, m_caret);
    m_goalColumn = -1;
    // The ranges come before the scrolling: with the old maximum, the scroll bar would stop short
    // of a caret on a newly added row.
    UpdateScrollBars();
    EnsureCaretVisible();
    RestartBlink();
    viewport()->update();
}

// Runs after ApplyRows has changed the rows, so the step's caret and anchor are clamped to the
// text as it now is.
void TextView::ShowRevertedStep(const TypingSteps::Caret& caret)
{
    m_caret = Clamp(caret.caret);
    m_anchor = Clamp(caret.anchor);
    m_goalColumn = -1;
    UpdateScrollBars();
    EnsureCaretVisible();
    RestartBlink();
    viewport()->update();
}

void TextView::Undo()
{
    Sync();
    if (m_readOnly) {
        return;
    }
    // m_steps hands the rows to put back to this callback, so undoing updates the caches and calls
    // OnRowsChanged just as typing does. An empty result changes nothing on the screen.
    const auto apply = [this](int first, int count, std::vector<std::string> rows) { ApplyRows(first, count, std::move(rows)); };
    if (const auto caret = m_steps.Undo(m_document, apply)) {
        ShowRevertedStep(*caret);
    }
}

void TextView::Redo()
{
    Sync();
    if (m_readOnly) {
        return;
    }
    const auto apply = [this](int first, int count, std::vector<std::string> rows) { ApplyRows(first, count, std::move(rows)); };
    if (const auto caret = m_steps.Redo(m_document, apply)) {
        ShowRevertedStep(*caret);
    }
}

// std::any lets a caller hold the undone steps without knowing their type.
std::any TextView::TakeUndone()
{
    return m_steps.TakeUndone();
}

void TextView::RestoreUndone(std::any undone)
{
    m_steps.RestoreUndone(std::move(undone));
}

Document TextView::DocumentBeforeUnreportedSteps() const
{
    return m_steps.DocumentBeforeUnreported(m_document);
}

void TextView::MarkStepsReported()
{
    m_steps.MarkReported();
}

// The text passes through UTF-8 to Shift-JIS. Without a selection both ends are the caret, so the
// same call inserts.
void TextView::InsertTyped(const QString& text, StepKind kind)
{
    if (HasSelection()) {
        m_steps.CloseRun();  // typing over a selection starts a step of its own
    }
    ReplaceText(SelectionStart(), SelectionEnd(), Utf8ToSjis(ToUtf8(text)), kind);
}

void TextView::DeleteBackward()
{
    if (HasSelection()) {
        ReplaceText(SelectionStart(), SelectionEnd(), "", StepKind::Other);
    } else if (m_caret.byte > 0) {
        ReplaceText({m_caret.row, PreviousCharStart(m_caret.row, m_caret.byte)}, m_caret, "", StepKind::Deleting);
    } else if (m_caret.row > 0) {
        const int above = m_caret.row - 1;
        // At the start of a row the range runs from the end of the row above to the caret, which
        // joins the two rows.
        ReplaceText({above, static_cast<int>(m_document.Row(above).size())}, m_caret, "", StepKind::Deleting);
    }
}

void TextView::DeleteForward()
{
    const int length = static_cast<int>(m_document.Row(m_caret.row).size());
    if (HasSelection()) {
        ReplaceText(SelectionStart(), SelectionEnd(), "", StepKind::Other);
    } else if (m_caret.byte < length) {
        ReplaceText(m_caret, {m_caret.row, NextCharStart(m_caret.row, m_caret.byte)}, "", StepKind::Deleting);
    } else if (m_caret.row + 1 < m_document.RowCount()) {
        // At the row's end the range covers just the line break, so the next row moves up. At the
        // end of the last row there is nothing to delete.
        ReplaceText(m_caret, {m_caret.row + 1, 0}, "", StepKind::Deleting);
    }
}

void TextView::Copy() const
{
    // Without a selection the clipboard keeps what it holds.
    if (HasSelection()) {
        QGuiApplication::clipboard()->setText(TextBetween(SelectionStart(), SelectionEnd()));
    }
}

void TextView::Cut()
{
    // ReplaceText refuses read-only text as well, but by then Copy would already have overwritten
    // the clipboard.
    if (HasSelection() && !m_readOnly) {
        Copy();
        ReplaceText(SelectionStart(), SelectionEnd(), "", StepKind::Other);
    }
}

void TextView::Paste()
{
    const QString text = QGuiApplication::clipboard()->text();
    // A clipboard without text leaves the selection standing instead of deleting it.
    if (!text.isEmpty()) {
        ReplaceText(SelectionStart(), SelectionEnd(), Utf8ToSjis(ToUtf8(text)), StepKind::Other);
    }
}

QString TextView::ShownText() const
{
    Sync();
    QString text;
    for (int row = 0; row < m_document.RowCount(); ++row) {
        if (row > 0) {
            text += QLatin1Char('\n');
        }
        // Uses rows already decoded but does not store the others: sending a huge document through
        // Decoded would push the visible rows out of the cache.
        const auto cached = m_decoded.find(row);
        text += cached != m_decoded.end() ? cached->second.text : Decode(m_document.Row(row));
    }
    return text;
}

// The keys of a plain text area; true when the key was one of them.
bool TextView::HandleStandardKey(QKeyEvent* event)
{
    return HandleMoveKey(event) || HandleEditKey(event);
}

// The keys that move the caret, with Shift the selection's end.
bool TextView::HandleMoveKey(QKeyEvent* event)
{
    const auto is = [event](QKeySequence::StandardKey key) { return event->matches(key); };
    const int rows = m_document.RowCount();
    const int length = static_cast<int>(m_document.Row(m_caret.row).size());
    // The goal is the byte column where a series of vertical moves began, so a short row on the
    // way does not lose it: from column 10 over a row of length 4 to a longer one, the caret goes
    // 10, 4, 10, or to the start of the character there.
    const auto vertical = [this](int row, bool select) {
        const int goal = m_goalColumn >= 0 ? m_goalColumn : m_caret.byte;
        const int target = std::clamp(row, 0, m_document.RowCount() - 1);
        const int rowLength = static_cast<int>(m_document.Row(target).size());
        const int byte = goal >= rowLength ? rowLength : CharStartAt(target, goal);
        MoveCaret({target, byte}, select, true);
        // On the first vertical move the member is still -1, and MoveCaret was told to leave it
        // alone, so it is stored here.
        m_goalColumn = goal;
    };
    struct Move {
        QKeySequence::StandardKey move;
        QKeySequence::StandardKey select;
    };
    const Move moves[] = {
        {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar},
        {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar},
        {QKeySequence::MoveToNextWord, QKeySequence::SelectNextWord},
        {QKeySequence::MoveToPreviousWord, QKeySequence::SelectPreviousWord},
        {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine},
        {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine},
        {QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage},
        {QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage},
        {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine},
        {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine},
        {QKeySequence::MoveToStartOfBlock, QKeySequence::SelectStartOfBlock},
        {QKeySequence::MoveToEndOfBlock, QKeySequence::SelectEndOfBlock},
        {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument},
        {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument},
    };
    for (const Move& m : moves) {
        // Each entry pairs a key with its selecting form; the switch below looks only at the plain
        // one, and select carries the difference.
        const bool select = is(m.select);
        if (!select && !is(m.move)) {
            continue;
        }
        const Position c = m_caret;
        switch (m.move) {
        case QKeySequence::MoveToNextChar:
            // Without Shift, the key only collapses the selection to its end on that side and goes
            // no further.
            if (!select && HasSelection()) {
                MoveCaret(SelectionEnd(), false);
            } else if (c.byte < length) {
                MoveCaret({c.row, NextCharStart(c.row, c.byte)}, select);
            } else if (c.row + 1 < rows) {
                MoveCaret({c.row + 1, 0}, select);
            } else {
                // There is nowhere to go, but the call still closes the typing run and scrolls the
                // caret into view.
                MoveCaret(c, select);
            }
            break;
        case QKeySequence::MoveToPreviousChar:
            if (!select && HasSelection()) {
                MoveCaret(SelectionStart(), false);
            } else if (c.byte > 0) {
                MoveCaret({c.row, PreviousCharStart(c.row, c.byte)}, select);
            } else if (c.row > 0) {
                MoveCaret({c.row - 1, static_cast<int>(m_document.Row(c.row - 1).size())}, select);
            } else {
                MoveCaret(c, select);
            }
            break;
        case QKeySequence::MoveToNextWord:
            // From a row's end the move goes just to the start of the next row, not to the word
            // after it.
            if (c.byte >= length && c.row + 1 < rows) {
                MoveCaret({c.row + 1, 0}, select);
            } else {
                MoveCaret({c.row, WordEdge(c.row, c.byte, true)}, select);
            }
            break;
        case QKeySequence::MoveToPreviousWord:
            if (c.byte == 0 && c.row > 0) {
                MoveCaret({c.row - 1, static_cast<int>(m_document.Row(c.row - 1).size())}, select);
            } else {
                MoveCaret({c.row, WordEdge(c.row, c.byte, false)}, select);
            }
            break;
        case QKeySequence::MoveToNextLine: vertical(c.row + 1, select); break;
        case QKeySequence::MoveToPreviousLine: vertical(c.row - 1, select); break;
        case QKeySequence::MoveToNextPage:
        case QKeySequence::MoveToPreviousPage: {
            const int step = m.move == QKeySequence::MoveToNextPage ? VisibleRows() : -VisibleRows();
            // View and caret move by the same number of rows, so the caret keeps its height on the
            // screen. Once the scroll bar has reached its limit, the caret still goes on to the
            // first or last row.
            verticalScrollBar()->setValue(verticalScrollBar()->value() + step);
            vertical(c.row + step, select);
            break;
        }
        // Rows are not wrapped, so a line and a block are the same thing here.
        case QKeySequence::MoveToStartOfLine:
        case QKeySequence::MoveToStartOfBlock: MoveCaret({c.row, 0}, select); break;
        case QKeySequence::MoveToEndOfLine:
        case QKeySequence::MoveToEndOfBlock: MoveCaret({c.row, length}, select); break;
        case QKeySequence::MoveToStartOfDocument: MoveCaret({}, select); break;
        // Of the moves in the table, only the one to the document's end is left for the default.
        default: MoveCaret({rows - 1, static_cast<int>(m_document.Row(rows - 1).size())}, select); break;
        }
        return true;
    }
    return false;
}

// The keys that change the text or the clipboard, select all, undo and redo.
bool TextView::HandleEditKey(QKeyEvent* event)
{
    const auto is = [event](QKeySequence::StandardKey key) { return event->matches(key); };
    const int length = static_cast<int>(m_document.Row(m_caret.row).size());
    if (is(QKeySequence::SelectAll)) {
        SelectAll();
    } else if (is(QKeySequence::Copy)) {
        Copy();
    } else if (is(QKeySequence::Cut)) {
        Cut();
    } else if (is(QKeySequence::Paste)) {
        Paste();
    } else if (is(QKeySequence::Undo)) {
        Undo();
    } else if (is(QKeySequence::Redo)) {
        Redo();
    } else if (is(QKeySequence::Delete)) {
        DeleteForward();
    } else if (is(QKeySequence::InsertParagraphSeparator) || is(QKeySequence::InsertLineSeparator)) {
        // The break is inserted as text: SplitRows divides it, and ReplaceText puts what stood
        // left of the caret on one row and the rest on the next.
        ReplaceText(SelectionStart(), SelectionEnd(), "\r\n", StepKind::Other);
    } else if (is(QKeySequence::DeleteStartOfWord) && !HasSelection() && m_caret.byte > 0) {
        // With a selection or at the start of a row this branch is passed over; Ctrl+Backspace
        // then reaches the Backspace branch below, which deletes the selection or joins the rows.
        ReplaceText({m_caret.row, WordEdge(m_caret.row, m_caret.byte, false)}, m_caret, "", StepKind::Deleting);
    } else if (is(QKeySequence::DeleteEndOfWord) && !HasSelection() && m_caret.byte < length) {
        ReplaceText(m_caret, {m_caret.row, WordEdge(m_caret.row, m_caret.byte, true)}, "", StepKind::Deleting);
    } else if (event->key() == Qt::Key_Backspace && !(event->modifiers() & ~(Qt::ShiftModifier | Qt::ControlModifier))) {
        DeleteBackward();
    } else if (is(QKeySequence::DeleteEndOfWord)) {
        // Reached with a selection or at the row's end, where the branch for deleting to a word's
        // end does not apply.
        DeleteForward();
    } else {
        return false;
    }
    return true;
}

void TextView::keyPressEvent(QKeyEvent* event)
{
    Sync();
    if (HandleStandardKey(event)) {
        event->accept();
        return;
    }
    const QString text = event->text();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const bool command = (modifiers & Qt::ControlModifier) || (modifiers & Qt::MetaModifier);
    // Only the first unit is looked at, and a tab is the one control character taken as text. Keys
    // that are neither text nor handled above, such as Escape, go on to the base class.
    if (!text.isEmpty() && !command && (text.at(0).isPrint() || text.at(0) == QLatin1Char('\t'))) {
        InsertTyped(text, StepKind::Typing);
        event->accept();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

bool TextView::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // The text area's own keys win over the window's shortcuts while it has the focus.
        auto* key = static_cast<QKeyEvent*>(event);
        // Undo and Redo are not in this list, so a window shortcut on those keys comes before
        // HandleEditKey.
        const QKeySequence::StandardKey own[] = {QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste,
                                                 QKeySequence::SelectAll, QKeySequence::Delete,
                                                 QKeySequence::MoveToStartOfDocument, QKeySequence::MoveToEndOfDocument,
                                                 QKeySequence::MoveToNextWord, QKeySequence::MoveToPreviousWord,
                                                 QKeySequence::SelectNextWord, QKeySequence::SelectPreviousWord,
                                                 QKeySequence::SelectStartOfDocument, QKeySequence::SelectEndOfDocument};
        for (QKeySequence::StandardKey k : own) {
            if (key->matches(k)) {
                // Accepting the override makes Qt deliver the key as an ordinary key press instead
                // of running the shortcut.
                event->accept();
                return true;
            }
        }
        // Plain characters are claimed too, or a window shortcut on a bare letter would take that
        // letter away from the text.
        const QString text = key->text();
        if (!text.isEmpty() && text.at(0).isPrint() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

// Fills the background, then walks the rows in view. Each row is drawn as glyphs, or gets only its
// highlight when ink is painted in one picture afterwards. The input method's text or the caret
// comes last, so that it lies on top.
void TextView::paintEvent(QPaintEvent* event)
{
    Sync();
    QPainter painter(viewport());
    const QPalette& colors = palette();
    painter.fillRect(event->rect(), colors.base());
    painter.setFont(font());
    // Qt draws its own synthetic bold only for glyphs it caches (below 64 pixels); larger bold
    // text is drawn as the art's bold weight, outline and stroke, so it stays bold.
    const bool strokedBold = font().bold() && QFontInfo(font()).pixelSize() >= kLargestCachedBoldPixels;
    QFont regular = font();
    regular.setBold(false);
    const auto drawRun = [&](QPointF at, const QString& run) {
        if (!strokedBold) {
            painter.drawText(at, run);
            return;
        }
        FillBoldOutline(painter, at, regular, run, painter.pen().color());
    };
    const int rows = m_document.RowCount();
    const int first = FirstVisibleRow();
    const int xOffset = horizontalScrollBar()->value();
    const int width = viewport()->width();
    const int height = viewport()->height();
    // The columns in sight, with one to spare at the right: an offset of 20, a width of 100 and an
    // m_half of 8 give columns 2 up to 16.
    const int firstColumn = static_cast<int>(std::floor(xOffset / m_half));
    const int endColumn = static_cast<int>(std::ceil((xOffset + width) / m_half)) + 1;
    const Position selectionStart = SelectionStart();
    const Position selectionEnd = SelectionEnd();

    const bool ink = DrawsInk();
    int shownRows = 0;
    for (int row = first, y = 0; row < rows && y < height; ++row, y += m_rowHeight) {
        // Counted before rows outside the damaged area are skipped, because PaintInk's picture
        // covers all rows in view and is used again by later paints.
        ++shownRows;
        if (y + m_rowHeight <= event->rect().top() || y > event->rect().bottom()) {
            continue;
        }
        const std::string_view bytes = m_document.Row(row);
        QRectF selected;
        if (HasSelection() && row >= selectionStart.row && row <= selectionEnd.row) {
            const int from = row == selectionStart.row ? selectionStart.byte : 0;
            const int to = row == selectionEnd.row ? selectionEnd.byte : static_cast<int>(bytes.size());
            // A selected line end shows as half a width of highlight.
            const qreal extra = row < selectionEnd.row ? m_half : 0;
            selected = QRectF(from * m_half - xOffset, y, (to - from) * m_half + extra, m_rowHeight);
        }
        const auto drawText = [&](const QColor& color) {
            // The row ends to the left of the view. This also stops an empty row, which has no
            // starts entry to read below.
            if (static_cast<int>(bytes.size()) <= firstColumn) {
                return;
            }
            const ShownRow& shown = Decoded(row);
            // Begins with the character that covers firstColumn, even if it starts before it:
            // starts 0, 2, 4 and firstColumn 3 give index 1.
            const auto begin = std::upper_bound(shown.starts.begin(), shown.starts.end(), firstColumn);
            const auto i0 = static_cast<qsizetype>(begin == shown.starts.begin() ? 0 : begin - 1 - shown.starts.begin());
            const auto i1 = static_cast<qsizetype>(std::lower_bound(shown.starts.begin(), shown.starts.end(), endColumn) -
                                                   shown.starts.begin());
            painter.setPen(color);
            const qreal baseline = y + m_ascent;
            // On an exact grid a whole run drawn at once falls on its columns by itself. Otherwise
            // each character is drawn at its own column, so glyphs of other widths cannot push the
            // rest of the row aside.
            if (m_gridExact) {
                QString run = shown.text.mid(i0, i1 - i0);
                if (shown.hasControls) {
                    for (QChar& c : run) {
                        if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
                            // The space takes up the control character's column, so the rest of
                            // the run stays in place.
                            c = QLatin1Char(' ');
                        }
                    }
                }
                drawRun(QPointF(shown.starts[static_cast<std::size_t>(i0)] * m_half - xOffset, baseline), run);
            } else {
                for (qsizetype i = i0; i < i1; ++i) {
                    const QChar c = shown.text[i];
                    if (c.unicode() >= 0x20 && c.unicode() != 0x7F) {
                        drawRun(QPointF(shown.starts[static_cast<std::size_t>(i)] * m_half - xOffset, baseline), QString(c));
                    }
                }
            }
        };
        if (ink) {
            if (!selected.isNull()) {
                painter.fillRect(selected, colors.brush(QPalette::Highlight));
            }
            continue;
        }
        if (selected.isNull()) {
            drawText(colors.color(QPalette::Text));
            continue;
        }
        painter.save();
        // The text is drawn twice under separate clips, outside and inside the selection, so a
        // glyph reaching over the edge changes colour exactly there.
        painter.setClipRegion(QRegion(0, y, width, m_rowHeight).subtracted(QRegion(selected.toAlignedRect())));
        drawText(colors.color(QPalette::Text));
        painter.setClipRect(selected);
        painter.fillRect(selected, colors.brush(QPalette::Highlight));
        drawText(colors.color(QPalette::HighlightedText));
        painter.restore();
    }

    if (ink) {
        PaintInk(painter, first, shownRows, firstColumn, endColumn);
    }

    if (!m_preedit.isEmpty()) {
        // The input method's text not yet committed, underlined at the caret.
        const QRect caret = CaretRect();
        const QFontMetrics metrics(font());
        const QRect box(caret.left(), caret.top(), metrics.horizontalAdvance(m_preedit) + 1, m_rowHeight);
        painter.fillRect(box, colors.base());
        painter.setPen(colors.color(QPalette::Text));
        painter.drawText(QPointF(box.left(), box.top() + m_ascent), m_preedit);
        painter.drawLine(box.left(), box.bottom(), box.right(), box.bottom());
    } else if (hasFocus() && m_caretShown) {
        painter.fillRect(CaretRect(), colors.color(QPalette::Text));
    }
}

bool TextView::DrawsInk() const
{
    // Two half widths make a full-width cell; the limit is compared with that.
    return 2 * m_half < kLegibleCell;
}

// Gives the share of a cell that a character's glyph covers, scaled to 0 to 255 and measured once
// per unit. The table is signed and wider than a byte so that -1 can mean unknown. The space and
// control characters count as no ink.
std::uint8_t TextView::InkOf(char16_t unit) const
{
    const std::int16_t known = m_ink[unit];
    if (known >= 0) {
        return static_cast<std::uint8_t>(known);
    }
    std::uint8_t ink = 0;
    if (unit > 0x20 && unit != 0x7F) {
        QFont measuring = font();
        // Measured at this size whatever size is shown, which is why Measure can keep the table
        // when only the size changes.
        measuring.setPixelSize(kInkMeasureCell);
        measuring.setBold(false);  // the bold weight is the art's own drawing, as the export's
        const QFontMetrics metrics(measuring);
        const QString text(QChar {unit});
        // A character of one byte takes half a cell.
        const int width = std::max(1, std::min(kInkMeasureCell, metrics.horizontalAdvance(text)));
        // A glyph that covers 0.4 of its cell gives 102.
        ink = static_cast<std::uint8_t>(std::lround(
            255 * InkShareOf(measuring, text, width, kInkMeasureCell, metrics.ascent(), font().bold())));
    }
    m_ink[unit] = ink;
    return ink;
}

// Returns one ink value per byte column, so a two-byte character fills two. The row is read only
// as far as asked, and a later call goes on from there, so scrolling right reads just the new
// part. The result can be shorter or longer than endColumn; the caller has to check its size.
const std::vector<std::uint8_t>& TextView::InkRow(int row, int endColumn) const
{
    const std::string_view bytes = m_document.Row(row);
    const std::size_t wanted = std::min(bytes.size(), static_cast<std::size_t>(std::max(0, endColumn)));
    auto found = m_inkRows.find(row);
    if (found == m_inkRows.end()) {
        // The cache is emptied only before a new row enters it, never while a row is being
        // extended, so the reference taken below stays valid.
        if (m_inkRowBytes + wanted > kInkBytesKept) {
            m_inkRows.clear();
            m_inkRowBytes = 0;
        }
        found = m_inkRows.emplace(row, std::vector<std::uint8_t> {}).first;
    }
    // Read on from where the row was read to, until the wanted column: the last character
    // may reach one column past it.
    std::vector<std::uint8_t>& inks = found->second;
    std::size_t at = inks.size();
    if (at < wanted) {
        const std::size_t before = at;
        inks.resize(std::min(bytes.size(), wanted + 1));
        const auto read = [this, &bytes](std::size_t from) {
            const SjisChar c = ReadSjisChar(bytes, from);
            // The byte count goes into the high byte and the ink into the low one: two bytes with
            // ink 102 make 2 * 256 + 102 = 614.
            return static_cast<std::uint16_t>(c.bytes << 8 | InkOf(c.unit));
        };
        while (at < wanted) {
            // A character is told by its first two bytes: read once for each pair met.
            std::uint16_t known;
            if (at + 1 < bytes.size()) {
                const std::size_t pair = static_cast<std::size_t>(static_cast<unsigned char>(bytes[at])) << 8 |
                                         static_cast<unsigned char>(bytes[at + 1]);
                // A one-byte character is stored under every pair it is met in, with a count of 1,
                // so the second byte is then read for itself. The last byte of a row has no pair
                // and skips the table.
                known = m_inkOfPair[pair];
                if (known == kUnknownPair) {
                    known = read(at);
                    m_inkOfPair[pair] = known;
                }
            } else {
                known = read(at);
            }
            const auto next = std::min(bytes.size(), at + (known >> 8));
            const auto ink = static_cast<std::uint8_t>(known & 0xFF);
            for (; at < next; ++at) {
                inks[at] = ink;
            }
        }
        // Cut back to what was filled, since the next call takes the size as the place to go on
        // from.
        inks.resize(at);
        m_inkRowBytes += at - before;
    }
    return inks;
}

// Drops what was built from the rows. The shares in m_ink stay, as they belong to the font and not
// to the text.
void TextView::ForgetInkPictures() const
{
    m_inkRows.clear();
    m_inkRowBytes = 0;
    m_inkPicture = InkPicture {};
}

// Builds an image of one pixel per cell and lets Qt stretch it to the size of the view. The image
// is kept, so a paint that changes neither text nor view, such as a caret blink, only draws it
// again.
void TextView::PaintInk(QPainter& painter, int firstRow, int rows, int firstColumn, int endColumn)
{
    const int columns = endColumn - firstColumn;
    if (rows <= 0 || columns <= 0) {
        return;
    }
    const QColor text = palette().color(QPalette::Text);
    InkPicture& picture = m_inkPicture;
    // Edits need no test of their own: ForgetDecoded and Sync reset the picture, which leaves its
    // image null.
    if (picture.firstRow != firstRow || picture.rows != rows || picture.firstColumn != firstColumn ||
        picture.endColumn != endColumn || picture.color != text.rgba() || picture.image.isNull()) {
        picture = InkPicture {firstRow, rows, firstColumn, endColumn, text.rgba(),
                              QImage(columns, rows, QImage::Format_ARGB32_Premultiplied)};
        // The text colour at each ink, premultiplied, once a paint rather than once a cell.
        QRgb pixels[256];
        for (int ink = 0; ink < 256; ++ink) {
            // Ink serves as opacity: none leaves the background or the highlight visible, and 255
            // gives the full text colour.
            pixels[ink] = qPremultiply(qRgba(text.red(), text.green(), text.blue(), ink));
        }
        for (int r = 0; r < rows; ++r) {
            const std::vector<std::uint8_t>& inks = InkRow(firstRow + r, endColumn);
            auto* line = reinterpret_cast<QRgb*>(picture.image.scanLine(r));
            // The row's columns in sight, then nothing (transparent) after its end.
            const int shown = std::clamp(static_cast<int>(std::min<std::size_t>(inks.size(), INT_MAX)) - firstColumn, 0, columns);
            for (int column = 0; column < shown; ++column) {
                line[column] = pixels[inks[static_cast<std::size_t>(firstColumn + column)]];
            }
            std::fill(line + shown, line + columns, QRgb {0});
        }
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The picture begins at a whole column, which may lie partly left of the view: an offset of 5
    // with an m_half of 2 gives firstColumn 2 and x = -1.
    painter.drawImage(QRectF(firstColumn * m_half - horizontalScrollBar()->value(), 0, columns * m_half, rows * m_rowHeight),
                      picture.image);
    painter.restore();
}

void TextView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

void TextView::scrollContentsBy(int, int)
{
    // Repaints everything instead of shifting pixels, since the vertical distance is in rows.
    viewport()->update();
}

void TextView::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // Comes first, because the scroll ranges are worked out from the new column width and row
        // height.
        Measure();
        UpdateScrollBars();
        viewport()->update();
    }
}

void TextView::mousePressEvent(QMouseEvent* event)
{
    Sync();
    if (event->button() != Qt::LeftButton) {
        return;
    }
    m_dragging = true;
    MoveCaret(PositionAt(event->position().toPoint()), (event->modifiers() & Qt::ShiftModifier) != 0);
}

void TextView::mouseMoveEvent(QMouseEvent* event)
{
    // A move counts only if the button went down in this view.
    if (m_dragging && (event->buttons() & Qt::LeftButton)) {
        Sync();
        // PositionAt accepts points outside the viewport and MoveCaret scrolls to the result, so
        // dragging past an edge scrolls the text.
        MoveCaret(PositionAt(event->position().toPoint()), true);
    }
}

void TextView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = false;
    }
}

void TextView::mouseDoubleClickEvent(QMouseEvent* event)
{
    Sync();
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const Position at = PositionAt(event->position().toPoint());
    const int length = static_cast<int>(m_document.Row(at.row).size());
    // Searching back from behind the character makes a click on a word's first letter find that
    // word and not the one before. At the row's end there is no character, and the selection stays
    // empty.
    const int start = at.byte < length ? WordEdge(at.row, NextCharStart(at.row, at.byte), false) : at.byte;
    m_anchor = {at.row, start};
    // The end includes the spaces that follow: a double click on "ab" in "ab cd" selects bytes 0
    // to 3.
    MoveCaret({at.row, WordEdge(at.row, start, true)}, true);
}

void TextView::inputMethodEvent(QInputMethodEvent* event)
{
    Sync();
    if (m_readOnly) {
        event->ignore();
        return;
    }
    // One event can carry both committed and pending text, so the commit goes in first. The
    // pending text never enters the document; paintEvent only draws it over the row.
    if (!event->commitString().isEmpty()) {
        InsertTyped(event->commitString(), StepKind::Typing);
    }
    m_preedit = event->preeditString();
    viewport()->update();
    event->accept();
}

QVariant TextView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    Sync();
    // The input method counts in UTF-16 units and the view in bytes. Each character is one unit,
    // so its index is the answer: in "漢a", byte 2 is position 1.
    const auto indexIn = [this](Position p) {
        const std::vector<int>& starts = Decoded(p.row).starts;
        return static_cast<int>(std::lower_bound(starts.begin(), starts.end(), p.byte) - starts.begin());
    };
    switch (query) {
    case Qt::ImEnabled: return !m_readOnly;
    // CaretRect is relative to the viewport, while the input method expects the widget's own
    // coordinates.
    case Qt::ImCursorRectangle: return QRectF(CaretRect().translated(viewport()->pos()));
    case Qt::ImFont: return font();
    case Qt::ImCursorPosition: return indexIn(m_caret);
    // Only the caret's row is given as surrounding text, so an anchor in another row has no index
    // in it. The caret's own is returned instead, which reads as no selection and agrees with the
    // empty ImCurrentSelection.
    case Qt::ImAnchorPosition: return m_anchor.row == m_caret.row ? indexIn(m_anchor) : indexIn(m_caret);
    case Qt::ImSurroundingText: return Decoded(m_caret.row).text;
    case Qt::ImCurrentSelection:
        return m_anchor.row == m_caret.row ? TextBetween(SelectionStart(), SelectionEnd()) : QString();
    case Qt::ImHints: return static_cast<int>(Qt::ImhMultiLine);
    default: return QAbstractScrollArea::inputMethodQuery(query);
    }
}

void TextView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    RestartBlink();
    viewport()->update();
}

void TextView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    m_blink.stop();
    // paintEvent leaves the caret out without the focus, so this repaint removes it.
    viewport()->update();
}

void TextView::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_blink.timerId()) {
        m_caretShown = !m_caretShown;
        // Only the caret's own strip is repainted, so blinking does not redraw the whole view.
        viewport()->update(CaretRect());
        return;
    }
    QAbstractScrollArea::timerEvent(event);
}
