/*
 * Turns the ink a text leaves on the shared cell into whole percentages and a direction class.
 * Drawing and counting are separate steps, so a quadrant reading describes whatever the cell holds
 * at that moment, and the text must be drawn first.
 */
#include "glyph/GlyphMeasure.h"

#include "platform/Numbers.h"
#include "platform/PlatformError.h"
#include "table/Direction.h"

namespace {

int Density(int count, int size)
{
    if (size == 0) {
        // count is 0 too: 0 / 0.
        throw EPlatformError(PlatformMessages::kInvalidFloatOperation);
    }
    const long double ratio = static_cast<long double>(count) / static_cast<long double>(size) /
                              static_cast<long double>(size) * 100.0L;
    // An exact half goes to the even neighbour: 50 black pixels in a 20 x 20 square give 12.5,
    // which becomes 12.
    return static_cast<int>(RoundEven(ratio));
}

}  // namespace

int GlyphDensity(MeasuringCell& cell, int glyphCellSize, const std::string& text)
{
    cell.DrawText(text);
    return Density(cell.CountBlack(0, 0, glyphCellSize, glyphCellSize), glyphCellSize);
}

int QuadrantDensity(const MeasuringCell& cell, int x0, int y0, int size)
{
    return Density(cell.CountBlack(x0, y0, size, size), size);
}

GlyphMeasurement MeasureGlyph(MeasuringCell& cell, int glyphCellSize, const std::string& text, int maxRow)
{
    cell.DrawText(text);
    const int half = glyphCellSize / 2;
    GlyphMeasurement m;
    m.bottomRight = QuadrantDensity(cell, half, half, half);
    // This draws the text again, which repeats the same pixels, so the quadrant read before it
    // still agrees with the three read after.
    m.overall = GlyphDensity(cell, glyphCellSize, text);
    m.bottomLeft = QuadrantDensity(cell, 0, half, half);
    m.topRight = QuadrantDensity(cell, half, 0, half);
    m.topLeft = QuadrantDensity(cell, 0, 0, half);
    m.direction = ClassifyDirection(m.topLeft, m.topRight, m.bottomLeft, m.bottomRight, m.overall, maxRow);
    return m;
}

int GlyphDirection(MeasuringCell& cell, int glyphCellSize, const std::string& text, int maxRow)
{
    return MeasureGlyph(cell, glyphCellSize, text, maxRow).direction;
}
