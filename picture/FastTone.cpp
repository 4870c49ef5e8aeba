#include "picture/FastTone.h"

#include <atomic>

FastTone::Products FastTone::MakeProducts()
{
    Products p {};
    for (int v = 0; v < 256; ++v) {
        const auto value = static_cast<long double>(v);
        p.blue[static_cast<std::size_t>(v)] = value * 0.35L;
        p.green[static_cast<std::size_t>(v)] = value * 1.8L;
        p.red[static_cast<std::size_t>(v)] = value * 0.85L;
    }
    return p;
}

// Computed at start-up, in the same precision and from the same constants as PixelTone.
const FastTone::Products FastTone::kProducts = FastTone::MakeProducts();

namespace {

// Per green and red: bit 7 set once worked out; bit j set when the colour with blue value
// (blue mod 60) + 60 j rounds up. Relaxed atomic bytes, as the answers never change.
std::atomic<std::uint8_t> g_halves[256 * 256];

}  // namespace

int FastTone::OfHalfRemembered(unsigned red, unsigned green, unsigned blue, unsigned plus)
{
    std::atomic<std::uint8_t>& entry = g_halves[(green << 8) | red];
    auto bits = entry.load(std::memory_order_relaxed);
    if ((bits & 0x80) == 0) {
        bits = 0x80;
        for (unsigned j = 0, b = blue % 60; b < 256; ++j, b += 60) {
            const unsigned bPlus = 7 * b + 36 * green + 17 * red + 10;
            if (OfHalf(red, green, b, bPlus) == static_cast<int>(bPlus / 60)) {
                bits = static_cast<std::uint8_t>(bits | (1u << j));
            }
        }
        entry.store(bits, std::memory_order_relaxed);
    }
    // Rounding up gives (k + 1) / 3 = plus / 60, rounding down one less.
    const int up = static_cast<int>(plus / 60);
    return ((bits >> (blue / 60)) & 1) != 0 ? up : up - 1;
}
