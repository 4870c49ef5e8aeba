#pragma once

#include "document/ArtCanvas.h"

#include <QFont>

class QPainter;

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
class PainterArtCanvas : public ArtCanvas {
public:
    // dotsPerInch scales the default font height (height 0): 12 points, the text area's
    // size, so 16 pixels on a 96 dpi bitmap.
    PainterArtCanvas(QPainter& painter, int dotsPerInch);

    void DrawText(int x, int y, const std::string& text, const ArtFont& font) override;
    int TextHeight(const std::string& text, const ArtFont& font) override;
    int TextWidth(const std::string& text, const ArtFont& font) override;
    void FillRect(int left, int top, int right, int bottom, std::uint32_t color) override;

    // The Qt font that draws an ArtFont on this canvas.
    QFont FontFor(const ArtFont& font) const;

    // Pixel sizes above this overflow Qt's fixed-point font metrics; a larger cell is drawn
    // at this size.
    static constexpr int kMaxPixelSize = 16384;

private:
    int CellHeightOf(const ArtFont& font) const;

    QPainter& m_painter;
    int m_defaultHeight;
    ArtFont m_current;  // the painter's font, pen and baseline offset belong to it
    int m_currentAscent = 0;
    bool m_hasCurrent = false;
};
