// The generator is pinned to the published algorithms, not to itself: a transcription of
// splitmix64 and xoshiro256** (Blackman and Vigna, prng.di.unimi.it) written here from their
// published constants must reproduce the authors' published outputs, and the program's
// generator must draw exactly what that transcription draws. Stored art and every "same seed,
// same art" promise rest on this sequence; any change of it fails here.

#include "platform/RandomGenerator.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

namespace {

struct SplitMix64 {
    std::uint64_t x;
    std::uint64_t Next()
    {
        std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
};

struct Xoshiro256StarStar {
    std::uint64_t s[4];

    static std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

    // The state from a 64-bit seed, as the authors advise: four splitmix64 outputs.
    static Xoshiro256StarStar FromSeed(std::uint64_t seed)
    {
        SplitMix64 mix {seed};
        return {{mix.Next(), mix.Next(), mix.Next(), mix.Next()}};
    }

    std::uint64_t Next()
    {
        const std::uint64_t result = Rotl(s[1] * 5, 7) * 9;
        const std::uint64_t t = s[1] << 17;
        s[2] ^= s[0];
        s[3] ^= s[1];
        s[1] ^= s[2];
        s[0] ^= s[3];
        s[2] ^= t;
        s[3] = Rotl(s[3], 45);
        return result;
    }

    // A uniform draw in [0, n): the top partial block of 2^64 is rejected, the rest taken
    // modulo n.
    int Below(int n)
    {
        if (n <= 1) {
            return 0;
        }
        const auto bound = static_cast<std::uint64_t>(n);
        const std::uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
        std::uint64_t bits = 0;
        do {
            bits = Next();
        } while (bits >= limit);
        return static_cast<int>(bits % bound);
    }
};

}  // namespace

TEST(RandomGenerator, TranscriptionGivesThePublishedOutputs)
{
    // splitmix64.c from seed 1234567, and the first four outputs from seed 0 (which are the
    // state Seed(0) starts from).
    SplitMix64 mix {1234567};
    for (const std::uint64_t expected : {6457827717110365317ULL, 3203168211198807973ULL, 9817491932198370423ULL,
                                         4593380528125082431ULL, 16408922859458223821ULL}) {
        EXPECT_EQ(mix.Next(), expected);
    }
    const Xoshiro256StarStar fromZero = Xoshiro256StarStar::FromSeed(0);
    EXPECT_EQ(fromZero.s[0], 0xe220a8397b1dcdafULL);
    EXPECT_EQ(fromZero.s[1], 0x6e789e6aa1b965f4ULL);
    EXPECT_EQ(fromZero.s[2], 0x06c45d188009454fULL);
    EXPECT_EQ(fromZero.s[3], 0xf88bb8a8724c81ecULL);

    // xoshiro256starstar.c from the state {1, 2, 3, 4}.
    Xoshiro256StarStar x {{1, 2, 3, 4}};
    for (const std::uint64_t expected :
         {11520ULL, 0ULL, 1509978240ULL, 1215971899390074240ULL, 1216172134540287360ULL, 607988272756665600ULL,
          16172922978634559625ULL, 8476171486693032832ULL, 10595114339597558777ULL, 2904607092377533576ULL}) {
        EXPECT_EQ(x.Next(), expected);
    }

    // The draws from seed 0 that the worked art of the conversion tests is computed from.
    Xoshiro256StarStar seeded = Xoshiro256StarStar::FromSeed(0);
    for (const std::uint64_t expected : {11091344671253066420ULL, 13793997310169335082ULL, 1900383378846508768ULL,
                                         7684712102626143532ULL, 13521403990117723737ULL}) {
        EXPECT_EQ(seeded.Next(), expected);
    }
}

TEST(RandomGenerator, DrawsWhatThePublishedAlgorithmDraws)
{
    // Seed 0, by hand from the draws above: 11091344671253066420 mod (2^31 - 1) = 2135863587,
    // 13793997310169335082 mod 1000000 = 335082, 1900383378846508768 mod 3 = 1.
    RandomGenerator pinned;
    pinned.Seed(0);
    EXPECT_EQ(pinned.Next(INT_MAX), 2135863587);
    EXPECT_EQ(pinned.Next(1000000), 335082);
    EXPECT_EQ(pinned.Next(3), 1);

    // Many seeds and bounds, small ones (a cell of a few characters) and large ones (where
    // the modulus shows most of the 64 bits), plain and prepared draws.
    for (const std::uint64_t seed : {0ULL, 1ULL, 7ULL, 1234567ULL, 86399999ULL, 0xFFFFFFFFFFFFFFFFULL}) {
        RandomGenerator plain;
        RandomGenerator prepared;
        plain.Seed(seed);
        prepared.Seed(seed);
        Xoshiro256StarStar reference = Xoshiro256StarStar::FromSeed(seed);
        const std::vector<int> bounds {1, 2, 3, 5, 7, 16, 100, 1 << 20, 999999937, INT_MAX};
        for (int i = 0; i < 400; ++i) {
            const int n = bounds[static_cast<std::size_t>(i) % bounds.size()];
            const int expected = reference.Below(n);
            ASSERT_EQ(i % 2 == 0 ? plain.Next(n) : plain.Next(RandomGenerator::Prepare(n)), expected)
                << "seed " << seed << " draw " << i << " bound " << n;
        }
        for (int i = 0; i < 400; ++i) {
            (void)prepared.Next(bounds[static_cast<std::size_t>(i) % bounds.size()]);
        }
        EXPECT_EQ(prepared.Next(INT_MAX), plain.Next(INT_MAX));
    }
}

TEST(RandomGenerator, SharedSplitMixStepGivesThePublishedOutputs)
{
    // The one step the generator's seeding and the command line's batch seeds share.
    std::uint64_t state = 1234567;
    for (const std::uint64_t expected : {6457827717110365317ULL, 3203168211198807973ULL, 9817491932198370423ULL}) {
        EXPECT_EQ(SplitMix64Next(state), expected);
    }
}
