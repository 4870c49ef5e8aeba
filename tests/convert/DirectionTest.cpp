// The direction classes of a block: the threshold, the worked cases of ClassifyDirection and
// the block classifier that the conversion runs, which must agree with it.

#include "convert/BlockClassifier.h"
#include "table/Direction.h"
#include "platform/PlatformError.h"

#include "support/ErrorMessage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

TEST(DirectionThreshold, WorkedValues)
{
    const struct {
        int overall;
        long long m30;
        long long m100;
    } cases[] = {{1, 1, 1}, {64, 66, 87}, {128, 75, 157}, {192, 24, 209}, {256, -84, 243}};
    for (const auto& c : cases) {
        EXPECT_EQ(DirectionThreshold(c.overall, 30), c.m30) << "O=" << c.overall;
        EXPECT_EQ(DirectionThreshold(c.overall, 100), c.m100) << "O=" << c.overall;
    }
}

TEST(ClassifyDirection, WorkedCases)
{
    const struct {
        int tl, tr, bl, br, overall, expected;
    } cases[] = {
        {200, 100, 100, 100, 125, 5},  // one dark corner
        {100, 200, 200, 200, 175, 8},  // one light corner: the opposite corner
        {200, 100, 100, 200, 150, 5},  // dark diagonal: the first corner wins
        {100, 200, 200, 100, 150, 8},  // the other diagonal: top-left comes first, negative
        {110, 100, 100, 100, 102, 0},  // inside the dead zone
        {240, 40, 240, 40, 140, 1},    // dark left half
        {40, 240, 40, 240, 140, 2},
        {240, 240, 40, 40, 140, 3},
        {40, 40, 240, 240, 140, 4},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ClassifyDirection(c.tl, c.tr, c.bl, c.br, c.overall, 30), c.expected)
            << c.tl << "," << c.tr << "," << c.bl << "," << c.br << " O=" << c.overall;
    }
    for (const int m : {1, 30, 100}) {
        for (const int overall : {0, 1, 128, 256, 1000}) {
            EXPECT_EQ(ClassifyDirection(77, 77, 77, 77, overall, m), 0);
        }
    }
    // From O = 7 M on the threshold is 0 or below: any difference decides.
    EXPECT_EQ(ClassifyDirection(11, 10, 10, 10, 210, 30), 5);
}

TEST(ClassifyDirection, MaxRowZeroRaisesTheFloatingPointErrors)
{
    EXPECT_EQ(MessageOf([] { ClassifyDirection(1, 2, 3, 4, 5, 0); }), "0 による浮動小数点数除算");
    EXPECT_EQ(MessageOf([] { ClassifyDirection(1, 2, 3, 4, 0, 0); }), "不正な浮動小数点数演算命令");
    EXPECT_EQ(MessageOf([] { BlockClassifier classifier(0); }), "0 による浮動小数点数除算");
}

TEST(BlockClassifier, AgreesWithClassifyDirection)
{
    // Every overall darkness with structured quadrant sets, then a dense random sample.
    for (const int maxRow : {-1, 1, 2, 30, 50, 100}) {
        const BlockClassifier classifier(maxRow);
        for (int overall = 1; overall <= 256; ++overall) {
            for (int a = 1; a <= 256; a += 25) {
                for (int b = 1; b <= 256; b += 27) {
                    const int quads[][4] = {{a, b, b, b}, {b, a, b, b}, {b, b, a, b}, {b, b, b, a},
                                            {a, a, b, b}, {a, b, a, b}, {a, b, b, a}, {a, a, a, b}};
                    for (const auto& q : quads) {
                        ASSERT_EQ(classifier.Classify(q[0], q[1], q[2], q[3], overall),
                                  ClassifyDirection(q[0], q[1], q[2], q[3], overall, maxRow))
                            << q[0] << "," << q[1] << "," << q[2] << "," << q[3] << " O=" << overall << " M=" << maxRow;
                    }
                }
            }
        }
        std::mt19937 random(static_cast<unsigned>(maxRow + 7));
        for (int i = 0; i < 200000; ++i) {
            const int tl = 1 + static_cast<int>(random() % 256);
            const int tr = 1 + static_cast<int>(random() % 256);
            const int bl = 1 + static_cast<int>(random() % 256);
            const int br = 1 + static_cast<int>(random() % 256);
            const int overall = 256 - ((1024 - tl - tr - bl - br) / 4);
            ASSERT_EQ(classifier.Classify(tl, tr, bl, br, overall), ClassifyDirection(tl, tr, bl, br, overall, maxRow));
        }
    }
}
