#include "glyph/GlyphMeasure.h"
#include "platform/PlatformError.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const std::string kMon = "\x96\xe2";          // 問
const std::string kKan = "\x8a\xbf";          // 漢
const std::string kIdeoSpace = "\x81\x40";    // full-width space
const std::string kBlackSquare = "\x81\xa1";  // ■

constexpr int kSize = 133;
constexpr int kMaxRow = 50;

struct Rect {
    int x0, y0, w, h;
};

void Paint(MeasuringCell& cell, const Rect& r)
{
    for (int y = r.y0; y < r.y0 + r.h; ++y) {
        for (int x = r.x0; x < r.x0 + r.w; ++x) {
            cell.SetPixel(x, y, true);
        }
    }
}

}  // namespace

TEST(GlyphMeasure, QuadrantsOfA133PixelSquareLeaveOutItsLastColumnAndRow)
{
    struct Case {
        const char* what;
        std::vector<Rect> black;
        GlyphMeasurement expected;  // overall, TL, TR, BL, BR, direction
    };
    const Case cases[] = {
        // 265 pixels = 1.498 % of the square, in no quadrant.
        {"column and row 132", {{132, 0, 1, 133}, {0, 132, 133, 1}}, {1, 0, 0, 0, 0, 0}},
        {"top-left quadrant", {{0, 0, 66, 66}}, {25, 100, 0, 0, 0, 5}},
        {"bottom-right quadrant", {{66, 66, 66, 66}}, {25, 0, 0, 0, 100, 8}},
        {"upper half of the top-left quadrant", {{0, 0, 66, 33}}, {12, 50, 0, 0, 0, 5}},
        // Column 66 is the first of the right-hand quadrants.
        {"column 66", {{66, 0, 1, 132}}, {1, 0, 2, 0, 2, 2}},
        {"left half", {{0, 0, 66, 133}}, {50, 100, 0, 100, 0, 1}},
        {"whole bitmap", {{0, 0, 177, 169}}, {100, 100, 100, 100, 100, 0}},
    };
    for (const Case& c : cases) {
        MeasuringCell cell;
        ASSERT_EQ(cell.Prepare(), kSize);
        for (const Rect& r : c.black) {
            Paint(cell, r);
        }
        // The empty text draws nothing, so the painted pixels are what is measured.
        EXPECT_EQ(MeasureGlyph(cell, kSize, "", kMaxRow), c.expected) << c.what;
        EXPECT_EQ(GlyphDensity(cell, kSize, ""), c.expected.overall) << c.what;
        EXPECT_EQ(GlyphDirection(cell, kSize, "", kMaxRow), c.expected.direction) << c.what;
    }
}

TEST(GlyphMeasure, DensityRoundsHalvesToEvenAndCountsNothingOutsideTheBitmap)
{
    struct Case {
        Rect square;
        int blackInIt;  // pixels painted in the square's first rows
        int expected;
    };
    const Case cases[] = {
        {{0, 0, 4, 4}, 1, 6},    // 6.25
        {{0, 0, 4, 4}, 2, 12},   // 12.5
        {{0, 0, 4, 4}, 6, 38},   // 37.5
        {{0, 0, 4, 4}, 10, 62},  // 62.5
        {{0, 0, 4, 4}, 14, 88},  // 87.5
        {{0, 0, 4, 4}, 16, 100},
    };
    for (const Case& c : cases) {
        MeasuringCell cell;
        for (int i = 0; i < c.blackInIt; ++i) {
            cell.SetPixel(c.square.x0 + i % c.square.w, c.square.y0 + i / c.square.w, true);
        }
        EXPECT_EQ(QuadrantDensity(cell, c.square.x0, c.square.y0, c.square.w), c.expected) << c.blackInIt;
    }

    // A square reaching past the bitmap's corner: 7 x 9 of its 20 x 20 pixels exist.
    MeasuringCell black;
    Paint(black, {0, 0, 177, 169});
    EXPECT_EQ(QuadrantDensity(black, 170, 160, 20), 16);  // 15.75
    try {
        QuadrantDensity(black, 0, 0, 0);
        FAIL() << "0 / 0 gave a density";
    } catch (const EPlatformError& error) {
        EXPECT_STREQ(error.what(), "不正な浮動小数点数演算命令");
    }
}

TEST(GlyphMeasure, EachDrawingCoversThePreviousGlyphWithinItsBox)
{
    MeasuringCell cell;
    cell.Prepare();

    const GlyphMeasurement mon = MeasureGlyph(cell, kSize, kMon, kMaxRow);
    EXPECT_GT(mon.overall, 0);
    EXPECT_EQ(GlyphDensity(cell, kSize, kMon), mon.overall);
    // The same character again, and again after another one.
    EXPECT_EQ(MeasureGlyph(cell, kSize, kMon, kMaxRow), mon);
    const GlyphMeasurement square = MeasureGlyph(cell, kSize, kBlackSquare, kMaxRow);
    EXPECT_NE(square, mon);
    EXPECT_EQ(MeasureGlyph(cell, kSize, kMon, kMaxRow), mon);

    // An empty text measures the glyph drawn last.
    EXPECT_EQ(MeasureGlyph(cell, kSize, "", kMaxRow), mon);
    EXPECT_EQ(GlyphDensity(cell, kSize, ""), mon.overall);

    // A character without ink measures 0 everywhere, whatever stood there before.
    MeasureGlyph(cell, kSize, kBlackSquare, kMaxRow);
    EXPECT_EQ(MeasureGlyph(cell, kSize, kIdeoSpace, kMaxRow), (GlyphMeasurement {0, 0, 0, 0, 0, 0}));

    // A single-byte letter leaves the rest of the previous glyph in the square, and that
    // rest is counted with it.
    const int letterAlone = GlyphDensity(cell, kSize, "A");
    GlyphDensity(cell, kSize, kBlackSquare);
    EXPECT_GT(GlyphDensity(cell, kSize, "A"), letterAlone);
    EXPECT_EQ(GlyphDensity(cell, kSize, kKan + kKan), GlyphDensity(cell, kSize, kKan));
}

TEST(GlyphMeasure, ClassifierDivisionByZeroWhenTheTableHasOneRow)
{
    MeasuringCell cell;
    cell.Prepare();
    const std::pair<std::string, const char*> cases[] = {
        {kMon, "0 による浮動小数点数除算"},
        {kIdeoSpace, "不正な浮動小数点数演算命令"},
    };
    for (const auto& [text, message] : cases) {
        try {
            GlyphDirection(cell, kSize, text, 0);
            FAIL() << "classified with MaxRow 0";
        } catch (const EPlatformError& error) {
            EXPECT_STREQ(error.what(), message);
        }
    }
}
