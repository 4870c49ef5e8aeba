// The glyph figures the tests expect are worked out from the font file with FreeType alone;
// here they are held against the program's measuring cell, and one guard names the font the
// figures written into comments and the committed default set file belong to.

#include "glyph/GlyphMeasure.h"
#include "glyph/MeasuringCell.h"
#include "platform/ShiftJis.h"

#include "support/FontFigures.h"

#include <gtest/gtest.h>

TEST(FontFigures, TheFontIsTheOneTheFiguresBelongTo)
{
    EXPECT_EQ(FontDiffersFromTheOneTheFiguresBelongTo(), "");
}

TEST(FontFigures, TheMeasuringCellCountsWhatFreeTypeDraws)
{
    MeasuringCell cell;
    const int size = cell.Prepare();
    ASSERT_EQ(size, 133);
    for (const char* character : {"問", "漢", "一", "二", "■", "ア", "Ｗ", "鬱", "丶", "〒"}) {
        const FontFigures expected = MeasureWithFreeType(character);
        // Each measured on a fresh cell, so nothing of an earlier glyph is left over.
        MeasuringCell fresh;
        fresh.Prepare();
        const GlyphMeasurement measured = MeasureGlyph(fresh, size, Utf8ToSjis(character), 50);
        EXPECT_EQ(measured.overall, expected.overall) << character;
        EXPECT_EQ(measured.topLeft, expected.topLeft) << character;
        EXPECT_EQ(measured.topRight, expected.topRight) << character;
        EXPECT_EQ(measured.bottomLeft, expected.bottomLeft) << character;
        EXPECT_EQ(measured.bottomRight, expected.bottomRight) << character;
    }
}
