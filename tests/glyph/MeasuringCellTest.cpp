/*
 * Checks the one-bit bitmap that glyphs are drawn into and counted in: the size of its text box,
 * what drawing whitens or leaves, clipping at the edges, counting and the bold weight. A cell
 * needs a successful Prepare before it can draw text, and a drawing replaces only the pixels of
 * its own box, so older ink can survive beside it. The tests therefore use snapshots, all-black
 * bitmaps or fresh cells to tell new pixels from old ones. Expected values come from outside the
 * cell where possible: a plain pixel array for the counts, and FreeType outlines painted by Qt for
 * bold.
 */
#include "glyph/MeasuringCell.h"
#include "glyph/GlyphMeasure.h"
#include "platform/PlatformError.h"
#include "platform/ShiftJis.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

// The drawing calls take Shift-JIS bytes, so the characters are written as escapes and do not
// depend on the encoding of the source.
const std::string kMon = "\x96\xe2";           // 問
const std::string kIdeoSpace = "\x81\x40";     // full-width space
const std::string kBlackSquare = "\x81\xa1";   // ■

constexpr int kW = MeasuringCell::kWidth;
constexpr int kH = MeasuringCell::kHeight;

// The pixels go in row by row, so (x, y) is found at y * kW + x; the narrow-text test indexes the
// result that way.
std::vector<bool> Snapshot(const MeasuringCell& cell)
{
    std::vector<bool> pixels;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            pixels.push_back(cell.IsBlack(x, y));
        }
    }
    return pixels;
}

// On a black bitmap the white a drawing lays down becomes visible, which a bitmap that starts
// white would hide.
void FillBlack(MeasuringCell& cell)
{
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            cell.SetPixel(x, y, true);
        }
    }
}

// The smallest rectangle holding every black pixel of the bitmap.
struct InkBox {
    // The edges start inverted, so the first black pixel sets all four; a bitmap without ink keeps
    // right = -1, less than left.
    int left = MeasuringCell::kWidth;
    int top = MeasuringCell::kHeight;
    int right = -1;
    int bottom = -1;
};

InkBox InkOf(const MeasuringCell& cell)
{
    InkBox box;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            if (cell.IsBlack(x, y)) {
                box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x), std::max(box.bottom, y)};
            }
        }
    }
    return box;
}

