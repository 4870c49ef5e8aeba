#pragma once

#include "table/CharacterTable.h"

#include <vector>

// How far the art's tones reach ("濃淡の幅", `convert --contrast`). Table: a block's darkness
// maps linearly onto the row indices 0..MaxRow and an empty row lends the nearest row that
// holds a character, as the table is written. Full: white takes the lightest row that holds
// a character and black the densest, the tones between spread over the rows that hold some,
// with what a row inks too much or too little carried on to the next block of the line, so
// a table whose densest characters stand apart (solid symbols after the densest kanji) gives
// dark greys as a mix of the two instead of a jump. The fine rule already takes its densest
// character for black and carries its errors; the choice changes the standard rule only.
enum class Contrast { Table, Full };

// The rows one grid row's blocks take under Contrast::Full. Row indices are the characters'
// ink in whole percent, so the error carried is in percent of ink.
class RowSpreader {
public:
    // The rows 0..MaxRow (at most 100) that hold a character. With fewer than two such rows
    // there is nothing to spread over and Active() is false: the table's own mapping serves.
    explicit RowSpreader(const CharacterTable& table);

    bool Active() const { return m_rows.size() >= 2; }
    // Starts a grid row: nothing carried in from the row above.
    void StartLine() { m_carried = 0.0; }
    // The row of a block of darkness `darkness` / `scale` (0 white .. scale black), with the
    // error carried from the block before; the difference is carried on.
    int RowFor(int darkness, int scale);

private:
    std::vector<int> m_rows;  // ascending
    double m_carried = 0.0;
};
