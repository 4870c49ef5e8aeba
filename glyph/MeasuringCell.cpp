#include "glyph/MeasuringCell.h"

#include "glyph/FontFace.h"
#include "platform/PlatformError.h"
#include "platform/ShiftJis.h"

#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <bit>
#include <vector>

namespace {

constexpr int kBitsInLastWord = MeasuringCell::kWidth - 64 * ((MeasuringCell::kWidth - 1) / 64);
constexpr std::uint64_t kLastWordMask = ~std::uint64_t{0} << (64 - kBitsInLastWord);

// The bits of a word that hold pixels a .. b-1 of it (0 <= a < b <= 64), leftmost pixel in
// the highest bit.
constexpr std::uint64_t SpanMask(int a, int b)
{
    const int n = b - a;
    const std::uint64_t ones = n == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
    return ones << (64 - b);
}

// The code points of a UTF-8 text as the codec produces it (always well formed).
std::vector<char32_t> CodePoints(const std::string& utf8)
{
    std::vector<char32_t> points;
    for (size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        const int length = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        char32_t point = length == 1 ? b : b & (0x7F >> length);
        for (int k = 1; k < length && i + static_cast<size_t>(k) < utf8.size(); ++k) {
            point = (point << 6) | (static_cast<unsigned char>(utf8[i + static_cast<size_t>(k)]) & 0x3F);
        }
        points.push_back(point);
        i += static_cast<size_t>(length);
    }
    return points;
}

// The platform's MulDiv: a * b / c rounded half away from zero, for positive values.
int MulDiv(int a, int b, int c)
{
    return static_cast<int>((static_cast<long long>(a) * b + c / 2) / c);
}

}  // namespace

// The loaded face and the glyphs drawn last. Every character of a classification is drawn
// three times in a row, so the last few rasterised glyphs are kept; the result is the same as
// rasterising each time, since the same glyph at the same size always gives the same bits.
struct MeasuringCell::Font {
    struct Glyph {
        FT_UInt index = 0;
        bool valid = false;
        int left = 0;  // from the pen position to the bitmap's first column
        int top = 0;   // from the baseline up to the bitmap's first row
        int width = 0;
        int rows = 0;
        int pitch = 0;
        int advance = 0;
        std::vector<unsigned char> bits;
    };
    static constexpr size_t kCacheSlots = 64;

    FontFace face;
    bool bold = false;
    std::array<Glyph, kCacheSlots> cache {};

    // The glyph of a code point; a code point the font lacks gets the font's missing-glyph
    // symbol, as the platform draws it without font linking.
    const Glyph& Render(char32_t point, const std::string& fontName)
    {
        const FT_UInt index = FT_Get_Char_Index(face.Face(), point);
        Glyph& slot = cache[index % kCacheSlots];
        if (slot.valid && slot.index == index) {
            return slot;
        }
        const FT_GlyphSlot g = face.RenderMono(index, bold);
        if (g == nullptr) {
            throw EPlatformError(FormatMessage(kFontUnreadableMessage, fontName));
        }
        slot.valid = true;
        slot.index = index;
        slot.left = g->bitmap_left;
        slot.top = g->bitmap_top;
        slot.width = static_cast<int>(g->bitmap.width);
        slot.rows = static_cast<int>(g->bitmap.rows);
        slot.pitch = std::abs(g->bitmap.pitch);
        // Hinted advances are whole pixels already; 26.6 fixed point.
        slot.advance = static_cast<int>((g->advance.x + 32) >> 6);
        slot.bits.assign(g->bitmap.buffer, g->bitmap.buffer + static_cast<size_t>(slot.pitch) * static_cast<size_t>(slot.rows));
        return slot;
    }
};

MeasuringCell::MeasuringCell() : m_fontName(std::string(kMsGothic) + " (" + SubstituteFontFamily(kMsGothic) + ")") {}
MeasuringCell::~MeasuringCell() = default;

