#include "convert/FinePicker.h"

#include "platform/PlatformError.h"
#include "table/CharacterTable.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <utility>

namespace {

// Four floats the compiler keeps in one vector register.
using Float4 = float __attribute__((vector_size(16)));
using Int4 = std::int32_t __attribute__((vector_size(16)));

// Values before the first and after the last character in the search's group sums.
constexpr std::ptrdiff_t kPad = 4;

// The characters searched on each side of the target's mean ink: those nearest it in mean
// ink, a multiple of 4. The nearest of all characters lies among them for most blocks; where
// it does not, one nearly as near does, and its mean ink differs from the target's by little,
// which the carried error makes up. Searching all costs about 6 % more processor time in
// converting a large photograph, for 0.0006 of SSIM in the quality benchmark.
constexpr std::ptrdiff_t kNearestByMean = 64;

// Sigma of the blur inside a cell, in cell sides. Art is seen, and the quality benchmark
// scores it, at about a cell's blur, where a character's strokes merge. Matching the raw
// sub-cells instead favours characters whose few strokes happen to fall evenly over the
// sub-cells, and the art alternates light and dark characters: without the blur, 4 x 4
// sub-cells score below 2 x 2 quadrants. Over the benchmark's pictures 0.35 to 0.42 score
// about alike, 0.2 clearly lower.
constexpr float kCellBlur = 0.38F;

// Row k of the result: the share of each of the 12 measured squares along one axis in
// sub-cell k of `grid`, by the overlap of [k / grid, (k + 1) / grid) with [j / 12, (j + 1) / 12).
std::vector<float> Downsampling(int grid)
{
    std::vector<float> m(static_cast<std::size_t>(grid * kInkGrid), 0.0F);
    for (int k = 0; k < grid; ++k) {
        const double lo = static_cast<double>(k) / grid;
        const double hi = static_cast<double>(k + 1) / grid;
        for (int j = 0; j < kInkGrid; ++j) {
            const double overlap = std::min(hi, (j + 1.0) / kInkGrid) - std::max(lo, static_cast<double>(j) / kInkGrid);
            if (overlap > 0) {
                m[static_cast<std::size_t>(k * kInkGrid + j)] = static_cast<float>(overlap * grid);
            }
        }
    }
    return m;
}

}  // namespace

GlyphInk GlyphInk::Flat(std::string bytes, float percent)
{
    GlyphInk glyph {std::move(bytes), {}};
    glyph.ink.fill(percent);
    return glyph;
}

int FinePicker::GridFor(int blockSize)
{
    return std::clamp(blockSize, 1, kFineGrid);
}

FinePicker::FinePicker(std::vector<GlyphInk> glyphs, int maxRow)
    : m_glyphs(std::move(glyphs)), m_scale(static_cast<float>(std::max(maxRow, 0)))
{
    m_mean.reserve(m_glyphs.size());
    for (const GlyphInk& glyph : m_glyphs) {
        m_mean.push_back(std::accumulate(glyph.ink.begin(), glyph.ink.end(), 0.0F) / kInkSquares);
    }
}

FinePicker::Level& FinePicker::LevelOf(int grid)
{
    Level& level = m_levels[static_cast<std::size_t>(std::clamp(grid, 1, kFineGrid) - 1)];
    if (level.grid == 0) {
        BuildLevel(level, std::clamp(grid, 1, kFineGrid));
    }
    return level;
}

