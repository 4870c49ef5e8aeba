#pragma once

#include "platform/FontSubstitution.h"

#include <QImage>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

// The surface every glyph measurement draws on: a one-bit black-and-white bitmap of
// 177 x 169 pixels, white at first, drawn with FreeType in monochrome at 96 dots per inch.
// Nothing ever clears it: each drawing paints only its own background box white, so what lies
// outside that box stays from earlier drawings. It does not depend on the screen or on Qt, so
// a character measures the same on every machine that has the same font.
class MeasuringCell {
public:
    // The bitmap's size in pixels: the size the table editor's view has in the form, which
    // the bitmap keeps however the view is resized afterwards.
    static constexpr int kWidth = 177;
    static constexpr int kHeight = 169;
    // The canvas font's size in points, and the screen's dots per inch.
    static constexpr int kFontPoints = 100;
    static constexpr int kDotsPerInch = 96;

    MeasuringCell();
    ~MeasuringCell();
    MeasuringCell(const MeasuringCell&) = delete;
    MeasuringCell& operator=(const MeasuringCell&) = delete;

    // Loads the canvas font (by its requested name, looked up through the font substitution)
    // at 100 points, a character height of 133 pixels, and returns the advance width in
    // pixels of "問", the size of the cell square (133 with IPAGothic). A font that cannot be
    // found raises "フォント %s が見つかりません"; one that cannot be read raises
    // "フォント %s を読み込めません". After a failure the cell has no font, and drawing any
    // non-empty text raises the same message again.
    //
    // With `bold` every glyph is drawn in the art's bold weight: its outline widened by 1/24 em
    // in all (1/48 em, 2.8 pixels, on each side, as a pen 1/24 em wide stroking the filled
    // glyph), so a table measured so holds the inks that bold art shows. Advances do not change:
    // the cell square stays 133 pixels and the glyph stays centred in it. A font whose glyphs
    // have no outline raises "フォント %s を読み込めません" at the first drawing. Preparing
    // again replaces the font and the weight; the bitmap keeps its pixels.
    int Prepare(const std::string& requestedFont = kMsGothic, bool bold = false);
    // The font and weight the last Prepare asked for (kMsGothic and regular before any).
    const std::string& RequestedFont() const { return m_requestedFont; }
    bool Bold() const { return m_bold; }

    // Draws a Shift-JIS text with its top-left corner at (0, 0) as the platform's text output
    // does with an opaque white background: first its background box (its advance wide, the
    // font's ascent plus descent high) is painted white, then the glyphs black, baseline at
    // y = Ascent(). An empty text draws nothing. Pixels outside the bitmap are clipped.
    void DrawText(const std::string& sjisText);
    // The advance width of a Shift-JIS text in pixels, as the text extent gives it.
    int TextWidth(const std::string& sjisText);
    // True when the font has a glyph of its own for every character of a Shift-JIS text
    // (false for a character it would draw as its missing-glyph symbol).
    bool HasGlyphs(const std::string& sjisText) const;
    // Ascent and descent of the canvas font in pixels (0 before Prepare succeeds).
    int Ascent() const { return m_ascent; }
    int Descent() const { return m_descent; }

    // True when pixel (x, y) is black; a pixel outside the bitmap is never black.
    bool IsBlack(int x, int y) const;
    // Sets one pixel; a pixel outside the bitmap is ignored.
    void SetPixel(int x, int y, bool black);
    // The number of black pixels in the rectangle of `width` x `height` pixels whose top-left
    // corner is (x0, y0); the part outside the bitmap counts as white.
    int CountBlack(int x0, int y0, int width, int height) const;

    // The bitmap for display: 177 x 169, one bit per pixel, white and black.
    QImage Image() const;

private:
    // A row of the bitmap: 177 pixels packed into 64-bit words, the leftmost pixel in the
    // highest bit of the first word (the bit order FreeType's monochrome bitmaps have).
    // The bits past pixel 176 are always 0.
    static constexpr int kWordsPerRow = (kWidth + 63) / 64;
    using Row = std::array<std::uint64_t, kWordsPerRow>;

    void RequireFont() const;
    void PaintRow(int y, int x0, int x1, bool black);
    void BlitRow(int y, int x, const unsigned char* bits, int width);

    struct Font;
    std::unique_ptr<Font> m_font;
    std::string m_requestedFont = kMsGothic;
    bool m_bold = false;
    std::string m_fontName;  // for messages: "ＭＳ ゴシック (IPAGothic)"
    std::string m_fontError;
    int m_ascent = 0;
    int m_descent = 0;
    std::array<Row, kHeight> m_rows {};
};

// %s: the requested font name and the family that stands in for it.
inline constexpr const char* kFontNotFoundMessage = "フォント %s が見つかりません";
inline constexpr const char* kFontUnreadableMessage = "フォント %s を読み込めません";
