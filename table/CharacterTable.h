#pragma once

#include "platform/RandomGenerator.h"

#include <array>
#include <string>

// Rows of the character table: darkness in whole percent, 0 (lightest) to 100.
inline constexpr int kTableRows = 101;
// Direction classes, the columns of the table: 0 even, 1 left, 2 right, 3 top, 4 bottom,
// 5 top-left, 6 top-right, 7 bottom-left, 8 bottom-right.
inline constexpr int kDirectionClasses = 9;

using KanjiRow = std::array<std::string, kDirectionClasses>;

// The character table: each cell holds Shift-JIS characters, 2 bytes each, one after
// another. Rows 0 to MaxRow come from the set file loaded last; later rows keep what they
// held before.
struct CharacterTable {
    // Cells start empty without an initializer; "{}" here crashes clang 14 in C++20 mode.
    std::array<KanjiRow, kTableRows> KanjiTable;
    std::array<int, kTableRows> KanjiLevels {};
    // Index of the last row the last loaded set file supplied: its line count - 1; -1 after
    // an empty file; 0 before any load.
    int MaxRow = 0;

    bool operator==(const CharacterTable&) const = default;
};

// Loads the set file into rows 0 .. n-1 and sets MaxRow = n - 1 (n: its line count).
// Raises "ファイル %s は開けません"; a file of more than 101 lines is refused as a whole;
// a line whose level is not an integer raises "'%s' は整数ではありません"; a cell holding a
// control byte (below 0x20) or bytes that are no Shift-JIS character (a half character at
// the end of the file included) raises
// "漢字セット FILE の N 行目、方向 D の欄に制御文字 0xHH があります" or
// "... の欄に Shift-JIS の文字でないバイト 0xHH 0xHH があります" (one-byte printable cells
// are read as always). After any error the table, levels and MaxRow are all as they were
// before the call.
void LoadSetFile(CharacterTable& table, const std::string& fileName);
// The same load over a set file's bytes already in memory; fileName only names the file in
// the messages.
void LoadSetFileBytes(CharacterTable& table, const std::string& bytes, const std::string& fileName);

// One line of a set file: the level in decimal, then "," and the cell for each class 0..8.
std::string FormatTableRow(int level, const KanjiRow& cells);

// The bytes of a set file of rows 0..lastRow of the table, each with its level (the row's
// index when rowIndexAsLevel).
std::string SetFileText(const CharacterTable& table, int lastRow, bool rowIndexAsLevel);

// Writes SetFileText's bytes to the file, replacing it safely.
// Raises "ファイル %s を作成できません".
void SaveSetFile(const CharacterTable& table, int lastRow, const std::string& fileName, bool rowIndexAsLevel);

// One character of cell (row, direction), walking on to the next class (8 is followed by
// 0) while the cell is empty. Draws a random number only when the cell holds more than one
// character. A row whose nine cells are all empty lends the nearest row that has a
// character (the lighter one first when two are equally near); an empty table raises
// "漢字セットに文字がありません".
std::string PickChar(const CharacterTable& table, int row, int direction, RandomGenerator& random);

inline constexpr const char* kEmptyTableMessage = "漢字セットに文字がありません";
// %s: the file name.
inline constexpr const char* kTooManyRowsMessage = "漢字セット %s は 101 行を超えているため読み込めません";
