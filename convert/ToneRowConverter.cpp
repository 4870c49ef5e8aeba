#include "convert/ToneRowConverter.h"

#include "convert/ToneRows.h"
#include "platform/Numbers.h"
#include "platform/PlatformError.h"

#include <algorithm>
#include <utility>

int ToneRow(int tone, int maxRow)
{
    return maxRow - static_cast<int>(RoundEven(static_cast<long double>(tone * maxRow) / 256.0L));
}

int BlockRow(int toneSum, int maxRow)
{
    return maxRow - static_cast<int>(RoundEven((static_cast<long double>(toneSum * maxRow) / 256.0L) / 4.0L));
}

ToneRowConverter::ToneRowConverter(int width, int height, int blockSize, const CharacterTable& table,
                                   RandomGenerator& random, LineSink appendLine, const FinePicker* fine)
    : m_table(table),
      m_appendLine(std::move(appendLine)),
      m_blockSize(blockSize),
      m_columns(blockSize > 0 ? width / blockSize : 0),
      m_rows(blockSize > 0 ? height / blockSize : 0),
      m_usedWidth(m_columns * (blockSize > 0 ? blockSize : 0)),
      m_picker(table, random, m_columns),
      m_cells(static_cast<std::size_t>(std::max(m_columns, 0)))
{
    if (fine != nullptr) {
        m_fine.emplace(*fine, m_columns);
        m_blockTones.resize(m_cells.size());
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
        const auto rest = static_cast<std::uint64_t>(m_blockSize) - h;
        m_meanTL = TruncatedMean(h * h);
        m_meanTR = TruncatedMean(rest * h);
        m_meanBL = TruncatedMean(h * rest);
        m_meanBR = TruncatedMean(rest * rest);
        m_upper.assign(static_cast<std::size_t>(m_usedWidth), 0);
        m_lower.assign(static_cast<std::size_t>(m_usedWidth), 0);
    }
}

void ToneRowConverter::AddRow(const std::uint8_t* tones)
{
    if (!WantsRows()) {
        return;
    }
    try {
        if (m_blockSize == 1) {
            EmitSingleRow(tones);
            return;
        }
        AddToColumnSums(tones, m_usedWidth, m_rowInBand < m_blockSize / 2 ? m_upper.data() : m_lower.data());
        if (++m_rowInBand == m_blockSize) {
            EmitBand();
            m_rowInBand = 0;
            std::fill(m_upper.begin(), m_upper.end(), 0u);
            std::fill(m_lower.begin(), m_lower.end(), 0u);
        }
    } catch (const EPlatformError&) {
        m_error = std::current_exception();
    }
}

void ToneRowConverter::Finish()
{
    if (m_error) {
        std::rethrow_exception(m_error);
    }
}

void ToneRowConverter::EmitSingleRow(const std::uint8_t* tones)
{
    if (m_fine) {
        for (int x = 0; x < m_columns; ++x) {
            m_blockTones[static_cast<std::size_t>(x)].fill(tones[x]);
        }
        EmitFineLine();
        return;
    }
    // Class 0 always, so the cell depends on the tone alone.
    for (int x = 0; x < m_columns; ++x) {
        const CellPicker::Cell*& cell = m_cellOfTone[tones[x]];
        if (cell == nullptr) {
            cell = m_picker.CellFor(m_rowOfTone[tones[x]], 0);
        }
        m_cells[static_cast<std::size_t>(x)] = cell;
    }
    m_picker.WriteLine(m_cells.data(), m_cells.size(), m_line);
    ++m_gridRow;
    m_appendLine(m_line);
}

void ToneRowConverter::EmitBand()
{
    if (m_columns > 0 && !m_classifier && !m_fine) {
        m_classifier.emplace(m_table.MaxRow);
    }
    const int n = m_blockSize;
    const int h = n / 2;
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
        if (m_fine) {
            m_blockTones[static_cast<std::size_t>(c)] = {static_cast<std::uint8_t>(tl), static_cast<std::uint8_t>(tr),
                                                         static_cast<std::uint8_t>(bl), static_cast<std::uint8_t>(br)};
            continue;
        }
        const int s = tl + tr + bl + br;
        const int direction = m_classifier->Classify(256 - tl, 256 - tr, 256 - bl, 256 - br, 256 - (s / 4));
        m_cells[static_cast<std::size_t>(c)] = m_picker.CellFor(m_rowOfSum[static_cast<std::size_t>(s)], direction);
    }
    if (m_fine) {
        EmitFineLine();
        return;
    }
    m_picker.WriteLine(m_cells.data(), m_cells.size(), m_line);
    ++m_gridRow;
    m_appendLine(m_line);
}

void ToneRowConverter::EmitFineLine()
{
    m_fine->PickRow(m_blockTones.data(), m_line);
    ++m_gridRow;
    m_appendLine(m_line);
}
