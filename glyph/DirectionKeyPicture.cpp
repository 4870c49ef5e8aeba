/*
 * Draws the key as one image, column by column, each with a class digit and one or two groups of
 * four squares, and the caption last. The patterns, digits and positions are constants, so the
 * font is the only outside input. DrawCaption therefore works in a scratch buffer of its own and
 * touches the image only once all its characters have been rendered. The helpers share no state:
 * each draws straight into the image it is handed, which DirectionKeyPicture creates and clears
 * first.
 */
#include "glyph/DirectionKeyPicture.h"

#include "glyph/FontFace.h"
#include "platform/FontSubstitution.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

// One bit per quadrant, so a group's dark squares fit in one mask and DrawGroup can test each
// square with a single AND.
enum Quadrant : unsigned {
    kTopLeft = 1,
    kTopRight = 2,
    kBottomLeft = 4,
    kBottomRight = 8,
};
constexpr unsigned kAll = kTopLeft | kTopRight | kBottomLeft | kBottomRight;

// Class 5, for example, has first = 1, the top-left square alone, and second = 15 & ~8 = 7, all
// but the bottom-right. Zero is special only in second; in first it would draw four light squares.
struct Pattern {
    unsigned first;   // dark quadrants of the upper group
    unsigned second;  // dark quadrants of the lower group; 0: the group is not drawn
};

// By direction class: 0 even, 1 left, 2 right, 3 top, 4 bottom, 5 top-left, 6 top-right,
// 7 bottom-left, 8 bottom-right.
constexpr std::array<Pattern, 9> kPatterns {{
    {kAll, 0},
    {kTopLeft | kBottomLeft, 0},
    {kTopRight | kBottomRight, 0},
    {kTopLeft | kTopRight, 0},
    {kBottomLeft | kBottomRight, 0},
    {kTopLeft, kAll & ~kBottomRight},
    {kTopRight, kAll & ~kBottomLeft},
    {kBottomLeft, kAll & ~kTopRight},
    {kBottomRight, kAll & ~kTopLeft},
}};

// Within a column: the squares' left edges and the two groups' top edges, in pixels.
constexpr int kSquareSize = 8;
// Relative to the column's left edge the squares cover x 1 to 8 and 10 to 17, which leaves the
// same one-pixel gap as between the upper and lower squares.
constexpr int kLeftSquareX = 1;
constexpr int kRightSquareX = 10;
constexpr int kFirstGroupY = 16;
// The second group's lower squares start at 37 + 9 = 46 and end at y = 53, inside the picture's 55
// rows.
constexpr int kSecondGroupY = 37;
constexpr int kLowerSquareOffset = 9;  // 8 pixels and a one-pixel gap

// The class numbers in a plain 7 x 13 pixel face, drawn at x = 20k + 6, y = 1.
constexpr int kDigitX = 6;
constexpr int kDigitY = 1;
constexpr int kDigitWidth = 7;
constexpr int kDigitHeight = 13;
// Indexed by class, then by row from the top. Every string needs kDigitWidth characters, because
// DrawDigit reads that many without looking for the end.
constexpr std::array<std::array<const char*, kDigitHeight>, 9> kDigits {{
    {"..###..", ".#...#.", "#.....#", "#.....#", "#.....#", "#.....#", "#.....#", "#.....#", "#.....#",
     "#.....#", "#.....#", ".#...#.", "..###.."},
    {"...#...", "..##...", ".#.#...", "...#...", "...#...", "...#...", "...#...", "...#...", "...#...",
     "...#...", "...#...", "...#...", ".#####."},
    {"..###..", ".#...#.", "#.....#", "......#", "......#", ".....#.", "....#..", "...#...", "..#....",
     ".#.....", "#......", "#......", "#######"},
    {"..###..", ".#...#.", "#.....#", "......#", "......#", ".....#.", "..###..", ".....#.", "......#",
     "......#", "#.....#", ".#...#.", "..###.."},
    {".....#.", "....##.", "...#.#.", "..#..#.", ".#...#.", "#....#.", "#....#.", "#######", ".....#.",
     ".....#.", ".....#.", ".....#.", ".....#."},
    {"#######", "#......", "#......", "#......", "#.###..", "##...#.", "......#", "......#", "......#",
     "......#", "#.....#", ".#...#.", "..###.."},
    {"..###..", ".#...#.", "#......", "#......", "#......", "#.###..", "##...#.", "#.....#", "#.....#",
     "#.....#", "#.....#", ".#...#.", "..###.."},
    {"#######", "......#", "......#", ".....#.", ".....#.", "....#..", "....#..", "...#...", "...#...",
     "...#...", "..#....", "..#....", "..#...."},
    {"..###..", ".#...#.", "#.....#", "#.....#", "#.....#", ".#...#.", "..###..", ".#...#.", "#.....#",
     "#.....#", "#.....#", ".#...#.", "..###.."},
}};

// The caption's box: x = 6 .. 52, y = 38 .. 52.
constexpr int kCaptionX = 6;
// These rows overlap those of the second groups. The caption fits because classes 0 to 2 have no
// second group.
constexpr int kCaptionY = 38;
constexpr int kCaptionWidth = 47;
constexpr int kCaptionHeight = 15;
constexpr int kCaptionPixelSize = 15;
constexpr std::array<char32_t, 3> kCaption {U'偏', U'り', U'型'};

// Writes whole QRgb values into the scan lines without clipping, so the image must have 32-bit
// pixels and the rectangle must lie wholly inside it.
void FillRect(QImage& image, int x0, int y0, int width, int height, QRgb colour)
{
    for (int y = y0; y < y0 + height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        std::fill(line + x0, line + x0 + width, colour);
    }
}

