#include "convert/Contrast.h"

#include <cmath>

RowSpreader::RowSpreader(const CharacterTable& table, int scale)
{
    std::vector<int> rows;  // ascending
    const int last = std::min(table.MaxRow, kTableRows - 1);
    for (int r = 0; r <= last; ++r) {
        const KanjiRow& cells = table.KanjiTable[static_cast<std::size_t>(r)];
        if (std::any_of(cells.begin(), cells.end(), [](const std::string& cell) { return !cell.empty(); })) {
            rows.push_back(r);
        }
    }
    m_active = rows.size() >= 2 && scale >= 1;
    if (!m_active) {
        return;
    }
    m_lightest = rows.front() * kUnit;
    m_densest = rows.back() * kUnit;
    for (int d = 0; d <= scale; ++d) {
        const double ink = m_lightest + static_cast<double>(m_densest - m_lightest) * d / scale;
        m_inkOf.push_back(static_cast<int>(std::lround(ink)));
    }
    // Step k ends at k / 2; the row nearest to that end (the lighter of two equally near) is
    // the nearest to every point of the step.
    for (int k = 0; k <= 2 * kTableRows; ++k) {
        const double end = k / 2.0;
        int nearest = rows.front();
        for (const int r : rows) {
            if (std::abs(r - end) < std::abs(nearest - end)) {
                nearest = r;
            }
        }
        m_nearest.push_back(nearest);
    }
}
