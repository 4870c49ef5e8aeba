/*
 * Assembles bitmap files byte by byte from a layout that is taken at its word, so headers that
 * contradict their pixels can be made as easily as correct ones. PackRows or RunLengthRows turns a
 * function of x and y into pixel data, bottom row first. The caller puts that into the layout, and
 * BuildBmp sets the headers, masks and palette before it.
 */
#include "support/BmpBuilder.h"

namespace {

// Lowest byte first, as bitmaps store numbers: 0x1234 in two bytes is 34 12. `bytes` may be at
// most 4.
void Put(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

}  // namespace

std::string BuildBmp(const BmpLayout& layout)
{
    const bool masks = layout.compression == 3;
    // Where the pixels start: a 40-byte information header with masks and no palette gives 14 + 40
    // + 12 = 66.
    const std::uint32_t offset =
        14 + layout.infoHeaderSize + (masks ? 12 : 0) + static_cast<std::uint32_t>(layout.palette.size() * 4);
    std::string out = "BM";
    Put(out, offset + static_cast<std::uint32_t>(layout.pixels.size()), 4);
    Put(out, 0, 4);
    Put(out, offset, 4);
    Put(out, layout.infoHeaderSize, 4);
    Put(out, static_cast<std::uint32_t>(layout.width), 4);
    Put(out, static_cast<std::uint32_t>(layout.height), 4);
    Put(out, 1, 2);
    Put(out, layout.bitCount, 2);
    Put(out, layout.compression, 4);
    Put(out, static_cast<std::uint32_t>(layout.pixels.size()), 4);
    Put(out, 2835, 4);  // 72 dots per inch
    Put(out, 2835, 4);
    Put(out, layout.coloursUsed, 4);
    Put(out, 0, 4);
    // The fields above fill 54 bytes; a longer information header is padded with zeros so that the
    // offset holds.
    out.resize(14 + layout.infoHeaderSize, '\0');
    if (masks) {
        for (const auto mask : layout.masks) {
            Put(out, mask, 4);
        }
    }
    // Colours are 0xRRGGBB, stored as blue, green, red and a zero byte.
    for (const auto colour : layout.palette) {
        Put(out, colour & 0xFF, 1);
        Put(out, (colour >> 8) & 0xFF, 1);
        Put(out, (colour >> 16) & 0xFF, 1);
        Put(out, 0, 1);
    }
    return out + layout.pixels;
}

std::string PackRows(int width, int height, int bitCount, const std::function<std::uint32_t(int x, int y)>& value)
{
    // Rows are padded to a multiple of 4 bytes: one 24-bit pixel takes 55 / 32 * 4 = 4.
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * bitCount + 31) / 32 * 4;
    std::string out;
    for (int y = height - 1; y >= 0; --y) {
        std::string row(rowBytes, '\0');
        for (int x = 0; x < width; ++x) {
            const std::uint32_t v = value(x, y);
            if (bitCount < 8) {
                const std::size_t bit = static_cast<std::size_t>(x) * bitCount;
                // The leftmost pixel takes the high bits: with 4 bits, x = 0 shifts by 4 and x = 1
                // by 0.
                const int shift = 8 - bitCount - static_cast<int>(bit % 8);
                row[bit / 8] = static_cast<char>(static_cast<unsigned char>(row[bit / 8]) | ((v & ((1u << bitCount) - 1)) << shift));
            } else {
                for (int b = 0; b < bitCount / 8; ++b) {
                    row[static_cast<std::size_t>(x) * (bitCount / 8) + static_cast<std::size_t>(b)] = static_cast<char>((v >> (8 * b)) & 0xFF);
                }
            }
        }
        out += row;
    }
    return out;
}

std::string RunLengthRows(int width, int height, bool fourBit, const std::function<std::uint8_t(int x, int y)>& index)
{
    std::string out;
    for (int y = height - 1; y >= 0; --y) {
        int x = 0;
        while (x < width) {
            const std::uint8_t v = index(x, y);
            int run = 1;
            // A run's length has one byte, so 300 equal pixels become runs of 255 and 45.
            while (x + run < width && run < 255 && index(x + run, y) == v) {
                ++run;
            }
            out += static_cast<char>(run);
            // In 4-bit coding a byte holds two pixels, so index 5 is written as 0x55.
            out += static_cast<char>(fourBit ? ((v & 0xF) << 4 | (v & 0xF)) : v);
            x += run;
        }
        out += std::string("\0\0", 2);  // end of line
    }
    out += std::string("\0\1", 2);  // end of bitmap
    return out;
}

std::vector<std::uint32_t> GreyPalette(int n)
{
    std::vector<std::uint32_t> palette;
    for (int k = 0; k < n; ++k) {
        // Four colours give 0, 85, 170 and 255; a single one is black, which avoids dividing by
        // zero.
        const std::uint32_t g = n > 1 ? static_cast<std::uint32_t>(k * 255 / (n - 1)) : 0;
        palette.push_back(g << 16 | g << 8 | g);
    }
    return palette;
}