// The bold weight as a painter gives it, worked out without the cell: the character's outline
// from the font file at 133 pixels per em (hinted for monochrome, as the cell loads it) filled
// and stroked with a pen 1/24 em wide, without antialiasing, baseline at `ascent`; the
// percentage of black pixels in the 133 x 133 cell square.
double StrokedPercent(const std::string& utf8Character, int ascent)
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    const std::string file = FindFontFile(SubstituteFontFamily(kMsGothic));
    // The calls run in this order and stop at the first failure, since each needs the handle made
    // before it. A pixel width of 0 means the same as the height.
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, file.c_str(), 0, &face) != 0 ||
        FT_Set_Pixel_Sizes(face, 0, 133) != 0) {
        ADD_FAILURE() << "cannot read " << file;
        // A function with a result cannot use the fatal assertions, so the failure is recorded and
        // -1 returned, which is no possible percentage.
        return -1;
    }
    const QString text = QString::fromStdString(utf8Character);
    const FT_UInt index = FT_Get_Char_Index(face, text.toUcs4().at(0));
    QPainterPath path;
    // Qt fills odd-even by default, which would punch holes where contours of one glyph overlap;
    // font outlines are meant for the winding rule.
    path.setFillRule(Qt::WindingFill);
    if (FT_Load_Glyph(face, index, FT_LOAD_TARGET_MONO | FT_LOAD_NO_BITMAP) == 0) {
        FT_Outline_Funcs funcs {};
        // FreeType gives coordinates in 1/64 pixel with y upwards, while the image has y downwards
        // from its top. With ascent 117, a point at y = 640 is 10 pixels above the baseline and
        // lands on row 107. The callbacks are plain C function pointers and can capture nothing,
        // so path and ascent travel through the user pointer; returning 0 lets the decomposition
        // go on.
        funcs.move_to = [](const FT_Vector* to, void* user) {
            auto* p = static_cast<std::pair<QPainterPath*, int>*>(user);
            p->first->moveTo(to->x / 64.0, p->second - to->y / 64.0);
            return 0;
        };
        funcs.line_to = [](const FT_Vector* to, void* user) {
            auto* p = static_cast<std::pair<QPainterPath*, int>*>(user);
            p->first->lineTo(to->x / 64.0, p->second - to->y / 64.0);
            return 0;
        };
        funcs.conic_to = [](const FT_Vector* c, const FT_Vector* to, void* user) {
            auto* p = static_cast<std::pair<QPainterPath*, int>*>(user);
            p->first->quadTo(c->x / 64.0, p->second - c->y / 64.0, to->x / 64.0, p->second - to->y / 64.0);
            return 0;
        };
        funcs.cubic_to = [](const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
            auto* p = static_cast<std::pair<QPainterPath*, int>*>(user);
            p->first->cubicTo(c1->x / 64.0, p->second - c1->y / 64.0, c2->x / 64.0, p->second - c2->y / 64.0,
                              to->x / 64.0, p->second - to->y / 64.0);
            return 0;
        };
        std::pair<QPainterPath*, int> user {&path, ascent};
        FT_Outline_Decompose(&face->glyph->outline, &funcs, &user);
    }
    // The path holds its own copy of the points by now. The face has to go before the library that
    // owns it.
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    QImage image(133, 133, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // The pen is 133 / 24 = 5.54 pixels wide and centred on the outline, so about 2.77 pixels fall
    // outside the filled shape and widen it; the inner half covers ink that is black already.
    painter.setPen(QPen(Qt::black, 133.0 / 24, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.setBrush(Qt::black);
    painter.drawPath(path);
    painter.end();
    int black = 0;
    for (int y = 0; y < 133; ++y) {
        for (int x = 0; x < 133; ++x) {
            // Without antialiasing there are no grey pixels, so comparing with pure black counts
            // all the ink.
            black += image.pixel(x, y) == qRgb(0, 0, 0) ? 1 : 0;
        }
    }
    return 100.0 * black / (133 * 133);
}

}  // namespace

TEST(MeasuringCell, PreparedFontGivesA133PixelCellAndABoxThatCoversIt)
{
    MeasuringCell cell;
    EXPECT_EQ(cell.CountBlack(0, 0, kW, kH), 0);  // white at first
    EXPECT_EQ(cell.Prepare(), 133);
    // The platform's text cell: the OS/2 table's Windows ascent and descent (1802 and 401
    // units of 2048) at 133 pixels per em, deeper than the square.
    EXPECT_EQ(cell.Ascent(), 117);
    // 401 * 133 / 2048 = 26.04, and the ascent is 1802 * 133 / 2048 = 117.02. Together they make
    // the box 143 rows deep, ten more than the 133-pixel square.
    EXPECT_EQ(cell.Descent(), 26);

    // Drawing an inkless character over an all-black bitmap whitens exactly its box.
    FillBlack(cell);
    // The full-width space has no ink, so white pixels afterwards can only come from the box being
    // cleared: 133 columns by 143 rows.
    cell.DrawText(kIdeoSpace);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            ASSERT_EQ(cell.IsBlack(x, y), !(x < 133 && y < 143)) << x << "," << y;
        }
    }
}

TEST(MeasuringCell, MissingFontIsNamedAndDrawingWithoutOneFails)
{
    MeasuringCell unprepared;
    // An empty text has nothing to draw and must not ask for a font, even on a cell that was never
    // prepared.
    EXPECT_NO_THROW(unprepared.DrawText(""));
    try {
        unprepared.DrawText(kMon);
        FAIL() << "drew without a font";
    } catch (const EPlatformError& error) {
        EXPECT_STREQ(error.what(), "フォント ＭＳ ゴシック (IPAGothic) が見つかりません");
    }

    MeasuringCell cell;
    try {
        cell.Prepare("存在しない書体");
        FAIL() << "prepared a font that does not exist";
    } catch (const EPlatformError& error) {
        EXPECT_STREQ(error.what(), "フォント 存在しない書体 が見つかりません");
    }
    try {
        // The failed Prepare leaves the cell without a font, and drawing then names the font that
        // was asked for, not the default one.
        cell.DrawText(kMon);
        FAIL() << "drew without a font";
    } catch (const EPlatformError& error) {
        EXPECT_STREQ(error.what(), "フォント 存在しない書体 が見つかりません");
    }
    EXPECT_EQ(cell.CountBlack(0, 0, kW, kH), 0);
}

