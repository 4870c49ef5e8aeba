#include "convert/BlockRange.h"

#include "platform/Numbers.h"
#include "platform/PlatformError.h"

#include <algorithm>

BlockRange ComputeBlockRange(int width, int height, int upperDivisor, int lowerDivisor)
{
    if (upperDivisor == 0 || lowerDivisor == 0) {
        throw EPlatformError(PlatformMessages::kDivisionByZero);
    }
    const int longest = std::max(width, height);
    const int shortest = std::min(width, height);
    const long double d = static_cast<long double>(2LL * shortest) / 1.414L;
    const long long reference = d > static_cast<long double>(longest) ? RoundEven(d) : longest;

    BlockRange range {};
    range.minimum = static_cast<int>(reference / lowerDivisor);
    if (range.minimum == 0) {
        range.minimum = 1;
    }
    range.maximum = static_cast<int>(reference / upperDivisor) - 1;
    if (range.maximum < 1) {
        range.maximum = 1;
    }
    range.maximum = std::max(range.maximum, range.minimum);
    return range;
}

int InitialBlockSize(const BlockRange& range)
{
    return std::min(range.minimum, 100);
}
