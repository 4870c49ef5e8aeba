#pragma once

#include <cstddef>
#include <cstdint>

// The process-wide pseudo-random generator: uniform integers in [0, n). The window seeds it
// from the clock at every start-up; tests and the command line seed it with a fixed value,
// so the same seed gives the same sequence on every machine (xoshiro256** seeded through
// splitmix64; unbiased bounded draws by rejection).
// One step of the SplitMix64 generator: advances `state` by 0x9E3779B97F4A7C15 and returns
// the new state mixed. It seeds the generator below and makes the command line's batch seeds.
std::uint64_t SplitMix64Next(std::uint64_t& state);

class RandomGenerator {
public:
    RandomGenerator() { Seed(0); }
    void Seed(std::uint64_t seed);
    // The time of day in milliseconds, UTC.
    void SeedFromClock();
    // Uniform in [0, n); n must be at least 1.
    int Next(int n);
    // Two generators in the same state make the same draws from here on.
    bool operator==(const RandomGenerator& other) const = default;

    // n prepared once for many draws: Next(bound) returns exactly what Next(n) returns, draw
    // for draw, with two multiplications where Next(n) divides twice. The conversion draws
    // once per character from the few counts its table cells hold.
    struct PreparedBound {
        std::uint64_t n = 1;
        std::uint64_t limit = 0;       // draws at or above it are rejected, as Next(n) does
        std::uint64_t reciprocal = 0;  // floor((2^64 - 1) / n), for the remainder
    };
    static PreparedBound Prepare(int n);
    int Next(const PreparedBound& bound);
    // One draw for each of `count` bounds, in order: results[i] = Next(*bounds[i]).
    void NextEach(const PreparedBound* const* bounds, std::size_t count, int* results);

    // bits mod bound.n for bound.n >= 2, by the bound's reciprocal r = floor((2^64 - 1) / n):
    // q = floor(bits x r / 2^64) is the quotient or one less, since
    // bits / n - bits x r / 2^64 = bits (2^64 / n - r) / 2^64 < 1; so bits - q n is the
    // remainder or the remainder plus n.
    static std::uint64_t Reduce(std::uint64_t bits, const PreparedBound& bound)
    {
        __extension__ using Uint128 = unsigned __int128;
        const auto q = static_cast<std::uint64_t>((static_cast<Uint128>(bits) * bound.reciprocal) >> 64);
        const std::uint64_t r = bits - q * bound.n;
        return r >= bound.n ? r - bound.n : r;
    }

    // A run of draws with the generator's state held in the run (in registers, in a loop),
    // given back when the run ends. Run::Next(bound) is Next(bound), draw for draw; the
    // generator itself is not drawn from while a run is open.
    class Run {
    public:
        explicit Run(RandomGenerator& generator) : m_generator(generator)
        {
            for (int k = 0; k < 4; ++k) {
                m_state[k] = generator.m_state[k];
            }
        }
        ~Run()
        {
            for (int k = 0; k < 4; ++k) {
                m_generator.m_state[k] = m_state[k];
            }
        }
        Run(const Run&) = delete;
        Run& operator=(const Run&) = delete;

        int Next(const PreparedBound& bound)
        {
            if (bound.n <= 1) {
                return 0;
            }
            std::uint64_t bits = Step(m_state);
            while (bits >= bound.limit) [[unlikely]] {
                bits = Step(m_state);
            }
            return static_cast<int>(Reduce(bits, bound));
        }

    private:
        RandomGenerator& m_generator;
        std::uint64_t m_state[4];
    };

private:
    // One step of xoshiro256** over a state held wherever the caller keeps it.
    static std::uint64_t Step(std::uint64_t* state)
    {
        const std::uint64_t result = Rotl(state[1] * 5, 7) * 9;
        const std::uint64_t t = state[1] << 17;
        state[2] ^= state[0];
        state[3] ^= state[1];
        state[1] ^= state[2];
        state[0] ^= state[3];
        state[2] ^= t;
        state[3] = Rotl(state[3], 45);
        return result;
    }
    static std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

    std::uint64_t NextBits();
    std::uint64_t m_state[4] {};
};
