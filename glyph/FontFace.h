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
    // it cannot be loaded or rendered.
    FT_GlyphSlot RenderMono(FT_UInt index);

private:
    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
};
