#pragma once

#include <array>
#include <cstdint>

// PixelTone of the colour with these 8-bit channels, computed without rounding in extended
// precision for all but a few colours in a hundred, and always with PixelTone's result (the
// tests compare every one of the 2^24 colours).
//
// Exactly, PixelTone's sum is s = (35 B + 180 G + 85 R) / 100 = m / 20 with
// m = 7 B + 36 G + 17 R, and Round(s) div 3 = (m + 10) div 60. The extended-precision sum
// differs from the exact one by far less than the 0.05 that separates s from the next half,
// so it rounds the same way unless s is exactly a half (m mod 20 = 10). Of those halves,
// only the ones where rounding down instead of up changes the third, (m + 10) mod 60 = 0,
// can give another tone; for them the extended-precision sum is formed from the same
// products in the same order, and its rounding decides.
class FastTone {
public:
    static int Of(unsigned red, unsigned green, unsigned blue)
    {
        const unsigned plus = 7 * blue + 36 * green + 17 * red + 10;  // at most 15310
        // (plus * 17477) >> 20 is plus div 60 for every plus below 23831.
        const unsigned tone = (plus * 17477u) >> 20;
        if (tone * 60 != plus) {
            return static_cast<int>(tone);
        }
        return OfHalfRemembered(red, green, blue, plus);
    }

    // OfHalf, remembered: the colours whose sums land on such halves come, for one green
    // and red, at every 60th blue value, so the up-or-down answers for all (at most five)
    // of them are worked out together the first time one is met and kept for the run.
    static int OfHalfRemembered(unsigned red, unsigned green, unsigned blue, unsigned plus);

    // The tone of a colour whose sum is exactly k + 0.5 with k = plus / 20 - 1 and k + 1 a
    // multiple of 3: k / 3 when the extended-precision sum comes out below the half,
    // (k + 1) / 3 above it, and the even one of k and k + 1, divided by 3, on it.
    static int OfHalf(unsigned red, unsigned green, unsigned blue, unsigned plus)
    {
        const long double s = (kProducts.blue[blue] + kProducts.green[green]) + kProducts.red[red];
        const int k = static_cast<int>(plus / 20) - 1;
        const long double half = static_cast<long double>(k) + 0.5L;
        const bool up = s > half || (s == half && k % 2 != 0);
        return (up ? k + 1 : k) / 3;
    }

private:
    // PixelTone's three products for every channel value: B * 0.35, G * 1.8, R * 0.85.
    struct Products {
        std::array<long double, 256> blue;
        std::array<long double, 256> green;
        std::array<long double, 256> red;
    };
    static Products MakeProducts();
    static const Products kProducts;
};
