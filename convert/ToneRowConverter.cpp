/*
 * Turns rows of pixel tones into lines of characters, holding sums for one band of rows rather
 * than the picture. The constructor works out the grid and the lookup tables; AddRow then takes
 * one of three paths: a cell per pixel, four quadrants per block, or the fine rule's sub-cells.
 * The block paths add rows into column sums and emit a line when the band is full, after which the
 * sums must be cleared for the next band. A platform error on the way is kept, stops further rows
 * and is raised by Finish, so Finish must be called after the last row.
 */
#include "convert/ToneRowConverter.h"

#include "convert/BlockRange.h"
#include "picture/ToneRows.h"
#include "platform/Numbers.h"
#include "platform/PlatformError.h"

#include <algorithm>
#include <utility>

int ToneRow(int tone, int maxRow)
{
    // With maxRow 99, tone 0 gives row 99, and tone 128 gives 12672 / 256 = 49.5, which rounds to
    // the even 50 and so gives row 49.
    return maxRow - static_cast<int>(RoundEven(static_cast<long double>(tone * maxRow) / 256.0L));
}

int BlockRow(int toneSum, int maxRow)
{
    // With maxRow 99, a sum of 512 gives 50688 / 256 / 4 = 49.5, rounded to 50, so row 49, the
    // same as ToneRow gives for the mean tone 128.
    return maxRow - static_cast<int>(RoundEven((static_cast<long double>(toneSum * maxRow) / 256.0L) / 4.0L));
}

// Members are initialised in the order the class declares them, so m_columns must stay declared
// before m_usedWidth and m_cells, and m_usedWidth before m_invertedRow, whose sizes come from
// them.
ToneRowConverter::ToneRowConverter(int width, int height, int blockSize, const CharacterTable& table,
                                   RandomGenerator& random, LineSink appendLine, FinePicker* fine,
                                   bool invertTones, Contrast contrast)
    : m_table(table),
      m_appendLine(std::move(appendLine)),
      m_blockSize(blockSize),
      m_columns(GridOf(width, height, blockSize).columns),
      m_rows(GridOf(width, height, blockSize).rows),
      m_usedWidth(m_columns * (blockSize > 0 ? blockSize : 0)),
      m_picker(table, random),
      m_cells(static_cast<std::size_t>(std::max(m_columns, 0))),
      m_invertTones(invertTones),
      m_invertedRow(invertTones ? static_cast<std::size_t>(std::max(m_usedWidth, 0)) : 0)
{
    if (fine != nullptr && m_blockSize >= 1) {
        m_fineGrid = FinePicker::GridFor(m_blockSize);
        m_fine.emplace(*fine, m_columns, m_fineGrid);
        // One bound more than there are sub-cells, so that k and k + 1 delimit sub-cell k. For N =
        // 10 and a grid of 4 the bounds are 0, 2, 5, 7, 10: sides of 2, 3, 2 and 3 pixels.
        for (int k = 0; k <= m_fineGrid; ++k) {
            m_fineBounds.push_back(k * m_blockSize / m_fineGrid);
        }
        for (int k = 0; k < m_fineGrid; ++k) {
            for (int r = m_fineBounds[static_cast<std::size_t>(k)]; r < m_fineBounds[static_cast<std::size_t>(k) + 1]; ++r) {
                m_fineRowOf.push_back(k);
            }
        }
        // Sub-cells can differ in size, so each has its own reciprocal, stored row by row at ky *
        // g + kx as EmitFineBand looks it up.
        for (int ky = 0; ky < m_fineGrid; ++ky) {
            for (int kx = 0; kx < m_fineGrid; ++kx) {
                const int pixels = (m_fineBounds[static_cast<std::size_t>(ky) + 1] - m_fineBounds[static_cast<std::size_t>(ky)]) *
                                   (m_fineBounds[static_cast<std::size_t>(kx) + 1] - m_fineBounds[static_cast<std::size_t>(kx)]);
                m_fineReciprocal.push_back(1.0 / pixels);
            }
        }
        m_fineSums.assign(static_cast<std::size_t>(m_fineGrid) * static_cast<std::size_t>(m_usedWidth), 0u);
        m_fineTones.resize(m_cells.size() * static_cast<std::size_t>(m_fineGrid * m_fineGrid));
    }
    if (contrast == Contrast::Full && fine == nullptr) {
        // The second argument is the largest value a cell can have: one tone, or the sum of four
        // quadrant tones (4 * 255). An inactive spreader is dropped, which leaves the table's
        // linear mapping in force.
        RowSpreader spreader(table, m_blockSize == 1 ? 255 : 1020);
        if (spreader.Active()) {
            m_spreader.emplace(std::move(spreader));
        }
    }
    if (m_blockSize == 1) {
        for (int t = 0; t < 256; ++t) {
            m_rowOfTone[static_cast<std::size_t>(t)] = ToneRow(t, table.MaxRow);
        }
    } else if (m_blockSize >= 2) {
        for (int s = 0; s <= 1020; ++s) {
            m_rowOfSum[static_cast<std::size_t>(s)] = BlockRow(s, table.MaxRow);
        }
        // Pixels per quadrant; the quadrants are not weighted by their sizes.
        const auto h = static_cast<std::uint64_t>(m_blockSize / 2);
        // For an odd N the right and lower quadrants take the extra pixel: N = 5 gives h = 2 and
        // rest = 3, so 4, 6, 6 and 9 pixels. N is at least 2 here, so no count is zero.
        const auto rest = static_cast<std::uint64_t>(m_blockSize) - h;
        m_meanTL = TruncatedMean(h * h);
        m_meanTR = TruncatedMean(rest * h);
        m_meanBL = TruncatedMean(h * rest);
        m_meanBR = TruncatedMean(rest * rest);
        m_upper.Assign(static_cast<std::size_t>(m_usedWidth));
        m_lower.Assign(static_cast<std::size_t>(m_usedWidth));
    }
}

