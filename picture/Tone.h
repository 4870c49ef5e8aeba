#pragma once

#include "platform/Numbers.h"

#include <cstdint>

// The tone of one colour 0x00BBGGRR: 0 black .. 255 white. A luminance of about 0.117 blue +
// 0.6 green + 0.283 red, computed in extended precision in a fixed order:
// Round((B * 0.35 + G * 1.8) + R * 0.85) div 3.
int PixelTone(std::int32_t color);
