#pragma once

#include "glyph/MeasuringCell.h"

#include <string>

// Measuring a text, normally one double-byte character, on the measuring cell: its density
// (percentage 0..100 of black pixels in the cell square of glyphCellSize x glyphCellSize
// pixels at (0, 0)) and its direction class 0..8. The window owns the cell and
// GlyphCellSize and passes them in; maxRow is the MaxRow of the loaded character table.
//
// Every drawing covers only its own background box, so what a text measures can include the
// part of the previous glyph that lies outside that box (an empty text draws nothing and
// measures the previous glyph again).

// Draws the text, then counts the black pixels of the whole cell square:
// round(count / size / size x 100) in extended precision, ties to even.
int GlyphDensity(MeasuringCell& cell, int glyphCellSize, const std::string& text);

// The density of the square of size x size pixels at (x0, y0) as the bitmap holds it now;
// draws nothing. Pixels outside the bitmap count as white. A size of 0 divides 0 by 0 and
// raises "不正な浮動小数点数演算命令".
int QuadrantDensity(const MeasuringCell& cell, int x0, int y0, int size);

// The five densities the direction class is decided from, and the class.
struct GlyphMeasurement {
    int overall = 0;
    int topLeft = 0;
    int topRight = 0;
    int bottomLeft = 0;
    int bottomRight = 0;
    int direction = 0;

    bool operator==(const GlyphMeasurement&) const = default;
};

// GlyphDirection with the values it decided from: draws the text; with half =
// glyphCellSize div 2 takes bottom-right, then overall through GlyphDensity (which draws the
// text once more), then bottom-left, top-right and top-left, and classifies them. For an odd
// size the last column and row of the square belong to no quadrant. maxRow 0 raises the
// classifier's division error ("0 による浮動小数点数除算" or "不正な浮動小数点数演算命令").
GlyphMeasurement MeasureGlyph(MeasuringCell& cell, int glyphCellSize, const std::string& text, int maxRow);

// The direction class of the text: MeasureGlyph(...).direction.
int GlyphDirection(MeasuringCell& cell, int glyphCellSize, const std::string& text, int maxRow);
