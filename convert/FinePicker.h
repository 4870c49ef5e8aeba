#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// The fine picking rule ("精密"). Each block's four quadrant tones are turned into the ink
// the table's rows stand for, with the standard rule's scale: row = MaxRow - t x MaxRow / 256,
// a row being a density in percent, but kept real. The character whose measured quadrant inks
// lie nearest to those four values (least squares) is taken, and what the chosen character
// inks too much or too little over the block is carried to the blocks not yet picked
// (Floyd-Steinberg over the grid, rows alternately left to right and right to left), so a
// flat area keeps its mean tone. No random number is drawn: the same tones give the same
// characters.

// One character the rule can pick: its bytes (2, or the 1 of a one-byte cell) and the ink of
// its quadrants top-left, top-right, bottom-left, bottom-right in percent of each quadrant.
struct QuadrantInk {
    std::string bytes;
    std::array<float, 4> ink {};
};

// Quadrant tones of one block, 0 black .. 255 white: top-left, top-right, bottom-left,
// bottom-right.
using QuadrantTones = std::array<std::uint8_t, 4>;

// The characters of one table and the search among them; made once per table, shared by
// every conversion with that table.
class FinePicker {
public:
    // `glyphs` in the table's order (a character kept once); `maxRow` scales tone to ink.
    FinePicker(std::vector<QuadrantInk> glyphs, int maxRow);

    // Ink in percent a tone stands for.
    float InkOfTone(int tone) const { return m_inkOfTone[static_cast<std::size_t>(tone)]; }

    // The index of the character whose quadrant inks are nearest the four wanted inks. The
    // wanted inks are first rounded to whole percent and clamped to 0..255, and the answer
    // for each rounded target is remembered, so equal targets cost one search (the error
    // carried on is the unrounded one, so the rounding leaves no trace in the mean tone).
    // Raises "漢字セットに文字がありません" when the table holds no character.
    int Nearest(const std::array<float, 4>& wanted) const;

    const QuadrantInk& Glyph(int index) const { return m_glyphs[static_cast<std::size_t>(index)]; }
    float MeanInk(int index) const { return m_mean[static_cast<std::size_t>(index)]; }
    std::size_t Size() const { return m_glyphs.size(); }

private:
    int Search(const std::array<float, 4>& target) const;

    std::vector<QuadrantInk> m_glyphs;
    std::vector<float> m_mean;               // mean of the four inks, per glyph
    std::vector<int> m_byMean;               // glyph indices sorted by mean ink (ties by index)
    std::vector<float> m_sortedMean;         // m_mean in m_byMean's order
    std::vector<std::array<float, 4>> m_sortedInk;
    std::array<float, 256> m_inkOfTone {};
    mutable std::unordered_map<std::uint32_t, int> m_memo;
};

// The fine rule over one conversion's grid: takes a grid row of quadrant tones at a time
// and writes its line, carrying the tone error to the next blocks and the next row.
class FineRowPicker {
public:
    FineRowPicker(const FinePicker& picker, int columns);

    // The line of the next grid row: `blocks` holds `columns` blocks from the left; the
    // characters' bytes replace the text of `line`.
    void PickRow(const QuadrantTones* blocks, std::string& line);

private:
    const FinePicker& m_picker;
    int m_columns;
    int m_row = 0;
    std::vector<float> m_error;      // ink carried into this row, one per column (+2 guards)
    std::vector<float> m_nextError;  // into the next row
    std::vector<int> m_chosen;
};
