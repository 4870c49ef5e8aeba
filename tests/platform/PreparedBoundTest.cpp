/*
 * Runs three generators from the same seed and requires the same numbers from each: Next with a
 * plain bound sets the expected values, Next with a bound from Prepare is compared draw by draw,
 * and NextEach fills a whole list at the end.
 */
#include "platform/RandomGenerator.h"

#include <gtest/gtest.h>

#include <vector>

TEST(RandomGenerator, PreparedBoundsDrawExactlyAsNext)
{
    // Small and large bounds, powers of two and bounds just beside them, one (no draw).
    const std::vector<int> bounds = {1, 2, 3, 5, 7, 16, 17, 100, 255, 1000, 2047, 65536, 99991, 1 << 30, 2147483647};
    for (const std::uint64_t seed : {0ULL, 1ULL, 123456789ULL}) {
        RandomGenerator plain;
        RandomGenerator prepared;
        RandomGenerator batch;
        plain.Seed(seed);
        prepared.Seed(seed);
        batch.Seed(seed);
        std::vector<RandomGenerator::PreparedBound> preparedBounds;
        for (const int n : bounds) {
            preparedBounds.push_back(RandomGenerator::Prepare(n));
        }
        std::vector<const RandomGenerator::PreparedBound*> order;
        std::vector<int> expected;
        for (int round = 0; round < 2000; ++round) {
            for (std::size_t i = 0; i < bounds.size(); ++i) {
                const int value = plain.Next(bounds[i]);
                ASSERT_EQ(prepared.Next(preparedBounds[i]), value) << "n=" << bounds[i];
                // These pointers lead into preparedBounds, which must not grow from here on.
                order.push_back(&preparedBounds[i]);
                expected.push_back(value);
            }
        }
        std::vector<int> drawn(order.size());
        batch.NextEach(order.data(), order.size(), drawn.data());
        EXPECT_EQ(drawn, expected);
        // An equal further draw shows that the batch used up just as much of the sequence.
        EXPECT_EQ(batch.Next(1000), plain.Next(1000));
    }
}
