#pragma once

// Where the dark mass of a square lies, as one of the table's direction classes
// (kDirectionClasses in table/CharacterTable.h). The conversion classifies blocks of the
// picture with it and the glyph measurement classifies characters, so both land in the same
// column of the table.

// From the square's four quadrant values (top-left, top-right, bottom-left, bottom-right)
// and its overall value, all "larger is darker"; maxRow is the last row of the loaded
// character table, which scales the dead zone. Returns the direction class 0..8. maxRow 0
// raises "0 による浮動小数点数除算" (overall not 0) or "不正な浮動小数点数演算命令"
// (overall 0), as the division by zero would.
int ClassifyDirection(int topLeft, int topRight, int bottomLeft, int bottomRight, int overall, int maxRow);

// The dead-zone threshold of ClassifyDirection: Round((1 - (O / 7.0) / M) * (3 * O)) div 2.
long long DirectionThreshold(int overall, int maxRow);
