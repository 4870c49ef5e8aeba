#include "convert/BlockRange.h"
#include "platform/PlatformError.h"

#include <gtest/gtest.h>

TEST(ComputeBlockRange, ExampleTableInBothSettings)
{
    const struct {
        int width, height;
        int autoMin, autoMax;
        int plainMin, plainMax;
    } cases[] = {
        {640, 480, 3, 14, 1, 678},   {800, 600, 4, 17, 1, 848},   {1024, 768, 6, 23, 1, 1085},
        {1600, 1200, 9, 36, 1, 1696}, {1000, 200, 5, 21, 1, 999},  {200, 1000, 5, 21, 1, 999},
        {3000, 2000, 16, 65, 3, 2999}, {300, 300, 2, 8, 1, 423},   {100, 100, 1, 2, 1, 140},
        {60, 40, 1, 1, 1, 59},
    };
    for (const auto& c : cases) {
        const BlockRange automatic = ComputeBlockRange(c.width, c.height, kAutoUpperDivisor, kAutoLowerDivisor);
        const BlockRange plain = ComputeBlockRange(c.width, c.height, kPlainUpperDivisor, kPlainLowerDivisor);
        EXPECT_EQ(automatic.minimum, c.autoMin) << c.width << "x" << c.height;
        EXPECT_EQ(automatic.maximum, c.autoMax) << c.width << "x" << c.height;
        EXPECT_EQ(plain.minimum, c.plainMin) << c.width << "x" << c.height;
        EXPECT_EQ(plain.maximum, c.plainMax) << c.width << "x" << c.height;
    }
}

TEST(ComputeBlockRange, ShortReferenceLengthsAndTheStartingValue)
{
    // L = 42 (a 30 x 30 picture) is below the upper divisor: the range is 1..1, never a
    // maximum under the minimum.
    const BlockRange small = ComputeBlockRange(30, 30, kAutoUpperDivisor, kAutoLowerDivisor);
    EXPECT_EQ(small.minimum, 1);
    EXPECT_EQ(small.maximum, 1);
    const BlockRange tiny = ComputeBlockRange(1, 1, kAutoUpperDivisor, kAutoLowerDivisor);
    EXPECT_EQ(tiny.minimum, 1);
    EXPECT_EQ(tiny.maximum, 1);

    EXPECT_EQ(InitialBlockSize(ComputeBlockRange(640, 480, kAutoUpperDivisor, kAutoLowerDivisor)), 3);
    // L of 18180 and more gives a minimum over 100; the box starts at 100.
    const BlockRange huge = ComputeBlockRange(18180, 18180 / 2, kAutoUpperDivisor, kAutoLowerDivisor);
    EXPECT_EQ(huge.minimum, 101);
    EXPECT_EQ(InitialBlockSize(huge), 100);
    EXPECT_EQ(InitialBlockSize(ComputeBlockRange(18179, 100, kAutoUpperDivisor, kAutoLowerDivisor)), 100);

    EXPECT_THROW(ComputeBlockRange(640, 480, 0, 180), EPlatformError);
}
