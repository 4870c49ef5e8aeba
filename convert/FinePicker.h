#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// The fine picking rule ("精密"). A block is cut into g x g sub-cells (g = the block size up
// to kFineGrid) and each sub-cell's mean tone is turned into the ink the table's rows stand
// for, with the standard rule's scale: row = MaxRow - t x MaxRow / 256, a row being a density
// in percent, but kept real. The character whose measured ink on the same g x g sub-cells lies
// nearest to those values is taken (least squares after a slight blur inside the cell of both,
// which weighs the shape the eye keeps at a distance above the finest strokes), and what the
// chosen character inks too much or too little over the block is carried to the blocks not
// yet picked (Floyd-Steinberg over the grid, rows alternately left to right and right to
// left), so a flat area keeps its mean tone. No random number is drawn: the same tones give
// the same characters.

// Sub-cells a side the ink of a character is measured on: squares of the measuring cell cut
// at floor(j x side / 12), so grids of 1, 2, 3, 4 and 6 a side are unions of them.
inline constexpr int kInkGrid = 12;
inline constexpr int kInkSquares = kInkGrid * kInkGrid;

// The most sub-cells a side a block is compared on; smaller blocks use one per pixel.
inline constexpr int kFineGrid = 4;

// One character the rule can pick: its bytes (2, or the 1 of a one-byte cell) and the ink of
// each of its kInkGrid x kInkGrid squares in percent, rows from the top, left to right.
struct GlyphInk {
    std::string bytes;
    std::array<float, kInkSquares> ink {};

    // A character inking `percent` everywhere.
    static GlyphInk Flat(std::string bytes, float percent);
};

// The characters of one table and the search among them; made once per table. Picking is not
// const: the picker makes its search tables when first asked and remembers answers, so one
// picker serves one thread at a time, and conversions running side by side each pick with a
// copy of their own (copied before the first pick, a copy costs the characters' inks only).
class FinePicker {
public:
    // `glyphs` in the table's order (a character kept once); `maxRow` scales tone to ink.
    FinePicker(std::vector<GlyphInk> glyphs, int maxRow);

    // Ink in percent a tone (0 black .. 255 white, real) stands for.
    float InkOfTone(float tone) const { return m_scale - tone * m_scale / 256.0F; }

    // Sub-cells a side for blocks of `blockSize` pixels a side.
    static int GridFor(int blockSize);

    // The index of the character whose ink on grid x grid sub-cells, blurred, is nearest the
    // wanted inks (`grid` x `grid` values, rows from the top), blurred alike; on a table of
    // more than 128 characters, the nearest of the 128 nearest the wanted mean ink. The
    // wanted inks are first rounded to whole percent and clamped to 0..100 (the error carried
    // on is the unrounded one, so the rounding leaves no trace in the mean tone); on grids of
    // up to 2 x 2 the answer for each rounded target is remembered, so equal targets cost one
    // search. `hint`, a character likely near (the previous block's), only speeds the search
    // up. Raises "漢字セットに文字がありません" when the table holds no character.
    int Nearest(int grid, const float* wanted, int hint = -1);

    const GlyphInk& Glyph(int index) const { return m_glyphs[static_cast<std::size_t>(index)]; }
    float MeanInk(int index) const { return m_mean[static_cast<std::size_t>(index)]; }
    std::size_t Size() const { return m_glyphs.size(); }

private:
    // The characters as seen on one grid, sorted by their mean for the search: made, and
    // answers remembered, on demand by Nearest.
    struct Level {
        int grid = 0;
        int dims = 0;
        int stride = 0;                  // dims rounded up to a multiple of 4, zeros after
        std::vector<float> blur;         // grid x grid, the blur inside a cell along one axis
        std::vector<float> vectors;      // stride values per character, in mean order
        std::vector<float> sortedMean;   // mean of each vector
        // The cell's sub-cells fall into up to 8 groups: a column of the grid, upper or lower
        // half. Per group the sum of each character's values, and the group of each sub-cell.
        static constexpr std::size_t kGroups = 8;
        std::array<std::vector<float>, kGroups> groupSums;
        std::vector<int> groupOf;
        std::array<float, kGroups> groupSize {};
        std::vector<int> byMean;         // glyph indices in mean order (ties by index)
        std::vector<int> positionOf;     // and each glyph's place in that order
        std::unordered_map<std::uint32_t, int> memo;  // grids of up to 2 x 2: answer per target
    };

    // The level of a grid, made the first time it is asked for.
    Level& LevelOf(int grid);
    void BuildLevel(Level& level, int grid) const;
    void Transform(const Level& level, const float* in, float* out) const;
    template <int Dims>
    int Search(const Level& level, const float* target, int hint) const;

    std::vector<GlyphInk> m_glyphs;
    std::vector<float> m_mean;  // mean ink of each glyph
    float m_scale = 0;
    std::array<Level, kFineGrid> m_levels;
};

// The fine rule over one conversion's grid: takes a grid row of sub-cell tones at a time and
// writes its line, carrying the tone error to the next blocks and the next row.
class FineRowPicker {
public:
    FineRowPicker(FinePicker& picker, int columns, int grid);

    int Grid() const { return m_grid; }

    // The line of the next grid row: `tones` holds grid x grid sub-cell tones (0..255, rows
    // from the top) per block, `columns` blocks from the left; the characters' bytes replace
    // the text of `line`.
    void PickRow(const float* tones, std::string& line);

private:
    FinePicker& m_picker;
    int m_columns;
    int m_grid;
    int m_row = 0;
    std::vector<float> m_error;      // ink carried into this row, one per column (+2 guards)
    std::vector<float> m_nextError;  // into the next row
    std::vector<int> m_chosen;
    std::vector<float> m_wanted;
};
