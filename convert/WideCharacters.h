#pragma once

#include "table/CharacterTable.h"

#include <string_view>

// The characters every terminal draws two cells wide. A terminal gives a character of East
// Asian width W (wide) or F (full-width) two cells, and one of width A (ambiguous: Greek,
// Cyrillic, box drawing, ※, ○, ■, ...) one cell unless it was set to draw them wide, as most
// Linux terminals and glibc's wcwidth are not. Art written as UTF-8 for a terminal keeps its
// rows whole only when every character it picks is wide everywhere.

// True when the code point's East Asian width is W or F (Unicode 14.0's EastAsianWidth.txt;
// code page 932 holds only characters of the Basic Multilingual Plane).
bool IsWideEverywhere(char16_t unit);

// True when the two bytes of a table character (code page 932) take two cells in every
// terminal: one double-byte character of width W or F, or two one-byte characters that are
// printable (ASCII 0x20-0x7E, half-width katakana 0xA1-0xDF: one cell each).
bool TakesTwoCellsEverywhere(std::string_view twoBytes);

// The table the art written as UTF-8 picks from: every cell keeps only the characters that
// TakesTwoCellsEverywhere, in their order. A cell that held characters but none of those
// takes the kept characters of the same class in the nearest row that has some (the lighter
// of two equally near rows first); a cell of that class in no row keeps none, and the
// standard rule then walks to the next class as it does for an empty cell. Empty cells stay
// empty; levels and MaxRow are unchanged. Raises kNoWideCharacterMessage (%s: the set file)
// when no cell keeps a character.
CharacterTable WideCharactersOnly(const CharacterTable& table, const std::string& setFileName);

inline constexpr const char* kNoWideCharacterMessage =
    "漢字セット %s には、どの端末でも全角の幅で表示される文字がありません。"
    "端末が曖昧な幅の文字を全角で表示するときは --ambiguous-wide を付けてください";
