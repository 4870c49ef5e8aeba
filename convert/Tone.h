#pragma once

#include <cstdint>

static_assert(sizeof(long double) >= 10 && __LDBL_MANT_DIG__ == 64,
              "tones and thresholds need the 80-bit extended format with a 64-bit significand");

// Round to the nearest integer, ties to even, in the default rounding mode.
long long RoundEven(long double value);

// The tone of one colour 0x00BBGGRR: 0 black .. 255 white. A luminance of about 0.117 blue +
// 0.6 green + 0.283 red, computed in extended precision in a fixed order:
// Round((B * 0.35 + G * 1.8) + R * 0.85) div 3.
int PixelTone(std::int32_t color);

// Where the dark mass of a square lies, from its four quadrant values (top-left, top-right,
// bottom-left, bottom-right) and its overall value, all "larger is darker"; maxRow is the
// last row of the loaded character table, which scales the dead zone. Returns the
// direction class 0..8. maxRow 0 raises "0 による浮動小数点数除算" (overall not 0) or
// "不正な浮動小数点数演算命令" (overall 0), as the division by zero would.
int ClassifyDirection(int topLeft, int topRight, int bottomLeft, int bottomRight, int overall, int maxRow);

// The dead-zone threshold of ClassifyDirection: Round((1 - (O / 7.0) / M) * (3 * O)) div 2.
long long DirectionThreshold(int overall, int maxRow);