void ToneRowConverter::AddRow(const std::uint8_t* tones)
{
    // Rows below the grid and rows after a kept error are ignored, so a caller may go on feeding
    // them without harm to the lines.
    if (!WantsRows()) {
        return;
    }
    // Done ahead of the branches, so all three paths see inverted tones; the caller's row is left
    // untouched.
    if (m_invertTones) {
        for (std::size_t x = 0; x < m_invertedRow.size(); ++x) {
            m_invertedRow[x] = static_cast<std::uint8_t>(255 - tones[x]);
        }
        tones = m_invertedRow.data();
    }
    try {
        if (m_fine) {
            AddFineRow(tones);
            return;
        }
        if (m_blockSize == 1) {
            EmitSingleRow(tones);
            return;
        }
        // For N = 5, rows 0 and 1 of a band go to the upper sums and rows 2 to 4 to the lower
        // ones.
        AddToColumnSums(tones, m_usedWidth, m_rowInBand < m_blockSize / 2 ? m_upper.data() : m_lower.data());
        if (++m_rowInBand == m_blockSize) {
            EmitBand();
            m_rowInBand = 0;
            std::fill(m_upper.begin(), m_upper.end(), 0u);
            std::fill(m_lower.begin(), m_lower.end(), 0u);
        }
    } catch (const EPlatformError&) {
        // Keeping the error makes WantsRows false. The try block also covers the sink, so a
        // platform error thrown there is held back in the same way; other exceptions pass straight
        // to the caller.
        m_error = std::current_exception();
    }
}

void ToneRowConverter::Finish()
{
    // A band still short of rows is not emitted. The error stays stored, so a second call raises
    // it again.
    if (m_error) {
        std::rethrow_exception(m_error);
    }
}

void ToneRowConverter::EmitSingleRow(const std::uint8_t* tones)
{
    // Class 0 always, so the cell depends on the tone alone: the cells of all 256 tones are
    // found at the first row that has a cell. PickChar fails for every row or none (only a
    // table without characters fails), so this raises exactly when the first cell would.
    if (m_columns > 0 && m_cellOfTone[0] == nullptr) {
        std::array<const CellPicker::Cell*, 256> cells {};
        for (std::size_t t = 0; t < cells.size(); ++t) {
            cells[t] = m_picker.CellFor(m_rowOfTone[t], 0);
        }
        // Stored only once all the cells are found, since a non-null entry 0 marks the table as
        // ready.
        m_cellOfTone = cells;
    }
    if (m_spreader) {
        // Each pixel's row as its key, the rows' cells (class 0) found once.
        if (m_columns > 0 && m_cellOfRow[0] == nullptr) {
            for (int r = 0; r < kTableRows; ++r) {
                m_cellOfRow[static_cast<std::size_t>(r)] = m_picker.CellFor(r, 0);
            }
        }
        m_rowKeys.resize(m_cells.size());
        m_spreader->RowsOfTones(tones, m_rowKeys.size(), m_rowKeys.data());
        m_picker.WriteLine(m_rowKeys.data(), m_rowKeys.size(), m_cellOfRow.data(), m_line);
    } else {
        // The tones serve directly as indexes into the 256 cells.
        m_picker.WriteLine(tones, static_cast<std::size_t>(m_columns), m_cellOfTone.data(), m_line);
    }
    ++m_gridRow;
    m_appendLine(m_line);
}

