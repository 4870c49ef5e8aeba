/*
 * Works out block sizes from a picture's dimensions alone, with no pixels read.
 * BlockSizing::Resolve either returns the given size, fits the art into a column and row limit, or
 * takes the low end of the automatic range.
 */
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
    // For 1280 x 960, d is 1920 / 1.414, about 1357.9, which exceeds 1280, so the reference is
    // 1358. Divisors 45 and 180 then give the range 7 to 29.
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

Grid GridOf(int width, int height, int blockSize)
{
    if (blockSize <= 0) {
        return {};
    }
    return {width / blockSize, height / blockSize};
}

int SmallestBlockWithin(int length, int characters)
{
    // With 1280 pixels and 100 characters this is 1280 / 101 + 1 = 13, making 98 cells; 12 would
    // make 106.
    return length / (characters + 1) + 1;
}

int BlockSizing::Resolve(int width, int height) const
{
    switch (m_rule) {
    case Rule::Given:
        return m_blockSize;
    case Rule::Within: {
        int block = 1;
        if (m_columns > 0) {
            // The larger block wins, so both limits hold.
            block = std::max(block, SmallestBlockWithin(width, m_columns));
        }
        if (m_rows > 0) {
            block = std::max(block, SmallestBlockWithin(height, m_rows));
        }
        return block;
    }
    case Rule::WindowFirst:
        break;
    }
    return InitialBlockSize(ComputeBlockRange(width, height, kAutoUpperDivisor, kAutoLowerDivisor));
}
