/*
 * Spreads one seed over the four state words, then turns raw steps into unbiased integers below n.
 * Next(n) divides on each draw, while Prepare does the divisions once for NextEach and Run. Both
 * ways step the same state alike, so they can be mixed without changing the sequence.
 */
#include "platform/RandomGenerator.h"

#include <chrono>

std::uint64_t SplitMix64Next(std::uint64_t& x)
{
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

void RandomGenerator::Seed(std::uint64_t seed)
{
    std::uint64_t x = seed;
    for (auto& word : m_state) {
        word = SplitMix64Next(x);
    }
}

void RandomGenerator::SeedFromClock()
{
    using namespace std::chrono;
    const auto sinceEpoch = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    // Seeds lie in 0 to 86399999; one second past midnight UTC gives 1000.
    Seed(static_cast<std::uint64_t>(sinceEpoch % (24LL * 60 * 60 * 1000)));
}


std::uint64_t RandomGenerator::NextBits()
{
    return Step(m_state);
}

int RandomGenerator::Next(int n)
{
    // No step is taken here, and the prepared path must match.
    if (n <= 1) {
        return 0;
    }
    const auto bound = static_cast<std::uint64_t>(n);
    // Reject the top partial block so every value in [0, n) is equally likely.
    const std::uint64_t limit = UINT64_MAX - (UINT64_MAX % bound);
    std::uint64_t bits = 0;
    do {
        bits = NextBits();
    } while (bits >= limit);
    return static_cast<int>(bits % bound);
}

RandomGenerator::PreparedBound RandomGenerator::Prepare(int n)
{
    PreparedBound bound;
    if (n <= 1) {
        return bound;
    }
    bound.n = static_cast<std::uint64_t>(n);
    // For n = 10 the remainder is 5, so only the top 5 values are rejected.
    bound.limit = UINT64_MAX - (UINT64_MAX % bound.n);
    bound.reciprocal = UINT64_MAX / bound.n;
    return bound;
}

int RandomGenerator::Next(const PreparedBound& bound)
{
    int result = 0;
    const PreparedBound* one = &bound;
    NextEach(&one, 1, &result);
    return result;
}

void RandomGenerator::NextEach(const PreparedBound* const* bounds, std::size_t count, int* results)
{
    // The state returns to the generator when run is destroyed.
    Run run(*this);
    for (std::size_t i = 0; i < count; ++i) {
        results[i] = run.Next(*bounds[i]);
    }
}