void ToneRowConverter::EmitBand()
{
    // Created here rather than in the constructor, so that its error for MaxRow 0 is caught by
    // AddRow and kept for Finish.
    if (m_columns > 0 && !m_classifier) {
        m_classifier.emplace(m_table.MaxRow);
    }
    const int n = m_blockSize;
    const int h = n / 2;
    if (m_spreader) {
        m_spreader->StartLine();
    }
    // For N = 5, cell 2 spans columns 10 to 14, split at 12: columns 10 and 11 are its left half,
    // 12 to 14 its right.
    for (int c = 0; c < m_columns; ++c) {
        const std::size_t left = static_cast<std::size_t>(c) * static_cast<std::size_t>(n);
        const std::size_t middle = left + static_cast<std::size_t>(h);
        const std::size_t right = left + static_cast<std::size_t>(n);
        std::uint64_t sumTL = 0;
        std::uint64_t sumBL = 0;
        for (std::size_t x = left; x < middle; ++x) {
            sumTL += m_upper[x];
            sumBL += m_lower[x];
        }
        std::uint64_t sumTR = 0;
        std::uint64_t sumBR = 0;
        for (std::size_t x = middle; x < right; ++x) {
            sumTR += m_upper[x];
            sumBR += m_lower[x];
        }
        const int tl = m_meanTL.Of(sumTL);
        const int tr = m_meanTR.Of(sumTR);
        const int bl = m_meanBL.Of(sumBL);
        const int br = m_meanBR.Of(sumBR);
        const int s = tl + tr + bl + br;
        // The classifier wants larger values for darker areas, hence 256 minus each tone. Upper
        // tones of 200 and lower ones of 100 give s = 600, quadrants 56, 56, 156, 156 and an
        // overall value of 106.
        const int direction = m_classifier->Classify(256 - tl, 256 - tr, 256 - bl, 256 - br, 256 - (s / 4));
        // The spreader is given darkness, 0 for a white block up to 1020 for a black one, while
        // m_rowOfSum is indexed by the tone sum itself.
        const int row = m_spreader ? m_spreader->RowFor(1020 - s) : m_rowOfSum[static_cast<std::size_t>(s)];
        m_cells[static_cast<std::size_t>(c)] = m_picker.CellFor(row, direction);
    }
    m_picker.WriteLine(m_cells.data(), m_cells.size(), m_line);
    ++m_gridRow;
    m_appendLine(m_line);
}

void ToneRowConverter::AddFineRow(const std::uint8_t* tones)
{
    const auto width = static_cast<std::size_t>(m_usedWidth);
    // Selects the column sums of the sub-cell row this pixel row belongs to; they lie one after
    // another, each m_usedWidth long.
    std::uint32_t* sums = m_fineSums.data() + static_cast<std::size_t>(m_fineRowOf[static_cast<std::size_t>(m_rowInBand)]) * width;
    AddToColumnSums(tones, m_usedWidth, sums);
    if (++m_rowInBand == m_blockSize) {
        EmitFineBand();
        m_rowInBand = 0;
        std::fill(m_fineSums.begin(), m_fineSums.end(), 0u);
    }
}

void ToneRowConverter::EmitFineBand()
{
    const int g = m_fineGrid;
    const auto width = static_cast<std::size_t>(m_usedWidth);
    float* out = m_fineTones.data();
    // The means are written cell by cell, and within a cell row by row, g * g values for each;
    // PickRow receives them in that order.
    for (int c = 0; c < m_columns; ++c) {
        const std::size_t left = static_cast<std::size_t>(c) * static_cast<std::size_t>(m_blockSize);
        for (int ky = 0; ky < g; ++ky) {
            const std::uint32_t* sums = m_fineSums.data() + static_cast<std::size_t>(ky) * width;
            for (int kx = 0; kx < g; ++kx) {
                const auto x0 = static_cast<std::size_t>(m_fineBounds[static_cast<std::size_t>(kx)]);
                const auto x1 = static_cast<std::size_t>(m_fineBounds[static_cast<std::size_t>(kx) + 1]);
                std::uint64_t sum = 0;
                for (std::size_t x = left + x0; x < left + x1; ++x) {
                    // The column sums already cover the sub-cell's height, so adding them across
                    // its width gives the total that the reciprocal turns into a mean.
                    sum += sums[x];
                }
                *out++ = static_cast<float>(static_cast<double>(sum) * m_fineReciprocal[static_cast<std::size_t>(ky * g + kx)]);
            }
        }
    }
    m_fine->PickRow(m_fineTones.data(), m_line);
    ++m_gridRow;
    m_appendLine(m_line);
}
