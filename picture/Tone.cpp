/*
 * Splits a 0x00BBGGRR colour by division and remainder, then weighs and rounds it: white gives
 * Round(765) div 3 = 255.
 */
#include "picture/Tone.h"

#include "platform/Numbers.h"

int PixelTone(std::int32_t color)
{
    const std::int32_t b = color / 65536;
    const std::int32_t g = (color % 65536) / 256;
    const std::int32_t r = color % 256;
    const long double s = (static_cast<long double>(b) * 0.35L + static_cast<long double>(g) * 1.8L) +
                          static_cast<long double>(r) * 0.85L;
    return static_cast<int>(RoundEven(s) / 3);
}