void FinePicker::BuildLevel(Level& level, int grid) const
{
    level.grid = grid;
    level.dims = grid * grid;
    const auto dims = static_cast<std::size_t>(level.dims);
    const float sigma = kCellBlur;
    level.blur.assign(static_cast<std::size_t>(grid * grid), 0.0F);
    for (int k = 0; k < grid; ++k) {
        float sum = 0;
        for (int m = 0; m < grid; ++m) {
            const float d = static_cast<float>(k - m) / static_cast<float>(grid);
            const float w = std::exp(-d * d / (2 * sigma * sigma));
            level.blur[static_cast<std::size_t>(k * grid + m)] = w;
            sum += w;
        }
        for (int m = 0; m < grid; ++m) {
            level.blur[static_cast<std::size_t>(k * grid + m)] /= sum;
        }
    }
    level.groupOf.resize(dims);
    level.groupSize.fill(0.0F);
    for (int y = 0; y < grid; ++y) {
        for (int x = 0; x < grid; ++x) {
            const int q = x * 2 + y * 2 / grid;
            level.groupOf[static_cast<std::size_t>(y * grid + x)] = q;
            level.groupSize[static_cast<std::size_t>(q)] += 1.0F;
        }
    }

    // Each glyph's ink on the grid (the measured squares each sub-cell overlaps, by the
    // overlap), then blurred.
    const std::vector<float> down = Downsampling(grid);
    std::vector<std::pair<int, int>> spans;  // per sub-cell along a side: squares first .. last + 1
    for (int k = 0; k < grid; ++k) {
        int first = kInkGrid;
        int last = 0;
        for (int j = 0; j < kInkGrid; ++j) {
            if (down[static_cast<std::size_t>(k * kInkGrid + j)] != 0) {
                first = std::min(first, j);
                last = j + 1;
            }
        }
        spans.emplace_back(first, last);
    }
    std::vector<float> vectors(m_glyphs.size() * dims);
    level.vectors.reserve(m_glyphs.size() * static_cast<std::size_t>(level.stride));
    level.sortedMean.reserve(m_glyphs.size());
    for (std::vector<float>& sums : level.groupSums) {
        sums.reserve(m_glyphs.size() + 2 * kPad);
    }
    std::vector<float> means(m_glyphs.size());
    std::array<Float4, kFineGrid * kInkGrid / 4> rows {};  // grid x 12: the squares' rows summed
    std::array<float, kFineGrid * kFineGrid> raw {};
    for (std::size_t i = 0; i < m_glyphs.size(); ++i) {
        const float* ink = m_glyphs[i].ink.data();
        for (int k = 0; k < grid; ++k) {
            Float4 row[kInkGrid / 4] {};
            for (int j = spans[static_cast<std::size_t>(k)].first; j < spans[static_cast<std::size_t>(k)].second; ++j) {
                const float weight = down[static_cast<std::size_t>(k * kInkGrid + j)];
                for (int x = 0; x < kInkGrid / 4; ++x) {
                    Float4 v;
                    std::memcpy(&v, ink + j * kInkGrid + 4 * x, sizeof(v));
                    row[x] += weight * v;
                }
            }
            std::memcpy(&rows[static_cast<std::size_t>(k * kInkGrid / 4)], row, sizeof(row));
        }
        const auto* rowValues = reinterpret_cast<const float*>(rows.data());
        for (int k = 0; k < grid; ++k) {
            for (int m = 0; m < grid; ++m) {
                float sum = 0;
                for (int j = spans[static_cast<std::size_t>(m)].first; j < spans[static_cast<std::size_t>(m)].second; ++j) {
                    sum += down[static_cast<std::size_t>(m * kInkGrid + j)] * rowValues[k * kInkGrid + j];
                }
                raw[static_cast<std::size_t>(k * grid + m)] = sum;
            }
        }
        float* v = vectors.data() + i * dims;
        Transform(level, raw.data(), v);
        means[i] = std::accumulate(v, v + dims, 0.0F) / static_cast<float>(dims);
    }
    level.byMean.resize(m_glyphs.size());
    std::iota(level.byMean.begin(), level.byMean.end(), 0);
    std::stable_sort(level.byMean.begin(), level.byMean.end(),
                     [&means](int a, int b) { return means[static_cast<std::size_t>(a)] < means[static_cast<std::size_t>(b)]; });
    level.positionOf.assign(m_glyphs.size(), 0);
    for (std::size_t p = 0; p < level.byMean.size(); ++p) {
        level.positionOf[static_cast<std::size_t>(level.byMean[p])] = static_cast<int>(p);
    }
    level.stride = (level.dims + 3) / 4 * 4;
    level.vectors.clear();
    level.sortedMean.clear();
    for (std::vector<float>& sums : level.groupSums) {
        sums.clear();
    }
    for (const int i : level.byMean) {
        const float* v = vectors.data() + static_cast<std::size_t>(i) * dims;
        level.vectors.insert(level.vectors.end(), v, v + dims);
        level.vectors.resize(level.vectors.size() + static_cast<std::size_t>(level.stride - level.dims), 0.0F);
        level.sortedMean.push_back(means[static_cast<std::size_t>(i)]);
        std::array<float, Level::kGroups> groups {};
        for (std::size_t d = 0; d < dims; ++d) {
            groups[static_cast<std::size_t>(level.groupOf[d])] += v[d];
        }
        for (std::size_t q = 0; q < Level::kGroups; ++q) {
            level.groupSums[q].push_back(groups[q]);
        }
    }
    // Room for the search's groups of four past either end: characters that are never near.
    for (std::vector<float>& sums : level.groupSums) {
        sums.insert(sums.begin(), kPad, 1e30F);
        sums.resize(sums.size() + kPad, 1e30F);
    }
}

