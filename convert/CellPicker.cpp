#include "convert/CellPicker.h"

#include <cstring>

CellPicker::CellPicker(const CharacterTable& table, RandomGenerator& random) : m_table(table), m_random(random) {}

namespace {

// One pass: each cell of several characters draws as it comes, so the draws keep cell order.
// Every pick writes 2 bytes, its character (the first without a draw), and moves on by its
// cell's unit: the second byte of a one-byte cell (its text's terminating zero) is written
// over by the next pick or cut off at the end.
template <typename CellAt>
void WriteCells(RandomGenerator& random, std::size_t count, CellAt&& cellAt, std::string& line)
{
    line.resize(2 * count);
    char* out = line.data();
    RandomGenerator::Run run(random);
    for (std::size_t i = 0; i < count; ++i) {
        const CellPicker::Cell& cell = cellAt(i);
        const auto k = static_cast<std::size_t>(cell.draws != 0 ? run.Next(cell.bound) : 0);
        std::memcpy(out, cell.bytes + 2 * k, 2);
        out += cell.unit;
    }
    line.resize(static_cast<std::size_t>(out - line.data()));
}

}  // namespace

void CellPicker::WriteLine(const Cell* const* cells, std::size_t count, std::string& line)
{
    WriteCells(m_random, count, [cells](std::size_t i) -> const Cell& { return *cells[i]; }, line);
}

void CellPicker::WriteLine(const std::uint8_t* keys, std::size_t count, const Cell* const* cellOfKey,
                           std::string& line)
{
    WriteCells(m_random, count, [keys, cellOfKey](std::size_t i) -> const Cell& { return *cellOfKey[keys[i]]; }, line);
}

void CellPicker::Resolve(int row, int direction, Cell& cell)
{
    if (!m_probeReady) {
        for (std::size_t r = 0; r < kTableRows; ++r) {
            for (std::size_t d = 0; d < kDirectionClasses; ++d) {
                m_probe.KanjiTable[r][d] = m_table.KanjiTable[r][d].empty()
                                               ? std::string()
                                               : std::string {static_cast<char>(r), static_cast<char>(d)};
            }
        }
        m_probe.MaxRow = m_table.MaxRow;
        m_probeReady = true;
    }
    RandomGenerator unused;  // never drawn from: every probe cell is one mark of 2 bytes
    const std::string mark = PickChar(m_probe, row, direction, unused);
    const auto r = static_cast<std::size_t>(static_cast<unsigned char>(mark[0]));
    const auto d = static_cast<std::size_t>(static_cast<unsigned char>(mark[1]));
    const std::string& text = m_table.KanjiTable[r][d];
    cell.bytes = text.data();
    cell.size = text.size();
    cell.bound = RandomGenerator::Prepare(static_cast<int>(text.size() / 2));
    cell.draws = text.size() > 2 ? 1 : 0;
    cell.unit = text.size() == 1 ? 1 : 2;
}
