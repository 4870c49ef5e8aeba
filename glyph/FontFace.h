#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>

// One FreeType face of a font file at one pixel size, with its own library instance, selected
// for Unicode code points; glyphs are rasterised in monochrome (one bit a pixel, rows `pitch`
// bytes apart, the sign of pitch aside). The measuring cell and the direction key's caption
// both draw through it.
class FontFace {
public:
    FontFace() = default;
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;
    ~FontFace();

    // Opens `file` with characters `pixels` high; false when the library, the file, its
    // Unicode map or the size fails (what the caller reports is its own).
    bool Open(const std::string& file, int pixels);

    FT_Face Face() const { return m_face; }

    // The glyph of index `index` rasterised in monochrome in the face's glyph slot; nullptr when
    // it cannot be loaded or rendered. With `bold` the hinted outline is widened by 1/24 em
    // before it is rasterised, 1/48 em on every side (as filling the glyph's path and stroking
    // it with a pen 1/24 em wide); the advance stays the regular one. A glyph that has no
    // outline (a bitmap-only font) cannot be emboldened and gives nullptr.
    FT_GlyphSlot RenderMono(FT_UInt index, bool bold = false);

private:
    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
};
