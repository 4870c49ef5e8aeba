#pragma once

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

private:
    std::uint64_t NextBits();
    std::uint64_t m_state[4] {};
};
