#pragma once

#include "glyph/MeasuringCell.h"
#include "table/CharacterTable.h"

#include <functional>
#include <string>

// Building a whole character table from sample text: clear it, file every character under
// the row equal to its density and the cell of its direction class, save rows 0..50.
// The cell measures in the weight it was prepared with: a cell prepared bold files each
// character by the ink bold art gives it (the median kanji of IPAGothic at 55 percent instead
// of 32, the densest at 75 instead of 43), so a bold table ends at its densest row, past 50.

// The last row a built table's set file holds; a character of a higher density is filed in
// memory but not saved.
inline constexpr int kBuiltTableLastRow = 50;

// Empties every cell of rows 0..100; KanjiLevels and MaxRow stay as the last load left them.
void ClearKanjiTable(CharacterTable& table);

// Files each two-byte piece of a Shift-JIS text: for piece i (bytes 2i-1 and 2i, from 1),
// density := GlyphDensity(piece), class := GlyphDirection(piece) with the table's MaxRow, and
// the piece is appended to KanjiTable[density][class]. A piece is filed as often as it occurs;
// a single byte left at the end of a text of odd length is not filed. An error (MaxRow 0, no
// font) stops the pass; the pieces filed before it stay filed. `progress`, when given, hears
// the share of the pieces filed (0..100) after each piece; it may throw to stop the pass.
void ClassifyText(MeasuringCell& cell, int glyphCellSize, CharacterTable& table, const std::string& sjisText,
                  const std::function<void(int percent)>& progress = {});

// The densest of rows 0..lastRow (0..50 by default, the rows a built set file holds) that some
// character of the table takes; -1 when those rows hold none.
int DensestBuiltRow(const CharacterTable& table, int lastRow = kBuiltTableLastRow);

// A dark table reaches further into the dark than the densest kanji (about 43 % on the
// cell): the densest full-width symbols are filed after the text, and its file ends at the
// densest row that holds a character, past row 50 where one does.
//
// The full-width symbols of code page 932 (lead bytes 0x81..0x84 and the NEC row 0x87) that
// the cell's font draws and that ink more than `densestRow` percent on the cell, in code
// order: with IPAGothic and the densest kanji at 43, ■ and ● (55 %). None when `densestRow` is
// below 0: with nothing filed there is no dark end to reach past.
std::string SymbolsDenserThan(MeasuringCell& cell, int glyphCellSize, int densestRow);
// The last row the file of a dark or a bold table holds, so that none of its dense characters
// is left out: its densest row, and at least row 50.
int DensestTableLastRow(const CharacterTable& table);

// The set file a name typed on the table-building page names: the name itself when it ends
// in ".dll" (ASCII case ignored), else the name + ".dll" (an empty name gives ".dll").
std::string BuiltTableFileName(const std::string& name);
// Writes rows 0..lastRow (50 by default), each with its row index as level, to the file
// BuiltTableFileName(name). Raises "ファイル %s を作成できません"; the file that was there stays.
void SaveBuiltTable(const CharacterTable& table, const std::string& name, int lastRow = kBuiltTableLastRow);

// Every double-byte character of code page 932 that the cell's font draws with a glyph of its
// own, in code order, one after another. A character with two codes (the NEC-selected IBM
// extension rows 0xED and 0xEE, and the NEC and IBM duplicates of row 0x87 and 0xFA..0xFC)
// is taken once, under the code that converting it to code page 932 gives, since text that
// reaches the program from the clipboard, a file name or a terminal never holds the others.
std::string DrawableCp932Characters(const MeasuringCell& cell);
