#pragma once

#include "table/CharacterTable.h"

#include <string>

// A set file has no escape: "," separates the cells of a row and CR and LF end it, so a cell
// holding one of them would shift every later cell of its row on the next load. These give
// the message that names the first such character, or "" when the text can be stored:
// "「,」は表の文字に使えません。", "改行(CR)は表の文字に使えません。" or
// "改行(LF)は表の文字に使えません。".
std::string CellTextProblem(const std::string& cellText);
// The same over every cell of rows 0 .. lastRow, row by row.
std::string TableTextProblem(const CharacterTable& table, int lastRow);
