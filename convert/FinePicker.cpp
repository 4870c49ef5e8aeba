#include "convert/FinePicker.h"

#include "platform/PlatformError.h"
#include "table/CharacterTable.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

namespace {

constexpr int kInkLevels = 256;  // rounded inks 0 .. 255 percent; a target never exceeds 100
constexpr float kInkStep = 1.0F;

int InkLevel(float ink)
{
    const float level = std::nearbyint(ink / kInkStep);
    return static_cast<int>(std::clamp(level, 0.0F, static_cast<float>(kInkLevels - 1)));
}

}  // namespace

FinePicker::FinePicker(std::vector<QuadrantInk> glyphs, int maxRow) : m_glyphs(std::move(glyphs))
{
    const auto scale = static_cast<float>(std::max(maxRow, 0));
    for (int t = 0; t < 256; ++t) {
        m_inkOfTone[static_cast<std::size_t>(t)] = scale - static_cast<float>(t) * scale / 256.0F;
    }
    m_mean.reserve(m_glyphs.size());
    for (const QuadrantInk& glyph : m_glyphs) {
        m_mean.push_back((glyph.ink[0] + glyph.ink[1] + glyph.ink[2] + glyph.ink[3]) / 4.0F);
    }
    m_byMean.resize(m_glyphs.size());
    std::iota(m_byMean.begin(), m_byMean.end(), 0);
    std::stable_sort(m_byMean.begin(), m_byMean.end(), [this](int a, int b) {
        return m_mean[static_cast<std::size_t>(a)] < m_mean[static_cast<std::size_t>(b)];
    });
    for (const int i : m_byMean) {
        m_sortedMean.push_back(m_mean[static_cast<std::size_t>(i)]);
        m_sortedInk.push_back(m_glyphs[static_cast<std::size_t>(i)].ink);
    }
}

int FinePicker::Nearest(const std::array<float, 4>& wanted) const
{
    if (m_glyphs.empty()) {
        throw EPlatformError(kEmptyTableMessage);
    }
    std::uint32_t key = 0;
    std::array<float, 4> target {};
    for (std::size_t q = 0; q < 4; ++q) {
        const int level = InkLevel(wanted[q]);
        key = (key << 8) | static_cast<std::uint32_t>(level);
        target[q] = static_cast<float>(level) * kInkStep;
    }
    const auto found = m_memo.find(key);
    if (found != m_memo.end()) {
        return found->second;
    }
    const int index = Search(target);
    m_memo.emplace(key, index);
    return index;
}

// The squared distance splits into 4 x (difference of the means)^2 plus the distance of the
// shapes around the means, so walking outwards from the target's mean in mean order, a side
// can stop once 4 x (mean difference)^2 alone reaches the best distance found. Among equal
// distances the glyph met first in the table's order wins, whatever the walk's order.
int FinePicker::Search(const std::array<float, 4>& target) const
{
    const float targetMean = (target[0] + target[1] + target[2] + target[3]) / 4.0F;
    const auto count = static_cast<std::ptrdiff_t>(m_sortedMean.size());
    std::ptrdiff_t up = std::lower_bound(m_sortedMean.begin(), m_sortedMean.end(), targetMean) - m_sortedMean.begin();
    std::ptrdiff_t down = up - 1;
    float best = INFINITY;
    int bestIndex = -1;
    const auto consider = [&](std::ptrdiff_t i) {
        const std::array<float, 4>& ink = m_sortedInk[static_cast<std::size_t>(i)];
        const float d0 = ink[0] - target[0];
        const float d1 = ink[1] - target[1];
        const float d2 = ink[2] - target[2];
        const float d3 = ink[3] - target[3];
        const float distance = (d0 * d0 + d1 * d1) + (d2 * d2 + d3 * d3);
        const int index = m_byMean[static_cast<std::size_t>(i)];
        if (distance < best || (distance == best && index < bestIndex)) {
            best = distance;
            bestIndex = index;
        }
    };
    bool upOpen = up < count;
    bool downOpen = down >= 0;
    while (upOpen || downOpen) {
        if (upOpen) {
            const float gap = m_sortedMean[static_cast<std::size_t>(up)] - targetMean;
            if (4.0F * gap * gap > best) {
                upOpen = false;
            } else {
                consider(up);
                upOpen = ++up < count;
            }
        }
        if (downOpen) {
            const float gap = targetMean - m_sortedMean[static_cast<std::size_t>(down)];
            if (4.0F * gap * gap > best) {
                downOpen = false;
            } else {
                consider(down);
                downOpen = --down >= 0;
            }
        }
    }
    return bestIndex;
}

FineRowPicker::FineRowPicker(const FinePicker& picker, int columns)
    : m_picker(picker),
      m_columns(std::max(columns, 0)),
      m_error(static_cast<std::size_t>(m_columns) + 2, 0.0F),
      m_nextError(m_error.size(), 0.0F),
      m_chosen(static_cast<std::size_t>(m_columns))
{
}

void FineRowPicker::PickRow(const QuadrantTones* blocks, std::string& line)
{
    // Column c's error sits at c + 1, so the neighbours of the first and last column have a
    // place to go that is then dropped.
    const bool leftToRight = m_row % 2 == 0;
    const int step = leftToRight ? 1 : -1;
    std::fill(m_nextError.begin(), m_nextError.end(), 0.0F);
    for (int k = 0; k < m_columns; ++k) {
        const int c = leftToRight ? k : m_columns - 1 - k;
        const auto at = static_cast<std::size_t>(c + 1);
        const QuadrantTones& tones = blocks[c];
        const float carried = m_error[at];
        std::array<float, 4> wanted {};
        float wantedMean = 0.0F;
        for (std::size_t q = 0; q < 4; ++q) {
            wanted[q] = std::clamp(m_picker.InkOfTone(tones[q]) + carried, 0.0F, 100.0F);
            wantedMean += wanted[q];
        }
        wantedMean /= 4.0F;
        const int chosen = m_picker.Nearest(wanted);
        m_chosen[static_cast<std::size_t>(c)] = chosen;
        const float error = wantedMean - m_picker.MeanInk(chosen);
        const auto ahead = static_cast<std::size_t>(c + 1 + step);
        const auto behind = static_cast<std::size_t>(c + 1 - step);
        m_error[ahead] += error * (7.0F / 16.0F);
        m_nextError[behind] += error * (3.0F / 16.0F);
        m_nextError[at] += error * (5.0F / 16.0F);
        m_nextError[ahead] += error * (1.0F / 16.0F);
    }
    std::swap(m_error, m_nextError);
    ++m_row;
    line.clear();
    for (int c = 0; c < m_columns; ++c) {
        line += m_picker.Glyph(m_chosen[static_cast<std::size_t>(c)]).bytes;
    }
}
