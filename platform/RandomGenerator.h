#pragma once

#include <cstddef>
#include <cstdint>

// The process-wide pseudo-random generator: uniform integers in [0, n). The window seeds it
// from the clock at every start-up; tests and the command line seed it with a fixed value,
// so the same seed gives the same sequence on every machine (xoshiro256** seeded through
// splitmix64; unbiased bounded draws by rejection).
class RandomGenerator {
public:
    RandomGenerator() { Seed(0); }
    void Seed(std::uint64_t seed);
    // The time of day in milliseconds, UTC.
    void SeedFromClock();
    // Uniform in [0, n); n must be at least 1.
    int Next(int n);

    // n prepared once for many draws: Next(bound) returns exactly what Next(n) returns, draw
    // for draw, with a multiplication where Next(n) divides twice. The conversion draws once
    // per character from the few counts its table cells hold.
    struct PreparedBound {
        std::uint64_t n = 1;
        std::uint64_t limit = 0;      // draws at or above it are rejected, as Next(n) does
        std::uint64_t magicLow = 0;   // ceil(2^128 / n), low and high halves, for the
        std::uint64_t magicHigh = 0;  // remainder by multiplication
    };
    static PreparedBound Prepare(int n);
    int Next(const PreparedBound& bound);
    // One draw for each of `count` bounds, in order: results[i] = Next(*bounds[i]).
    void NextEach(const PreparedBound* const* bounds, std::size_t count, int* results);

private:
    std::uint64_t NextBits();
    std::uint64_t m_state[4] {};
};