TEST(MeasuringCell, NarrowTextLeavesThePreviousGlyphBesideItsBox)
{
    MeasuringCell cell;
    cell.Prepare();
    MeasuringCell fresh;
    fresh.Prepare();
    fresh.DrawText("A");
    const int narrow = cell.TextWidth("A");
    ASSERT_GT(narrow, 0);
    ASSERT_LT(narrow, 133);

    cell.DrawText(kMon);
    const std::vector<bool> before = Snapshot(cell);
    // Without old ink to the right of the letter's box, the comparison below could not show that
    // it is kept.
    ASSERT_GT(cell.CountBlack(narrow, 0, kW, kH), 0);  // 問 has ink right of the letter's box
    cell.DrawText("A");
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            // Inside the letter's box the pixels must match a cell that only ever drew the letter;
            // outside it they must match the snapshot taken just before.
            const bool inBox = x < narrow && y < cell.Ascent() + cell.Descent();
            const bool expected = inBox ? fresh.IsBlack(x, y) : before[static_cast<size_t>(y * kW + x)];
            ASSERT_EQ(cell.IsBlack(x, y), expected) << x << "," << y;
        }
    }

    // An empty text draws nothing at all.
    const std::vector<bool> afterA = Snapshot(cell);
    cell.DrawText("");
    EXPECT_EQ(Snapshot(cell), afterA);
}

TEST(MeasuringCell, SecondCharacterStartsOneAdvanceOnAndIsClippedAtTheEdge)
{
    MeasuringCell cell;
    cell.Prepare();
    // The advance is 133 and the bitmap 177 pixels wide, so the second copy shows only its first
    // 44 columns and the third, starting at 266, falls wholly outside.
    cell.DrawText(kMon + kMon + kMon);
    for (int y = 0; y < kH; ++y) {
        for (int x = 133; x < kW; ++x) {
            ASSERT_EQ(cell.IsBlack(x, y), cell.IsBlack(x - 133, y)) << x << "," << y;
        }
    }
    // A rectangle reaching past the bitmap on all sides counts just the pixels that exist.
    EXPECT_EQ(cell.CountBlack(-50, -50, 1000, 1000), cell.CountBlack(0, 0, kW, kH));

    // After a letter the same glyph lands at an odd pen position, its bytes split across
    // other bit and word boundaries, and must come out pixel for pixel the same.
    MeasuringCell shifted;
    shifted.Prepare();
    const int pen = shifted.TextWidth("A");
    // A pen position divisible by 8 would keep the glyph's bytes aligned, and the shifted case
    // would go untested.
    ASSERT_NE(pen % 8, 0);
    shifted.DrawText("A" + kMon);
    MeasuringCell plain;
    plain.Prepare();
    plain.DrawText(kMon);
    int compared = 0;
    for (int y = 0; y < kH; ++y) {
        for (int x = pen + 10; x < kW; ++x) {  // right of the letter's ink
            ASSERT_EQ(shifted.IsBlack(x, y), plain.IsBlack(x - pen, y)) << x << "," << y;
            compared += plain.IsBlack(x - pen, y) ? 1 : 0;
        }
    }
    // Comparing white with white proves little, so the compared area must hold a good amount of
    // ink.
    EXPECT_GT(compared, 1000);

    // A byte that is not Shift-JIS draws as "?".
    MeasuringCell question;
    question.Prepare();
    question.DrawText("?");
    MeasuringCell invalid;
    invalid.Prepare();
    invalid.DrawText("\xff");
    EXPECT_GT(invalid.CountBlack(0, 0, kW, kH), 0);
    EXPECT_EQ(Snapshot(invalid), Snapshot(question));
    EXPECT_FALSE(cell.HasGlyphs("\xf0\x40"));  // user-defined area
    EXPECT_TRUE(cell.HasGlyphs(kMon + kBlackSquare));
}

