#pragma once

#include "table/CharacterTable.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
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
// ink in whole percent, so the error carried is in percent of ink, kept in 1/1024 of a row.
class RowSpreader {
public:
    // The rows 0..MaxRow (at most 100) that hold a character, for darkness given on a scale
    // of 0 (white) .. `scale` (black). With fewer than two such rows there is nothing to
    // spread over and Active() is false: the table's own mapping serves.
    RowSpreader(const CharacterTable& table, int scale);

    bool Active() const { return m_active; }
    // Starts a grid row: nothing carried in from the row above.
    void StartLine() { m_carried = 0; }
    // The row of a block of darkness 0..scale with the error carried from the block before:
    // the row that holds characters nearest to the block's ink plus that error (of two
    // equally near, the lighter); the difference is carried on.
    int RowFor(int darkness) { return Next(darkness, m_carried); }
    // The rows of a grid row of pixels (block 1), from their tones (darkness = 255 - tone).
    void RowsOfTones(const std::uint8_t* tones, std::size_t count, std::uint8_t* rows)
    {
        int carried = 0;  // kept in a register: the rows written may alias any member
        for (std::size_t i = 0; i < count; ++i) {
            rows[i] = static_cast<std::uint8_t>(Next(255 - tones[i], carried));
        }
    }

private:
    static constexpr int kUnit = 1024;  // 1/1024 of a row

    int Next(int darkness, int& carried) const
    {
        const int wanted = m_inkOf[static_cast<std::size_t>(darkness)] + carried;
        // Half-row steps: step k covers (k - 1) / 2 .. k / 2, and the midpoints between rows,
        // where the nearest row changes, are whole or half rows, so one row serves a step.
        const int k = (2 * std::clamp(wanted, 0, kTableRows * kUnit) + kUnit - 1) / kUnit;
        const int row = m_nearest[static_cast<std::size_t>(k)];
        // A block pushed past the table's ends cannot be made up for; carrying that part would
        // only darken or lighten the blocks after it.
        carried = std::clamp(wanted, m_lightest, m_densest) - row * kUnit;
        return row;
    }

    bool m_active = false;
    int m_lightest = 0;  // in 1/1024 of a row
    int m_densest = 0;
    std::vector<int> m_inkOf;    // per darkness: lightest + (densest - lightest) x darkness / scale
    std::vector<int> m_nearest;  // per half-row step 0 .. 2 x 101
    int m_carried = 0;
};