// The blur inside the cell, along both axes (edges keep their weight: each row of the blur
// sums to 1 over the cell's sub-cells).
void FinePicker::Transform(const Level& level, const float* in, float* out) const
{
    const int g = level.grid;
    if (g == 4) {
        // The same with four values at a time.
        const float* b = level.blur.data();
        const Float4 columns[4] = {
            {b[0], b[4], b[8], b[12]}, {b[1], b[5], b[9], b[13]}, {b[2], b[6], b[10], b[14]}, {b[3], b[7], b[11], b[15]}};
        Float4 rows4[4];
        for (int y = 0; y < 4; ++y) {
            Float4 s {};
            for (int m = 0; m < 4; ++m) {
                s += in[y * 4 + m] * columns[m];
            }
            rows4[y] = s;
        }
        for (int y = 0; y < 4; ++y) {
            Float4 s {};
            for (int m = 0; m < 4; ++m) {
                s += b[y * 4 + m] * rows4[m];
            }
            std::memcpy(out + 4 * y, &s, sizeof(s));
        }
        return;
    }
    float rows[kFineGrid * kFineGrid];
    for (int y = 0; y < g; ++y) {
        for (int x = 0; x < g; ++x) {
            float s = 0;
            for (int m = 0; m < g; ++m) {
                s += level.blur[static_cast<std::size_t>(x * g + m)] * in[y * g + m];
            }
            rows[y * g + x] = s;
        }
    }
    for (int y = 0; y < g; ++y) {
        for (int x = 0; x < g; ++x) {
            float s = 0;
            for (int m = 0; m < g; ++m) {
                s += level.blur[static_cast<std::size_t>(y * g + m)] * rows[m * g + x];
            }
            out[y * g + x] = s;
        }
    }
}

int FinePicker::Nearest(int grid, const float* wanted, int hint)
{
    if (m_glyphs.empty()) {
        throw EPlatformError(kEmptyTableMessage);
    }
    Level& level = LevelOf(grid);
    std::uint32_t key = 0;
    float target[kFineGrid * kFineGrid];
    for (int d = 0; d < level.dims; ++d) {
        const float percent = std::clamp(std::nearbyint(wanted[d]), 0.0F, 100.0F);
        key = (key << 8) | static_cast<std::uint32_t>(percent);
        target[d] = percent;
    }
    // Blocks of up to 2 x 2 sub-cells (block sizes 1 and 2, where a large picture has many
    // blocks and few distinct targets) remember their answers; finer targets seldom repeat.
    const bool remembered = level.dims <= 4;
    if (remembered) {
        const auto found = level.memo.find(key);
        if (found != level.memo.end()) {
            return found->second;
        }
    }
    float blurred[kFineGrid * kFineGrid];
    Transform(level, target, blurred);
    int index = 0;
    switch (level.dims) {
    case 1:
        index = Search<1>(level, blurred, hint);
        break;
    case 4:
        index = Search<4>(level, blurred, hint);
        break;
    case 9:
        index = Search<9>(level, blurred, hint);
        break;
    default:
        index = Search<kFineGrid * kFineGrid>(level, blurred, hint);
        break;
    }
    if (remembered) {
        level.memo.emplace(key, index);
    }
    return index;
}