void DrawGroup(QImage& image, int columnX, int groupY, unsigned dark)
{
    const std::array<std::pair<unsigned, std::pair<int, int>>, 4> squares {{
        {kTopLeft, {kLeftSquareX, 0}},
        {kTopRight, {kRightSquareX, 0}},
        {kBottomLeft, {kLeftSquareX, kLowerSquareOffset}},
        {kBottomRight, {kRightSquareX, kLowerSquareOffset}},
    }};
    for (const auto& [quadrant, at] : squares) {
        FillRect(image, columnX + at.first, groupY + at.second, kSquareSize, kSquareSize,
                 (dark & quadrant) != 0 ? kDirectionKeyDark : kDirectionKeyLight);
    }
}

void DrawDigit(QImage& image, int columnX, int digit)
{
    for (int r = 0; r < kDigitHeight; ++r) {
        const char* row = kDigits[static_cast<size_t>(digit)][static_cast<size_t>(r)];
        for (int c = 0; c < kDigitWidth; ++c) {
            // Other characters leave the pixel as it was, so the ground shows around and inside
            // the digit.
            if (row[c] == '#') {
                image.setPixel(columnX + kDigitX + c, kDigitY + r, kDirectionKeyDark);
            }
        }
    }
}

// The caption rasterised in monochrome, one byte per pixel, its ink box found and centred in
// the caption's box; whatever a font draws outside that box is cut off.
void DrawCaption(QImage& image)
{
    const std::string file = FindFontFile(SubstituteFontFamily(kMsGothic));
    if (file.empty()) {
        return;
    }
    // The scratch is 180 x 60 pixels. The pen starts 15 pixels in and the baseline lies at 30,
    // which leaves room for ink left of the pen or below the baseline.
    constexpr int kScratchWidth = 4 * kCaptionPixelSize * static_cast<int>(kCaption.size());
    constexpr int kScratchHeight = 4 * kCaptionPixelSize;
    std::vector<unsigned char> ink(static_cast<size_t>(kScratchWidth * kScratchHeight), 0);
    FontFace face;
    bool drawn = false;
    if (face.Open(file, kCaptionPixelSize)) {
        drawn = true;
        int pen = kCaptionPixelSize;
        const int baseline = 2 * kCaptionPixelSize;
        for (const char32_t point : kCaption) {
            const FT_GlyphSlot g = face.RenderMono(FT_Get_Char_Index(face.Face(), point));
            // One failed character drops the whole caption, so a partial one is never shown.
            if (g == nullptr) {
                drawn = false;
                break;
            }
            const int pitch = std::abs(g->bitmap.pitch);
            for (int r = 0; r < static_cast<int>(g->bitmap.rows); ++r) {
                for (int c = 0; c < static_cast<int>(g->bitmap.width); ++c) {
                    // Monochrome rows hold eight pixels a byte, leftmost in the highest bit:
                    // column 10 is in byte 1 under mask 0x20.
                    const unsigned char byte = g->bitmap.buffer[r * pitch + c / 8];
                    const int x = pen + g->bitmap_left + c;
                    const int y = baseline - g->bitmap_top + r;
                    if ((byte & (0x80 >> (c % 8))) != 0 && x >= 0 && x < kScratchWidth && y >= 0 &&
                        y < kScratchHeight) {
                        ink[static_cast<size_t>(y * kScratchWidth + x)] = 1;
                    }
                }
            }
            // The advance is in 1/64 pixel; adding 32 rounds to the nearest pixel, so 992 (15.5
            // pixels) moves the pen by 16.
            pen += static_cast<int>((g->advance.x + 32) >> 6);
        }
    }
    if (!drawn) {
        return;
    }
    int left = kScratchWidth;
    int right = -1;
    int top = kScratchHeight;
    int bottom = -1;
    for (int y = 0; y < kScratchHeight; ++y) {
        for (int x = 0; x < kScratchWidth; ++x) {
            if (ink[static_cast<size_t>(y * kScratchWidth + x)] != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    // With no ink the bounds still hold their starting values, which mean nothing to the centring
    // below.
    if (right < 0) {
        return;
    }
    // Ink 43 wide starting at x = 16 gives 6 + 2 - 16 = -8, so it lands at x = 8. Ink wider than
    // the box is held at the box's left edge by the max, and only its right side is cut.
    const int dx = kCaptionX + std::max(0, (kCaptionWidth - (right - left + 1)) / 2) - left;
    const int dy = kCaptionY + std::max(0, (kCaptionHeight - (bottom - top + 1)) / 2) - top;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            const int tx = x + dx;
            const int ty = y + dy;
            if (ink[static_cast<size_t>(y * kScratchWidth + x)] != 0 && tx >= kCaptionX &&
                tx < kCaptionX + kCaptionWidth && ty >= kCaptionY && ty < kCaptionY + kCaptionHeight) {
                image.setPixel(tx, ty, kDirectionKeyDark);
            }
        }
    }
}

}  // namespace

QImage DirectionKeyPicture()
{
    // ARGB32 is what FillRect's QRgb writes rely on. A new QImage has undefined pixels, so the
    // fill must come before any drawing.
    QImage image(kDirectionKeyWidth, kDirectionKeyHeight, QImage::Format_ARGB32);
    image.fill(kDirectionKeyGround);
    for (int k = 0; k < static_cast<int>(kPatterns.size()); ++k) {
        const int columnX = kDirectionKeyColumnWidth * k;
        DrawDigit(image, columnX, k);
        DrawGroup(image, columnX, kFirstGroupY, kPatterns[static_cast<size_t>(k)].first);
        if (kPatterns[static_cast<size_t>(k)].second != 0) {
            DrawGroup(image, columnX, kSecondGroupY, kPatterns[static_cast<size_t>(k)].second);
        }
    }
    DrawCaption(image);
    return image;
}
