#include "convert/CellPicker.h"

CellPicker::CellPicker(const CharacterTable& table, RandomGenerator& random, int columns)
    : m_table(table), m_random(random), m_bounds(static_cast<std::size_t>(columns > 0 ? columns : 0)),
      m_draws(m_bounds.size())
{
}

void CellPicker::WriteLine(const Cell* const* cells, std::size_t count, std::string& line)
{
    if (m_bounds.size() < count) {
        m_bounds.resize(count);
        m_draws.resize(count);
    }
    std::size_t draws = 0;
    for (std::size_t i = 0; i < count; ++i) {
        m_bounds[draws] = &cells[i]->bound;
        draws += cells[i]->size > 2 ? 1 : 0;
    }
    m_random.NextEach(m_bounds.data(), draws, m_draws.data());

    line.resize(2 * count);
    char* out = line.data();
    const int* draw = m_draws.data();
    for (std::size_t i = 0; i < count; ++i) {
        const Cell& cell = *cells[i];
        if (cell.size == 2) {
            out[0] = cell.bytes[0];
            out[1] = cell.bytes[1];
            out += 2;
        } else if (cell.size > 2) {
            const auto k = static_cast<std::size_t>(*draw++);
            out[0] = cell.bytes[2 * k];
            out[1] = cell.bytes[2 * k + 1];
            out += 2;
        } else {
            out[0] = cell.bytes[0];  // a one-byte cell yields its byte; no draw
            out += 1;
        }
    }
    line.resize(static_cast<std::size_t>(out - line.data()));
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
}
