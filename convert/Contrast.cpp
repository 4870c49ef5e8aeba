#include "convert/Contrast.h"

#include <algorithm>
#include <cmath>

RowSpreader::RowSpreader(const CharacterTable& table)
{
    const int last = std::min(table.MaxRow, kTableRows - 1);
    for (int r = 0; r <= last; ++r) {
        const KanjiRow& cells = table.KanjiTable[static_cast<std::size_t>(r)];
        if (std::any_of(cells.begin(), cells.end(), [](const std::string& cell) { return !cell.empty(); })) {
            m_rows.push_back(r);
        }
    }
}

int RowSpreader::RowFor(int darkness, int scale)
{
    const double lightest = m_rows.front();
    const double densest = m_rows.back();
    const double wanted = lightest + (densest - lightest) * darkness / scale + m_carried;
    // The nearest row that holds a character; of two equally near, the lighter.
    auto above = std::lower_bound(m_rows.begin(), m_rows.end(), wanted);
    int row = 0;
    if (above == m_rows.end()) {
        row = m_rows.back();
    } else if (above == m_rows.begin()) {
        row = m_rows.front();
    } else {
        const int lighter = *(above - 1);
        row = wanted - lighter <= *above - wanted ? lighter : *above;
    }
    // A block pushed past the table's ends cannot be made up for; carrying that part would
    // only darken or lighten the blocks after it.
    m_carried = std::clamp(wanted, lightest, densest) - row;
    return row;
}
