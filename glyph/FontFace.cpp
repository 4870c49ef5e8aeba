#include "glyph/FontFace.h"

#include FT_OUTLINE_H

FontFace::~FontFace()
{
    if (m_face != nullptr) {
        FT_Done_Face(m_face);
    }
    if (m_library != nullptr) {
        FT_Done_FreeType(m_library);
    }
}

bool FontFace::Open(const std::string& file, int pixels)
{
    return FT_Init_FreeType(&m_library) == 0 && FT_New_Face(m_library, file.c_str(), 0, &m_face) == 0 &&
           FT_Select_Charmap(m_face, FT_ENCODING_UNICODE) == 0 &&
           FT_Set_Pixel_Sizes(m_face, 0, static_cast<FT_UInt>(pixels)) == 0;
}

FT_GlyphSlot FontFace::RenderMono(FT_UInt index, bool bold)
{
    if (!bold) {
        if (FT_Load_Glyph(m_face, index, FT_LOAD_TARGET_MONO) != 0 ||
            FT_Render_Glyph(m_face->glyph, FT_RENDER_MODE_MONO) != 0) {
            return nullptr;
        }
        return m_face->glyph;
    }
    // An embedded bitmap has no outline to widen, so the outline is always loaded.
    if (FT_Load_Glyph(m_face, index, FT_LOAD_TARGET_MONO | FT_LOAD_NO_BITMAP) != 0) {
        return nullptr;
    }
    const FT_GlyphSlot slot = m_face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) {
        return nullptr;
    }
    // The em in 26.6 pixels (8512, 133 pixels, for the measuring cell), a 24th of it: 5.5 pixels.
    const FT_Pos strength = FT_MulFix(m_face->units_per_EM, m_face->size->metrics.y_scale) / 24;
    // FT_Outline_Embolden keeps the left and bottom edges where they are and moves the right
    // and top ones out by the whole strength; half of it back makes the growth the same on
    // every side, so the glyph stays centred in its unchanged advance.
    if (FT_Outline_Embolden(&slot->outline, strength) != 0) {
        return nullptr;
    }
    FT_Outline_Translate(&slot->outline, -strength / 2, -strength / 2);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) {
        return nullptr;
    }
    return slot;
}
