#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Builds BMP files field by field, so a test can make any kind the format has (1, 4, 8, 16,
// 24 and 32 bits a pixel, run-length and bit-field compression) and also headers that lie
// about the pixels that follow.
struct BmpLayout {
    std::int32_t width = 1;
    std::int32_t height = 1;  // written as given; negative means rows stored top-down
    std::uint16_t bitCount = 24;
    std::uint32_t compression = 0;  // 0 none, 1 RLE8, 2 RLE4, 3 bit fields
    std::vector<std::uint32_t> palette;  // 0x00RRGGBB, written blue, green, red, 0
    std::uint32_t coloursUsed = 0;       // the header's count of palette entries (0: all)
    std::array<std::uint32_t, 3> masks {};  // red, green, blue; written after the header for bit fields
    std::string pixels;                  // the bytes after the palette: padded rows or run-length data
    std::uint32_t infoHeaderSize = 40;   // 40, or 108 / 124 for the later versions (extra fields 0)
};

std::string BuildBmp(const BmpLayout& layout);

// Padded rows, bottom row first, of `value(x, y)` packed at bitCount bits a pixel (1, 4, 8:
// palette indices; 16: the 16-bit value; 24, 32: 0x00RRGGBB).
std::string PackRows(int width, int height, int bitCount, const std::function<std::uint32_t(int x, int y)>& value);

// Run-length data for 8-bit (RLE8) or 4-bit (RLE4) palette indices, bottom row first: each
// row as runs of one index, then end of line; end of bitmap after the last row.
std::string RunLengthRows(int width, int height, bool fourBit, const std::function<std::uint8_t(int x, int y)>& index);

// A palette of n grey steps from black to white.
std::vector<std::uint32_t> GreyPalette(int n);
