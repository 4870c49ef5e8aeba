#include "platform/RandomGenerator.h"

#include <chrono>

namespace {

std::uint64_t SplitMix64(std::uint64_t& x)
{
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

std::uint64_t Rotl(std::uint64_t x, int k)
{
    return (x << k) | (x >> (64 - k));
}

}  // namespace

void RandomGenerator::Seed(std::uint64_t seed)
{
    std::uint64_t x = seed;
    for (auto& word : m_state) {
        word = SplitMix64(x);
    }
}

void RandomGenerator::SeedFromClock()
{
    using namespace std::chrono;
    const auto sinceEpoch = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    Seed(static_cast<std::uint64_t>(sinceEpoch % (24LL * 60 * 60 * 1000)));
}

namespace {

// One step of xoshiro256** over a state held wherever the caller keeps it.
inline std::uint64_t XoshiroStep(std::uint64_t* state)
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

}  // namespace

std::uint64_t RandomGenerator::NextBits()
{
    return XoshiroStep(m_state);
}

int RandomGenerator::Next(int n)
{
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

namespace {

__extension__ using Uint128 = unsigned __int128;

// a mod n from the magic M = ceil(2^128 / n): the high 64 bits of ((M * a) mod 2^128) * n.
// Exact for every 64-bit a and n (Lemire, Kaser and Kurz, "Faster remainder by direct
// computation", 2019).
std::uint64_t RemainderByMagic(std::uint64_t a, Uint128 magic, std::uint64_t n)
{
    const Uint128 low = magic * a;
    const Uint128 bottom = (static_cast<Uint128>(static_cast<std::uint64_t>(low)) * n) >> 64;
    const Uint128 top = (low >> 64) * n;
    return static_cast<std::uint64_t>((bottom + top) >> 64);
}

}  // namespace

RandomGenerator::PreparedBound RandomGenerator::Prepare(int n)
{
    PreparedBound bound;
    if (n <= 1) {
        return bound;
    }
    bound.n = static_cast<std::uint64_t>(n);
    bound.limit = UINT64_MAX - (UINT64_MAX % bound.n);
    const Uint128 magic = ~Uint128 {0} / bound.n + 1;
    bound.magicLow = static_cast<std::uint64_t>(magic);
    bound.magicHigh = static_cast<std::uint64_t>(magic >> 64);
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
    // The state in locals: the bounds could, as far as the compiler knows, share memory with
    // the member, which would keep it from holding the state in registers.
    std::uint64_t state[4] = {m_state[0], m_state[1], m_state[2], m_state[3]};
    for (std::size_t i = 0; i < count; ++i) {
        const PreparedBound& bound = *bounds[i];
        if (bound.n <= 1) {
            results[i] = 0;
            continue;
        }
        std::uint64_t bits = 0;
        do {
            bits = XoshiroStep(state);
        } while (bits >= bound.limit);
        const Uint128 magic = (static_cast<Uint128>(bound.magicHigh) << 64) | bound.magicLow;
        results[i] = static_cast<int>(RemainderByMagic(bits, magic, bound.n));
    }
    for (int k = 0; k < 4; ++k) {
        m_state[k] = state[k];
    }
}
