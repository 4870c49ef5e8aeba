#include "convert/FastTone.h"

const FastTone::Products& FastTone::ChannelProducts()
{
    static const Products products = [] {
        Products p {};
        for (int v = 0; v < 256; ++v) {
            const auto value = static_cast<long double>(v);
            p.blue[static_cast<std::size_t>(v)] = value * 0.35L;
            p.green[static_cast<std::size_t>(v)] = value * 1.8L;
            p.red[static_cast<std::size_t>(v)] = value * 0.85L;
        }
        return p;
    }();
    return products;
}

int FastTone::OfHalf(unsigned red, unsigned green, unsigned blue, unsigned plus)
{
    const Products& p = ChannelProducts();
    const long double s = (p.blue[blue] + p.green[green]) + p.red[red];
    const int k = static_cast<int>(plus / 20) - 1;
    const long double half = static_cast<long double>(k) + 0.5L;
    int rounded = k;
    if (s > half || (s == half && k % 2 != 0)) {
        rounded = k + 1;  // above the half, or on it with k odd (ties go to the even k + 1)
    }
    return rounded / 3;
}
