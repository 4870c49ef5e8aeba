/*
 * Pins the arithmetic that turns a picture size into a block size N. ComputeBlockRange takes the
 * size with an upper and a lower divisor, and InitialBlockSize picks the starting value out of its
 * result. BlockSizing resolves each rule against a picture size, and GridOf counts the whole
 * blocks that fit, which serves to show that a resolved block is the smallest one allowed.
 */
#include "convert/BlockRange.h"
#include "platform/PlatformError.h"

#include <gtest/gtest.h>

// 1000 x 200 and 200 x 1000 expect the same numbers, so orientation must not matter. The plain
// maximum may pass the longer side: 678 for 640 x 480.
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
    // The range itself is not capped, so the starting value of 100 lies below this minimum.
    EXPECT_EQ(huge.minimum, 101);
    EXPECT_EQ(InitialBlockSize(huge), 100);
    EXPECT_EQ(InitialBlockSize(ComputeBlockRange(18179, 100, kAutoUpperDivisor, kAutoLowerDivisor)), 100);

    EXPECT_THROW(ComputeBlockRange(640, 480, 0, 180), EPlatformError);
}

// Given passes its number on unchanged, even 0. Within takes columns, then rows, and 0 leaves that
// side unlimited. With both set the larger block wins: 80 columns need 8, 40 rows need 12 (480 div
// 11 = 43 is too many), so 12.
TEST(BlockSizing, EachRuleResolvedWithThePictureSize)
{
    // 640 x 480: the window's first block under "自動調整" is 3 (above).
    const struct {
        BlockSizing sizing;
        int width, height;
        int block;
    } cases[] = {
        {BlockSizing::Given(5), 640, 480, 5},
        {BlockSizing::Given(0), 640, 480, 0},
        {std::nullopt, 640, 480, 3},
        {std::optional<int> {7}, 640, 480, 7},
        {BlockSizing::WindowFirst(), 18180, 9090, 100},
        // 640 div 80 = 8 columns at most: 640 div 8 = 80, so 8 is the smallest block.
        {BlockSizing::Within(80, 0), 640, 480, 8},
        {BlockSizing::Within(79, 0), 640, 480, 9},
        {BlockSizing::Within(0, 40), 640, 480, 12},
        {BlockSizing::Within(80, 40), 640, 480, 12},
        {BlockSizing::Within(1000, 1000), 640, 480, 1},
        {BlockSizing::Within(1, 0), 640, 480, 321},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.sizing.Resolve(c.width, c.height), c.block) << c.width << "x" << c.height << " -> " << c.block;
    }
}

TEST(BlockSizing, WithinGivesTheSmallestBlockThatKeepsTheLimits)
{
    for (const int width : {1, 7, 100, 641, 4000}) {
        for (const int columns : {1, 2, 3, 10, 99, 700}) {
            const int block = BlockSizing::Within(columns, 0).Resolve(width, 50);
            EXPECT_LE(GridOf(width, 50, block).columns, columns) << width << " " << columns;
            if (block > 1) {
                // The next smaller block must break the limit: width 7 with 3 columns gives 2, as
                // 7 div 2 = 3 but 7 div 1 = 7.
                EXPECT_GT(GridOf(width, 50, block - 1).columns, columns) << width << " " << columns;
            }
        }
    }
}

TEST(GridOf, ColumnsAndRowsLeaveTheRestOut)
{
    EXPECT_EQ(GridOf(641, 480, 3).columns, 213);
    EXPECT_EQ(GridOf(641, 480, 3).rows, 160);
    EXPECT_EQ(GridOf(2, 5, 3).columns, 0);
    EXPECT_EQ(GridOf(2, 5, 3).rows, 1);
    // Zero and negative sizes must give an empty grid, not a division by zero or negative counts.
    for (const int none : {0, -4}) {
        EXPECT_EQ(GridOf(640, 480, none).columns, 0);
        EXPECT_EQ(GridOf(640, 480, none).rows, 0);
    }
}
