// Prints how long glyph measurement and table building take: preparing the measuring cell,
// classifying every drawable double-byte character of code page 932 (three drawings and
// about three counts of the 133 x 133 cell square each), and the counts alone.

#include "glyph/GlyphMeasure.h"
#include "glyph/MeasuringCell.h"
#include "glyph/TableBuilder.h"
#include "table/CharacterTable.h"

#include <chrono>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main()
{
    MeasuringCell cell;
    auto start = Clock::now();
    const int size = cell.Prepare();
    std::printf("prepare the measuring cell:        %8.2f ms (GlyphCellSize %d)\n", MillisecondsSince(start), size);

    start = Clock::now();
    const std::string characters = DrawableCp932Characters(cell);
    const size_t count = characters.size() / 2;
    std::printf("list drawable code page 932 chars: %8.2f ms (%zu characters)\n", MillisecondsSince(start), count);

    // Best of three, so a busy machine shows less of its noise.
    double best = 0;
    for (int run = 0; run < 3; ++run) {
        CharacterTable table;
        table.MaxRow = kBuiltTableLastRow;
        ClearKanjiTable(table);
        start = Clock::now();
        ClassifyText(cell, size, table, characters);
        const double ms = MillisecondsSince(start);
        best = run == 0 || ms < best ? ms : best;
    }
    std::printf("classify all of them:              %8.2f ms (%.2f us per character, best of 3)\n", best,
                1000.0 * best / static_cast<double>(count));

    start = Clock::now();
    long long sum = 0;
    const int rounds = 100000;
    for (int i = 0; i < rounds; ++i) {
        sum += GlyphDensity(cell, size, "") + QuadrantDensity(cell, 0, 0, size / 2);
    }
    std::printf("count the square and a quadrant:   %8.3f us per pair (checksum %lld)\n",
                1000.0 * MillisecondsSince(start) / rounds, sum);

    // The same square read pixel by pixel, as the counting rule is stated, for comparison.
    start = Clock::now();
    long long naive = 0;
    const int naiveRounds = 2000;
    for (int i = 0; i < naiveRounds; ++i) {
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                naive += cell.IsBlack(x, y) ? 1 : 0;
            }
        }
    }
    std::printf("count the square pixel by pixel:   %8.3f us (checksum %lld)\n",
                1000.0 * MillisecondsSince(start) / naiveRounds, naive);

    start = Clock::now();
    for (size_t i = 0; i < 2000 && 2 * i + 1 < characters.size(); ++i) {
        cell.DrawText(characters.substr(2 * i, 2));
    }
    std::printf("draw one character:                %8.3f us\n", 1000.0 * MillisecondsSince(start) / 2000);
    return 0;
}
