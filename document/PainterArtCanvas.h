#pragma once

#include "document/ArtCanvas.h"

#include <QFont>

#include <string>
#include <unordered_map>
#include <vector>

class QImage;
class QPainter;
class QString;

// The share of a width x height white box that `text` inks when drawn in black in `font`
// with its baseline `baseline` pixels below the box's top: 0 (none) to 1 (all of it). The
// grey that stands for a character in cells too small to draw it (the export, the printer,
// the text area at 1 point).
double InkShareOf(const QFont& font, const QString& text, int width, int height, int baseline, bool bold = false);

// Draws text with the painter's font, pen and background, its baseline at `baseline`, as
// the art draws it. The regular weight is QPainter::drawText. The bold weight fills each
// glyph's outline and strokes it with a pen 1/24 of the font's pixel size wide, anti-aliased,
// on the opaque background box (the text's advance by `cellHeight` from `cellTop`, when the
// painter's background mode is opaque) and clipped to that box: the same ink at every size
// and on every surface, where Qt's own synthetic bold leaves fonts above 64 pixels and
// printer pages regular.
void DrawArtText(QPainter& painter, QPoint baseline, const QString& text, bool bold, int cellTop, int cellHeight);

// The bold weight's ink alone: text's glyph outlines in `font` (its regular weight), baseline
// at `baseline`, filled and stroked in `ink` with a pen 1/24 of the font's pixel size wide,
// anti-aliased; no background, no clip.
void FillBoldOutline(QPainter& painter, QPointF baseline, const QFont& font, const QString& text, const QColor& ink);

// The art's drawing surface over a QPainter, on any paint device: a QImage for the JPEG
// export, a QPrinter for printing. The requested font names are drawn in their substitutes
// (IPAGothic for "ＭＳ ゴシック", IPAPMincho for "ＭＳ Ｐ明朝").
//
// A font height is a cell height (ascent plus descent). It is drawn at the largest pixel size
// whose cell is not taller, as the platform's font mapper picks an em size for a cell height,
// and TextHeight reports that pixel size's cell as QFontMetrics measures it. The cell height
// at each pixel size is computed from the font's vertical metrics, checked against
// QFontMetrics once per family, so fitting a font to a printer page's cell (thousands of
// heights) needs no font engine per height.
//
// On a bitmap, a character is drawn once per font into a small picture and then copied to
// every cell that shows it (a glyph cache). A character's drawing is cached only when it is
// the same on any background: QPainter fills the opaque background box and blends the ink
// inside it, so the result is a fixed block of pixels. The character is drawn on black and on
// white; the pixels that come out the same in both are the block, those equal to the
// background in both are untouched; when any other pixel remains (ink blended outside the
// box) or the block is not a rectangle, that character keeps being drawn by QPainter. The
// copies are therefore the bytes QPainter would have written. Fonts above 64 pixels, whose
// glyphs Qt draws as outlines anti-aliased by position, a printer page, or a painter
// with a transform, clip, opacity or composition mode of its own, always draws text.
class PainterArtCanvas : public ArtCanvas {
public:
    // dotsPerInch scales the default font height (height 0): 12 points, the text area's
    // size, so 16 pixels on a 96 dpi bitmap.
    PainterArtCanvas(QPainter& painter, int dotsPerInch);

    void DrawText(int x, int y, const std::string& text, const ArtFont& font) override;
    int TextHeight(const std::string& text, const ArtFont& font) override;
    int TextWidth(const std::string& text, const ArtFont& font) override;
    void FillRect(int left, int top, int right, int bottom, std::uint32_t color) override;
    double InkShare(const std::string& text, const ArtFont& font, int side) override;
    void DrawGreys(int x, int y, int width, int height, const std::vector<std::uint8_t>& greys) override;

    // Off: every text goes through QPainter, as on a printer (for comparing the two ways).
    void SetGlyphCache(bool on) { m_glyphCacheOn = on; }

    // The Qt font that draws an ArtFont on this canvas.
    QFont FontFor(const ArtFont& font) const;

    // Pixel sizes above this overflow Qt's fixed-point font metrics; a larger cell is drawn
    // at this size.
    static constexpr int kMaxPixelSize = 16384;

private:
    // A character's drawing as a block of pixels in the bitmap's format, its top-left corner
    // at (dx, dy) from the point DrawText is given; empty when it must be drawn by QPainter.
    struct CachedGlyph {
        int dx = 0;
        int dy = 0;
        int width = 0;
        int height = 0;
        std::vector<unsigned char> bytes;  // rows of width pixels, tightly packed
        int uses = 0;  // DrawText calls before the copy was made
    };

    int CellHeightOf(const ArtFont& font) const;
    void SelectFont(const ArtFont& font);
    QImage* CacheTarget() const;
    CachedGlyph MakeCachedGlyph(const QImage& target, const QString& text) const;
    void CopyGlyph(QImage& target, int x, int y, const CachedGlyph& glyph) const;

    QPainter& m_painter;
    int m_defaultHeight;
    ArtFont m_current;  // the painter's font, pen and baseline offset belong to it
    int m_currentAscent = 0;
    int m_currentCellHeight = 0;  // ascent plus descent of the current font at its pixel size
    bool m_hasCurrent = false;
    bool m_glyphCacheOn = true;
    std::unordered_map<std::string, CachedGlyph> m_glyphs;  // of the current font, by text
};
