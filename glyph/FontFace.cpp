#include "glyph/FontFace.h"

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

FT_GlyphSlot FontFace::RenderMono(FT_UInt index)
{
    if (FT_Load_Glyph(m_face, index, FT_LOAD_TARGET_MONO) != 0 ||
        FT_Render_Glyph(m_face->glyph, FT_RENDER_MODE_MONO) != 0) {
        return nullptr;
    }
    return m_face->glyph;
}
