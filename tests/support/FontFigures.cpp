/*
 * Turns one character into percentages of black pixels, and tells whether the machine's font is
 * the one the expected figures came from. Both tasks get the file from fontconfig through FontFile
 * and open it in a Face; measuring then scales the font, renders the glyph in monochrome, places
 * it in a square grid by the Windows ascent and counts the whole and its quarters. Problems while
 * measuring become test failures and leave the figures at 0.
 */
#include "support/FontFigures.h"

#include "support/BoundedProcess.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <filesystem>
#include <vector>

namespace {

constexpr const char* kFamily = "IPAGothic";
constexpr const char* kFileName = "ipag.ttf";
constexpr const char* kVersion = "Version 003.03";

// The file fontconfig gives for the family, its links followed.
std::string FontFile()
{
    // If fc-match fails and prints nothing, canonical refuses the empty path, so an empty name
    // comes back and Face cannot open it.
    const std::string path = RunTool({"fc-match", "-f", "%{file}", kFamily}).out;
    std::error_code error;
    const auto resolved = std::filesystem::canonical(path, error);
    return error ? path : resolved.string();
}

// Owns both FreeType handles; a null face is the one sign of failure, whichever call failed. The
// face is released before the library it belongs to.
struct Face {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    explicit Face(const std::string& file)
    {
        if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, file.c_str(), 0, &face) != 0) {
            face = nullptr;
        }
    }
    ~Face()
    {
        if (face != nullptr) {
            FT_Done_Face(face);
        }
        if (library != nullptr) {
            FT_Done_FreeType(library);
        }
    }
};

std::string VersionOf(FT_Face face)
{
    for (FT_UInt i = 0; i < FT_Get_Sfnt_Name_Count(face); ++i) {
        FT_SfntName name;
        if (FT_Get_Sfnt_Name(face, i, &name) == 0 && name.name_id == TT_NAME_ID_VERSION_STRING &&
            name.platform_id == TT_PLATFORM_MICROSOFT && name.language_id == TT_MS_LANGID_ENGLISH_UNITED_STATES) {
            std::string text;  // UTF-16BE, ASCII here
            // The low byte of each pair is the odd one: 0x00 0x56 gives 'V'. string_len counts
            // bytes, and the string has no ending zero.
            for (FT_UInt k = 1; k < name.string_len; k += 2) {
                text += static_cast<char>(name.string[k]);
            }
            return text;
        }
    }
    return {};
}

// Decodes sequences of one to three bytes, so up to U+FFFF; the text must be non-empty and its
// first character complete. E5 95 8F gives 0x5000 | 0x540 | 0x0F = 0x554F.
char32_t FirstCodePoint(const std::string& utf8)
{
    const auto b = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(utf8[i])); };
    if (b(0) < 0x80) {
        return b(0);
    }
    if (b(0) < 0xE0) {
        return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    }
    return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
}

int Percent(long long black, int side)
{
    // Half-way ratios round to the even percent.
    return static_cast<int>(std::nearbyint(static_cast<double>(black) * 100.0 / (static_cast<double>(side) * side)));
}

}  // namespace

FontFigures MeasureWithFreeType(const std::string& utf8Character)
{
    FontFigures figures;
    const Face font(FontFile());
    if (font.face == nullptr) {
        ADD_FAILURE() << "FreeType cannot read the font of " << kFamily;
        return figures;
    }
    const FT_Face face = font.face;
    // 100 points at 96 dots per inch: 133 pixels (100 x 96 / 72 = 133.3).
    const int pixels = 133;
    FT_Set_Pixel_Sizes(face, 0, pixels);
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 == nullptr) {
        ADD_FAILURE() << "the font has no OS/2 table";
        return figures;
    }
    // An ascent of 1760 units in an em of 2048 would give 1760 x 133 / 2048 = 114.3, so the
    // baseline would lie 114 rows below the top.
    const int ascent = static_cast<int>(std::lround(static_cast<double>(os2->usWinAscent) * pixels / face->units_per_EM));
    // Index 0 means the font lacks the character; drawing it would measure the placeholder glyph.
    const FT_UInt index = FT_Get_Char_Index(face, FirstCodePoint(utf8Character));
    if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_TARGET_MONO) != 0 ||
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO) != 0) {
        ADD_FAILURE() << "the font cannot draw " << utf8Character;
        return figures;
    }
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    // Black pixels of the cell square, the glyph's bitmap placed from the pen at (0, 0).
    std::vector<std::vector<bool>> black(static_cast<std::size_t>(pixels), std::vector<bool>(static_cast<std::size_t>(pixels)));
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        for (unsigned column = 0; column < bitmap.width; ++column) {
            // pitch is the bytes from one row to the next, and the leftmost pixel is the highest
            // bit: column 10 is byte 1, mask 0x20.
            const unsigned char byte = bitmap.buffer[static_cast<std::ptrdiff_t>(row) * bitmap.pitch + column / 8];
            if ((byte & (0x80 >> (column % 8))) == 0) {
                continue;
            }
            const int x = face->glyph->bitmap_left + static_cast<int>(column);
            // bitmap_top counts upward from the baseline while y grows downward: ascent 114 and
            // top 110 put the first row at y = 4.
            const int y = ascent - face->glyph->bitmap_top + static_cast<int>(row);
            if (x >= 0 && x < pixels && y >= 0 && y < pixels) {
                black[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = true;
            }
        }
    }
    const auto count = [&](int x0, int y0, int side) {
        long long n = 0;
        for (int y = y0; y < y0 + side; ++y) {
            for (int x = x0; x < x0 + side; ++x) {
                n += black[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] ? 1 : 0;
            }
        }
        return n;
    };
    // 133 / 2 is 66, so the quarters span 0..131, and row and column 132 count in the overall
    // figure alone.
    const int half = pixels / 2;
    figures.overall = Percent(count(0, 0, pixels), pixels);
    figures.topLeft = Percent(count(0, 0, half), half);
    figures.topRight = Percent(count(half, 0, half), half);
    figures.bottomLeft = Percent(count(0, half, half), half);
    figures.bottomRight = Percent(count(half, half, half), half);
    return figures;
}

// fc-match names its closest font even when the family is missing, so file name and version are
// both compared.
std::string FontDiffersFromTheOneTheFiguresBelongTo()
{
    const std::string file = FontFile();
    const Face font(file);
    const std::string version = font.face != nullptr ? VersionOf(font.face) : std::string("(unreadable)");
    if (std::filesystem::path(file).filename() == kFileName && version == kVersion) {
        return {};
    }
    return std::string("the font figures of these tests and of data/MSG.dll belong to ") + kFamily + " " + kVersion +
           " (" + kFileName + "); this machine draws " + kFamily + " with " + file + ", " + version;
}
