#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Colours as 0x00RRGGBB.
inline constexpr std::uint32_t kArtBlack = 0x000000;
inline constexpr std::uint32_t kArtWhite = 0xFFFFFF;

// A font as the art is drawn with it. The height is the full height of the font's character
// cell in pixels (ascent plus descent), not its em size; 0 selects the surface's default
// height.
struct ArtFont {
    std::string name;  // the name the program asks for, UTF-8 ("ＭＳ ゴシック")
    int height = 0;
    std::uint32_t color = kArtBlack;
    // Drawn in the art's bold weight: every glyph's outline widened by 1/24 of its em size in
    // all (1/48 on each side), at any size and on any surface alike.
    bool bold = false;

    bool operator==(const ArtFont&) const = default;
};

// The typeface the art's grid is drawn in: the font the program asks for and its weight. A
// plain name is the regular weight.
struct ArtTypeface {
    std::string name;
    bool bold = false;

    ArtTypeface(const char* fontName) : name(fontName) {}
    ArtTypeface(std::string fontName, bool boldWeight = false) : name(std::move(fontName)), bold(boldWeight) {}
    bool operator==(const ArtTypeface&) const = default;
};

// The drawing surface the art is rendered on: a bitmap for the JPEG export or a printer
// page. Coordinates are pixels of the surface, texts UTF-8.
class ArtCanvas {
public:
    virtual ~ArtCanvas() = default;

    // Draws the text with the top-left corner of its character cell at (x, y), on an opaque
    // white background the size of the cell.
    virtual void DrawText(int x, int y, const std::string& text, const ArtFont& font) = 0;
    // Height of the text's cell and width of its advance, in the given font.
    virtual int TextHeight(const std::string& text, const ArtFont& font) = 0;
    virtual int TextWidth(const std::string& text, const ArtFont& font) = 0;
    // Fills the pixels from (left, top) up to, not including, (right, bottom).
    virtual void FillRect(int left, int top, int right, int bottom, std::uint32_t color) = 0;
    // The share of the side x side square at the text's top-left corner that the text's ink
    // covers when drawn in the font as DrawText draws it: 0 for none, 1 for all black.
    virtual double InkShare(const std::string& text, const ArtFont& font, int side) = 0;
    // Puts a grey picture of width x height pixels, row after row, one byte a pixel from 0
    // (black) to 255 (white), with its top-left pixel at (x, y).
    virtual void DrawGreys(int x, int y, int width, int height, const std::vector<std::uint8_t>& greys) = 0;
};