int MeasuringCell::Prepare(const std::string& requestedFont, bool bold)
{
    m_font.reset();
    m_requestedFont = requestedFont;
    m_bold = bold;
    m_ascent = 0;
    m_descent = 0;
    const std::string family = SubstituteFontFamily(requestedFont);
    m_fontName = family == requestedFont ? requestedFont : requestedFont + " (" + family + ")";
    const std::string file = FindFontFile(family);
    if (file.empty()) {
        m_fontError = FormatMessage(kFontNotFoundMessage, m_fontName);
        throw EPlatformError(m_fontError);
    }
    m_fontError = FormatMessage(kFontUnreadableMessage, m_fontName);
    auto font = std::make_unique<Font>();
    font->bold = bold;
    // The character height in pixels, as the platform turns a point size into one.
    const int pixels = MulDiv(kFontPoints, kDotsPerInch, 72);
    if (!font->face.Open(file, pixels)) {
        throw EPlatformError(m_fontError);
    }
    // The platform's text cell uses the OS/2 table's Windows ascent and descent, not the
    // hhea values (which FreeType reports): for IPAGothic 1802 and 401 font units, 117 + 26
    // pixels at 133 pixels per em, so a drawing's box covers the whole cell square.
    const FT_Face face = font->face.Face();
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const int unitsPerEm = face->units_per_EM;
    if (os2 != nullptr && os2->version != 0xFFFF && unitsPerEm > 0) {
        m_ascent = MulDiv(os2->usWinAscent, pixels, unitsPerEm);
        m_descent = MulDiv(os2->usWinDescent, pixels, unitsPerEm);
    } else {
        m_ascent = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
        m_descent = static_cast<int>((-face->size->metrics.descender + 63) >> 6);
    }
    m_font = std::move(font);
    m_fontError.clear();
    return TextWidth("\x96\xe2");  // 問
}

void MeasuringCell::RequireFont() const
{
    if (!m_font) {
        throw EPlatformError(m_fontError.empty() ? FormatMessage(kFontNotFoundMessage, m_fontName) : m_fontError);
    }
}

int MeasuringCell::TextWidth(const std::string& sjisText)
{
    if (sjisText.empty()) {
        return 0;
    }
    RequireFont();
    int width = 0;
    for (const char32_t point : CodePoints(SjisToUtf8(sjisText))) {
        width += m_font->Render(point, m_fontName).advance;
    }
    return width;
}

bool MeasuringCell::HasGlyphs(const std::string& sjisText) const
{
    RequireFont();
    for (const char32_t point : CodePoints(SjisToUtf8(sjisText))) {
        if (FT_Get_Char_Index(m_font->face.Face(), point) == 0) {
            return false;
        }
    }
    return true;
}

void MeasuringCell::DrawText(const std::string& sjisText)
{
    if (sjisText.empty()) {
        return;
    }
    RequireFont();
    // Bytes that are not valid Shift-JIS reach the font as "?", one for each such byte, as
    // the codec gives them; the platform would show a substitute character there too, and
    // "?" keeps such a piece visible and measurable instead of drawing nothing.
    const std::vector<char32_t> points = CodePoints(SjisToUtf8(sjisText));
    const int width = TextWidth(sjisText);
    for (int y = 0; y < m_ascent + m_descent && y < kHeight; ++y) {
        PaintRow(y, 0, width, false);
    }
    int pen = 0;
    for (const char32_t point : points) {
        const Font::Glyph& glyph = m_font->Render(point, m_fontName);
        for (int r = 0; r < glyph.rows; ++r) {
            BlitRow(m_ascent - glyph.top + r, pen + glyph.left, glyph.bits.data() + static_cast<size_t>(r * glyph.pitch),
                    glyph.width);
        }
        pen += glyph.advance;
    }
}

