#pragma once

#include "convert/BlockClassifier.h"
#include "convert/CellPicker.h"
#include "convert/Contrast.h"
#include "convert/FinePicker.h"
#include "picture/AlignedBuffer.h"
#include "platform/RandomGenerator.h"
#include "table/CharacterTable.h"

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Table row of one pixel's tone: MaxRow - Round(t x MaxRow / 256), the product an integer,
// the division real (extended precision), Round ties to even.
int ToneRow(int tone, int maxRow);

// Table row of a block whose four quadrant tones add up to toneSum:
// MaxRow - Round(S x MaxRow / 256 / 4), an integer product and two real divisions.
int BlockRow(int toneSum, int maxRow);

// Receives each finished grid row: its bytes, without a line end.
using LineSink = std::function<void(const std::string& line)>;

// The conversion of a width x height picture at block size N >= 1, fed with the tones of
// its rows from the top, one row at a time; each grid row's line goes to the sink as soon
// as its last pixel row is in. Each pixel's tone is looked at once: for blocks, the tones of
// the upper h = N div 2 and the lower N - h rows of a band are summed per column, and each
// quadrant's sum is a run of those column sums. Characters are picked cell by cell, left to
// right, rows top to bottom.
//
// The first cell's errors (the classifier's for MaxRow 0, PickChar's for an empty table)
// are kept rather than raised, and the rows after them ignored: Finish raises them. A
// caller that decodes while it converts can so report a decoding error further down the
// picture first, as loading the whole picture before converting would.
//
// With a fine picker, the fine rule picks the characters from the mean tones of g x g
// sub-cells of each block (g = FinePicker::GridFor(N); sub-cell k of a side covers pixels
// floor(k x N / g) up to floor((k + 1) x N / g)): no direction class, no random draw, and so
// no classifier error for MaxRow 0.
//
// With invertTones every tone t is taken as 255 - t before anything is picked from it, so
// the lightest blocks take the densest rows and the direction follows the light: art for
// light characters on a dark background. Without it nothing changes.
//
// With Contrast::Full the standard rule's rows come from a RowSpreader, line by line, instead
// of the table's linear mapping (Contrast.h); the direction classes and the draws are as
// ever.
class ToneRowConverter {
public:
    ToneRowConverter(int width, int height, int blockSize, const CharacterTable& table, RandomGenerator& random,
                     LineSink appendLine, FinePicker* fine = nullptr, bool invertTones = false,
                     Contrast contrast = Contrast::Table);

    // Tones wanted from each row: the columns x N pixels the grid covers.
    int UsedWidth() const { return m_usedWidth; }
    // True while rows that belong to a grid row are still to come and no error is kept.
    bool WantsRows() const { return !m_error && m_gridRow < m_rows; }
    // The tones of the next row, UsedWidth() of them.
    void AddRow(const std::uint8_t* tones);
    // Raises the error kept from the first cell, if any.
    void Finish();

private:
    // sum div count for a quadrant's tone sum: a multiplication by a reciprocal exact for
    // sums below 2^32 (every block of up to 8192 pixels a side), a division above.
    class TruncatedMean {
    public:
        TruncatedMean() = default;
        explicit TruncatedMean(std::uint64_t count) : m_count(count), m_reciprocal(UINT64_MAX / count + 1) {}
        int Of(std::uint64_t sum) const
        {
            if (m_count == 1) {
                return static_cast<int>(sum);
            }
            if (sum >> 32 == 0) {
                __extension__ using Uint128 = unsigned __int128;
                return static_cast<int>((static_cast<Uint128>(sum) * m_reciprocal) >> 64);
            }
            return static_cast<int>(sum / m_count);
        }

    private:
        std::uint64_t m_count = 1;
        std::uint64_t m_reciprocal = 0;
    };

    void EmitSingleRow(const std::uint8_t* tones);
    void EmitBand();
    void AddFineRow(const std::uint8_t* tones);
    void EmitFineBand();

    const CharacterTable& m_table;
    LineSink m_appendLine;
    int m_blockSize;
    int m_columns;
    int m_rows;
    int m_usedWidth;
    int m_gridRow = 0;
    int m_rowInBand = 0;
    CellPicker m_picker;
    std::optional<BlockClassifier> m_classifier;
    std::array<int, 256> m_rowOfTone {};
    std::array<int, 1021> m_rowOfSum {};
    std::array<const CellPicker::Cell*, 256> m_cellOfTone {};
    TruncatedMean m_meanTL;
    TruncatedMean m_meanTR;
    TruncatedMean m_meanBL;
    TruncatedMean m_meanBR;
    AlignedBuffer<std::uint32_t> m_upper;  // column sums of the band's upper h rows
    AlignedBuffer<std::uint32_t> m_lower;  // and of its lower N - h rows
    std::vector<const CellPicker::Cell*> m_cells;
    std::string m_line;
    std::exception_ptr m_error;
    bool m_invertTones = false;
    std::vector<std::uint8_t> m_invertedRow;  // the row's tones, inverted, with invertTones
    std::optional<FineRowPicker> m_fine;
    std::optional<RowSpreader> m_spreader;  // with Contrast::Full, for the standard rule
    std::array<const CellPicker::Cell*, 256> m_cellOfRow {};  // its rows' cells at block 1
    std::vector<std::uint8_t> m_rowKeys;                     // a grid row's rows at block 1
    // The fine rule's: per sub-cell row of the band its column sums, the sub-cell row of each
    // pixel row, the sub-cell bounds along a side, and a grid row's sub-cell tones (means).
    int m_fineGrid = 0;
    std::vector<std::uint32_t> m_fineSums;
    std::vector<int> m_fineRowOf;
    std::vector<int> m_fineBounds;
    std::vector<double> m_fineReciprocal;  // 1 / pixels of each sub-cell
    std::vector<float> m_fineTones;
};