// The nearest of the kNearestByMean characters on either side of the target's mean. The
// squared distance is at least dims x (difference of the means)^2, and at least the sum over
// the groups of sub-cells of (difference of the group's sums)^2 / its sub-cells. The hint and
// the characters next to the target's mean give a first best distance; the search then walks
// outwards in mean order, four characters at a time, until the first bound passes the best
// distance found, and a character whose second bound exceeds it is passed over unmeasured.
// Among equal distances the glyph first in the table's order wins, whatever the walk's order.
template <int Dims>
int FinePicker::Search(const Level& level, const float* target, int hint) const
{
    constexpr int kStride = (Dims + 3) / 4 * 4;
    constexpr float kDims = static_cast<float>(Dims);
    float targetMean = 0;
    std::array<float, Level::kGroups> targetGroups {};
    for (int d = 0; d < Dims; ++d) {
        targetMean += target[d];
        targetGroups[static_cast<std::size_t>(level.groupOf[static_cast<std::size_t>(d)])] += target[d];
    }
    targetMean /= kDims;
    std::array<Float4, kStride / 4> wanted {};
    std::memcpy(wanted.data(), target, sizeof(float) * Dims);
    const std::vector<float>& means = level.sortedMean;
    const auto count = static_cast<std::ptrdiff_t>(means.size());

    float best = INFINITY;
    int bestIndex = -1;
    const auto measure = [&](std::ptrdiff_t i) {
        const float* v = level.vectors.data() + i * kStride;
        Float4 sum {};
        for (int d = 0; d < kStride / 4; ++d) {
            Float4 e;
            std::memcpy(&e, v + 4 * d, sizeof(e));
            e -= wanted[static_cast<std::size_t>(d)];
            sum += e * e;
        }
        const float distance = (sum[0] + sum[1]) + (sum[2] + sum[3]);
        const int index = level.byMean[static_cast<std::size_t>(i)];
        if (distance < best || (distance == best && index < bestIndex)) {
            best = distance;
            bestIndex = index;
        }
    };
    constexpr std::ptrdiff_t kFirst = 1;  // characters on each side measured for a first best
    const std::ptrdiff_t at = std::lower_bound(means.begin(), means.end(), targetMean) - means.begin();
    for (std::ptrdiff_t i = std::max<std::ptrdiff_t>(at - kFirst, 0); i < std::min(at + kFirst, count); ++i) {
        measure(i);
    }
    if (hint >= 0 && static_cast<std::size_t>(hint) < level.positionOf.size()) {
        const std::ptrdiff_t place = level.positionOf[static_cast<std::size_t>(hint)];
        if (place >= at - kNearestByMean && place < at + kNearestByMean) {
            measure(place);
        }
    }
    // Then outwards from the target's mean, four characters at a time on each side, the
    // second bound of four at once; a side ends where the first bound passes the best.
    Float4 w[Level::kGroups];
    Float4 t[Level::kGroups];
    for (std::size_t q = 0; q < Level::kGroups; ++q) {
        const float size = level.groupSize[q];
        w[q] = Float4 {} + (size > 0 ? 1.0F / size : 0.0F);
        t[q] = Float4 {} + targetGroups[q];
    }
    const auto chunk = [&](std::ptrdiff_t start) {  // characters start .. start + 3
        Float4 bound {};
        for (std::size_t q = 0; q < Level::kGroups; ++q) {
            Float4 g;
            std::memcpy(&g, level.groupSums[q].data() + kPad + start, sizeof(g));
            g -= t[q];
            bound += g * g * w[q];
        }
        const Int4 near = bound <= best;
        if ((near[0] | near[1] | near[2] | near[3]) == 0) {
            return;  // the common case: none of the four can be nearer
        }
        for (std::ptrdiff_t k = 0; k < 4; ++k) {
            if (near[k] != 0 && bound[k] <= best && start + k >= 0 && start + k < count) {
                measure(start + k);
            }
        }
    };
    std::ptrdiff_t up = at;
    std::ptrdiff_t down = at;
    bool upOpen = true;
    bool downOpen = true;
    while (upOpen || downOpen) {
        if (upOpen) {
            const float gap = up < count && up - at < kNearestByMean ? means[static_cast<std::size_t>(up)] - targetMean : INFINITY;
            if (kDims * gap * gap > best) {
                upOpen = false;
            } else {
                chunk(up);
                up += 4;
            }
        }
        if (downOpen) {
            const float gap =
                down > 0 && at - down < kNearestByMean ? targetMean - means[static_cast<std::size_t>(down - 1)] : INFINITY;
            if (kDims * gap * gap > best) {
                downOpen = false;
            } else {
                down -= 4;
                chunk(down);
            }
        }
    }
    return bestIndex;
}

FineRowPicker::FineRowPicker(FinePicker& picker, int columns, int grid)
    : m_picker(picker),
      m_columns(std::max(columns, 0)),
      m_grid(std::clamp(grid, 1, kFineGrid)),
      m_error(static_cast<std::size_t>(m_columns) + 2, 0.0F),
      m_nextError(m_error.size(), 0.0F),
      m_chosen(static_cast<std::size_t>(m_columns)),
      m_wanted(static_cast<std::size_t>(m_grid * m_grid))
{
}

void FineRowPicker::PickRow(const float* tones, std::string& line)
{
    // Column c's error sits at c + 1, so the neighbours of the first and last column have a
    // place to go that is then dropped.
    const bool leftToRight = m_row % 2 == 0;
    const int step = leftToRight ? 1 : -1;
    const int dims = m_grid * m_grid;
    std::fill(m_nextError.begin(), m_nextError.end(), 0.0F);
    for (int k = 0; k < m_columns; ++k) {
        const int c = leftToRight ? k : m_columns - 1 - k;
        const auto at = static_cast<std::size_t>(c + 1);
        const float* block = tones + static_cast<std::ptrdiff_t>(c) * dims;
        const float carried = m_error[at];
        float wantedMean = 0.0F;
        for (int d = 0; d < dims; ++d) {
            const float w = std::clamp(m_picker.InkOfTone(block[d]) + carried, 0.0F, 100.0F);
            m_wanted[static_cast<std::size_t>(d)] = w;
            wantedMean += w;
        }
        wantedMean /= static_cast<float>(dims);
        const int chosen = m_picker.Nearest(m_grid, m_wanted.data(), k > 0 ? m_chosen[static_cast<std::size_t>(c - step)] : -1);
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