void MeasuringCell::PaintRow(int y, int x0, int x1, bool black)
{
    if (y < 0 || y >= kHeight) {
        return;
    }
    x0 = std::max(x0, 0);
    x1 = std::min(x1, kWidth);
    Row& row = m_rows[static_cast<size_t>(y)];
    for (int w = 0; w < kWordsPerRow && x0 < x1; ++w) {
        const int a = std::max(x0 - 64 * w, 0);
        const int b = std::min(x1 - 64 * w, 64);
        if (a >= b) {
            continue;
        }
        if (black) {
            row[static_cast<size_t>(w)] |= SpanMask(a, b);
        } else {
            row[static_cast<size_t>(w)] &= ~SpanMask(a, b);
        }
    }
    row[kWordsPerRow - 1] &= kLastWordMask;
}

void MeasuringCell::BlitRow(int y, int x, const unsigned char* bits, int width)
{
    if (y < 0 || y >= kHeight) {
        return;
    }
    Row& row = m_rows[static_cast<size_t>(y)];
    for (int j = 0; 8 * j < width; ++j) {
        int p = x + 8 * j;
        if (p >= kWidth) {
            break;
        }
        if (p <= -8) {
            continue;
        }
        const int used = std::min(8, width - 8 * j);
        unsigned b = bits[j] & (0xFFu << (8 - used)) & 0xFFu;
        if (p < 0) {
            b = (b << -p) & 0xFFu;
            p = 0;
        }
        if (b == 0) {
            continue;
        }
        const int w = p / 64;
        const int s = p % 64;
        if (s <= 56) {
            row[static_cast<size_t>(w)] |= std::uint64_t{b} << (56 - s);
        } else {
            row[static_cast<size_t>(w)] |= std::uint64_t{b} >> (s - 56);
            if (w + 1 < kWordsPerRow) {
                row[static_cast<size_t>(w + 1)] |= std::uint64_t{b} << (64 - (s - 56));
            }
        }
    }
    row[kWordsPerRow - 1] &= kLastWordMask;
}

bool MeasuringCell::IsBlack(int x, int y) const
{
    if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) {
        return false;
    }
    return ((m_rows[static_cast<size_t>(y)][static_cast<size_t>(x / 64)] >> (63 - x % 64)) & 1U) != 0;
}

void MeasuringCell::SetPixel(int x, int y, bool black)
{
    if (x >= 0 && x < kWidth) {
        PaintRow(y, x, x + 1, black);
    }
}

int MeasuringCell::CountBlack(int x0, int y0, int width, int height) const
{
    const long long xEnd = std::min<long long>(static_cast<long long>(x0) + width, kWidth);
    const long long yEnd = std::min<long long>(static_cast<long long>(y0) + height, kHeight);
    const int xFrom = std::max(x0, 0);
    const int yFrom = std::max(y0, 0);
    if (xFrom >= xEnd || yFrom >= yEnd) {
        return 0;
    }
    Row masks {};
    for (int w = 0; w < kWordsPerRow; ++w) {
        const int a = std::max(xFrom - 64 * w, 0);
        const int b = static_cast<int>(std::min<long long>(xEnd - 64 * w, 64));
        masks[static_cast<size_t>(w)] = a < b ? SpanMask(a, b) : 0;
    }
    // Only the words the rectangle touches (a narrow one touches one or two).
    const auto firstWord = static_cast<size_t>(xFrom / 64);
    const auto lastWord = static_cast<size_t>((xEnd - 1) / 64);
    int count = 0;
    for (long long y = yFrom; y < yEnd; ++y) {
        const Row& row = m_rows[static_cast<size_t>(y)];
        for (size_t w = firstWord; w <= lastWord; ++w) {
            count += std::popcount(row[w] & masks[w]);
        }
    }
    return count;
}

QImage MeasuringCell::Image() const
{
    QImage image(kWidth, kHeight, QImage::Format_Mono);
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    const auto lineBytes = static_cast<size_t>(image.bytesPerLine());
    for (int y = 0; y < kHeight; ++y) {
        uchar* line = image.scanLine(y);
        std::fill(line, line + lineBytes, uchar{0});
        const Row& row = m_rows[static_cast<size_t>(y)];
        for (size_t i = 0; i < lineBytes && i < 8 * kWordsPerRow; ++i) {
            line[i] = static_cast<uchar>(row[i / 8] >> (56 - 8 * (i % 8)));
        }
    }
    return image;
}
