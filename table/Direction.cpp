/*
 * Scores six ways the dark mass can lean, zeroes the scores inside a dead zone set by the overall
 * value, and turns the strongest one left into a class; with no score left the result is 0.
 */
#include "table/Direction.h"

#include "platform/Numbers.h"
#include "platform/PlatformError.h"

#include <cstdint>
#include <cstdlib>

long long DirectionThreshold(int overall, int maxRow)
{
    // Floating-point division by zero normally yields infinity or NaN without throwing, so the
    // error is raised by hand.
    if (maxRow == 0) {
        throw EPlatformError(overall != 0 ? PlatformMessages::kFloatDivisionByZero
                                          : PlatformMessages::kInvalidFloatOperation);
    }
    long double q = (static_cast<long double>(overall) / 7.0L) / static_cast<long double>(maxRow);
    q = 1.0L - q;
    const long double t = q * static_cast<long double>(3 * overall);
    // Overall 70 with maxRow 100 gives q = 0.9 and t = 189, which the integer division halves to
    // 94.
    return RoundEven(t) / 2;
}

int ClassifyDirection(int topLeft, int topRight, int bottomLeft, int bottomRight, int overall, int maxRow)
{
    const long long threshold = DirectionThreshold(overall, maxRow);
    struct Candidate {
        std::int32_t value;
        int positive;
        int negative;
    };
    // The factors 3 and 2 put sides and corners on one scale: two left quadrants of 10 score 60
    // for left and 40 for each left corner, a single one 30 and 60. A negative score stands for
    // the opposite class.
    Candidate candidates[6] = {
        {3 * ((topLeft + bottomLeft) - (topRight + bottomRight)), 1, 2},
        {3 * ((topLeft + topRight) - (bottomLeft + bottomRight)), 3, 4},
        {2 * (3 * topLeft - (topRight + bottomLeft + bottomRight)), 5, 8},
        {2 * (3 * topRight - (topLeft + bottomLeft + bottomRight)), 6, 7},
        {2 * (3 * bottomLeft - (topLeft + topRight + bottomRight)), 7, 6},
        {2 * (3 * bottomRight - (topLeft + topRight + bottomLeft)), 8, 5},
    };
    for (auto& candidate : candidates) {
        if (std::llabs(candidate.value) < threshold) {
            candidate.value = 0;
        }
    }
    const auto classOf = [](const Candidate& c) { return c.value > 0 ? c.positive : c.value < 0 ? c.negative : 0; };
    int result = classOf(candidates[0]);
    std::int32_t current = candidates[0].value;
    for (int i = 1; i < 6; ++i) {
        // Strictly greater, so on a tie the earlier candidate wins, sides before corners.
        if (std::abs(candidates[i].value) > std::abs(current)) {
            result = classOf(candidates[i]);
            current = candidates[i].value;
        }
    }
    return result;
}