TEST(MeasuringCell, CountsMatchPixelByPixelCounting)
{
    MeasuringCell cell;
    std::vector<bool> model(static_cast<size_t>(kW * kH), false);
    // A fixed seed gives the same pixels and rectangles on each run, so a failure can be repeated.
    std::mt19937 random(20100110);
    for (int i = 0; i < 12000; ++i) {
        // x runs from -10 to kW + 9, so some writes miss the bitmap on either side; the model
        // skips those, as the cell must.
        const int x = static_cast<int>(random() % (kW + 20)) - 10;
        const int y = static_cast<int>(random() % (kH + 20)) - 10;
        const bool black = random() % 4 != 0;
        cell.SetPixel(x, y, black);  // outside the bitmap: ignored
        if (x >= 0 && x < kW && y >= 0 && y < kH) {
            model[static_cast<size_t>(y * kW + x)] = black;
        }
    }
    // Tests the bounds for each pixel, so it clips without any arithmetic on the rectangle; a zero
    // or negative width or height never enters the loops and counts 0.
    const auto naive = [&](int x0, int y0, int w, int h) {
        int count = 0;
        for (int y = y0; y < y0 + h; ++y) {
            for (int x = x0; x < x0 + w; ++x) {
                if (x >= 0 && x < kW && y >= 0 && y < kH && model[static_cast<size_t>(y * kW + x)]) {
                    ++count;
                }
            }
        }
        return count;
    };
    struct Rect {
        int x0, y0, w, h;
    };
    // Chosen for the edges: spans across or ending at columns 64 and 128, rectangles partly or
    // wholly outside the bitmap, and empty or negative sizes.
    std::vector<Rect> rects = {
        {0, 0, kW, kH},  {0, 0, 133, 133}, {66, 66, 66, 66}, {-5, -5, 20, 20}, {60, 0, 10, kH},
        {63, 0, 2, kH},  {127, 3, 2, 5},   {120, 3, 60, 5},  {176, 168, 5, 5}, {0, 0, 0, 10},
        {10, 10, -3, 5}, {64, 0, 64, 1},   {177, 0, 5, 5},   {0, 169, 5, 5},   {128, 0, 49, kH},
    };
    for (int i = 0; i < 300; ++i) {
        rects.push_back({static_cast<int>(random() % 200) - 10, static_cast<int>(random() % 190) - 10,
                         static_cast<int>(random() % 190), static_cast<int>(random() % 180)});
    }
    for (const Rect& r : rects) {
        EXPECT_EQ(cell.CountBlack(r.x0, r.y0, r.w, r.h), naive(r.x0, r.y0, r.w, r.h))
            << r.x0 << "," << r.y0 << " " << r.w << "x" << r.h;
    }
    for (const auto& [x, y] : std::vector<std::pair<int, int>> {{-1, 0}, {0, -1}, {kW, 0}, {0, kH}}) {
        EXPECT_FALSE(cell.IsBlack(x, y));
    }

    const QImage image = cell.Image();
    ASSERT_EQ(image.width(), kW);
    ASSERT_EQ(image.height(), kH);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            ASSERT_EQ(image.pixel(x, y), model[static_cast<size_t>(y * kW + x)] ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        }
    }
}

TEST(MeasuringCell, BoldWidensEveryStrokeByAPen1_24EmWideAndKeepsTheGlyphCentredInTheSameCell)
{
    MeasuringCell regular;
    MeasuringCell bold;
    ASSERT_EQ(regular.Prepare(), 133);
    ASSERT_EQ(bold.Prepare(kMsGothic, true), 133) << "the advance, and so the art's grid, stays";
    EXPECT_TRUE(bold.Bold());
    EXPECT_EQ(bold.Ascent(), regular.Ascent());
    EXPECT_EQ(bold.Descent(), regular.Descent());

    // From a thin stroke to the densest kanji and the solid symbols. Every edge of the ink
    // moves out by 1/48 em (2.8 pixels): 2 to 4 whole pixels, the same on the left and the
    // right, at the top and the bottom, within a pixel.
    for (const char* character : {"一", "川", "問", "鬱", "■", "●"}) {
        SCOPED_TRACE(character);
        const std::string sjis = Utf8ToSjis(character);
        // GlyphDensity also draws the character, so InkOf must read the cell before the next one
        // is drawn. Each full-width box clears the ink of the character before it.
        const int thin = GlyphDensity(regular, 133, sjis);
        const InkBox was = InkOf(regular);
        const int wide = GlyphDensity(bold, 133, sjis);
        const InkBox now = InkOf(bold);
        // The signs are arranged so that growth outwards is positive on all four sides.
        const int grownLeft = was.left - now.left;
        const int grownRight = now.right - was.right;
        const int grownTop = was.top - now.top;
        const int grownBottom = now.bottom - was.bottom;
        for (const int grown : {grownLeft, grownRight, grownTop, grownBottom}) {
            EXPECT_GE(grown, 2);
            EXPECT_LE(grown, 4);
        }
        EXPECT_LE(std::abs(grownLeft - grownRight), 1);
        EXPECT_LE(std::abs(grownTop - grownBottom), 1);
        EXPECT_GT(wide, thin);
        // The density is a whole percentage and the stroked one is not, so rounding alone can part
        // them by half a point; the rest of the tolerance is for differences in rasterising.
        EXPECT_NEAR(wide, StrokedPercent(character, bold.Ascent()), 1.0) << thin << " in the regular weight";
    }

    // Preparing the regular weight again draws exactly what a regular cell draws.
    bold.Prepare();
    EXPECT_FALSE(bold.Bold());
    for (MeasuringCell* cell : {&regular, &bold}) {
        // Starting both cells from black makes their bitmaps equal beforehand, so the snapshots
        // also compare which pixels the drawing whitens.
        FillBlack(*cell);
        cell->DrawText(kMon);
    }
    EXPECT_EQ(Snapshot(bold), Snapshot(regular));
}
