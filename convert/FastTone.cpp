#include "convert/FastTone.h"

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
