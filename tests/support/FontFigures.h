#pragma once

#include <string>

// Glyph figures worked out from the font file itself, with FreeType and none of the
// program's drawing or counting code, for tests whose expectations depend on the font:
// "問" drawn at 100 points and 96 dots per inch (133 pixels per em) in monochrome, the
// baseline at the font's Windows ascent, counted over the 133 x 133 cell square and its
// four 66 x 66 quadrants.
struct FontFigures {
    int overall = 0;  // percent of black pixels, rounded, ties to even
    int topLeft = 0;
    int topRight = 0;
    int bottomLeft = 0;
    int bottomRight = 0;
};

// The figures of one character (UTF-8) in the font that stands in for "ＭＳ ゴシック".
// Fails the calling test when the font cannot be read.
FontFigures MeasureWithFreeType(const std::string& utf8Character);

// The font file and version the figures written into the tests and the committed default set
// file belong to: IPAGothic "Version 003.03", ipag.ttf. Empty when the machine has that
// font; otherwise a message naming what it has instead.
std::string FontDiffersFromTheOneTheFiguresBelongTo();
