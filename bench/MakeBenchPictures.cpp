// Writes the benchmark's inputs into a folder: photo-like test pictures as 24-bit BMP and as
// binary PPM (for the JPEG encoder), and a set file whose cells hold several characters, as
// a table built from real glyphs does. Everything is deterministic: the same files on every
// run and every machine.
//
// usage: MakeBenchPictures FOLDER [WIDTHxHEIGHT ...]   (default 4000x3000 6000x4000)

#include "platform/Files.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Turns fixed seeds and the requested sizes into pixels and table text held in memory, then saves
// them. Random values come from a mixer that advances the 64-bit state its caller passes by
// reference, so the order of calls decides each value. For each size, main has MakePicture blend
// three noise lattices, shapes and grain into one top-down RGB buffer without padding, and passes
// that buffer to both Bmp and Ppm, so the two files show the same pixels. SetFile keeps its own
// random state and runs once, after the pictures.
std::uint64_t SplitMix(std::uint64_t& x)
{
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// Smooth value noise over a lattice of `cell` pixels, 0..1.
class ValueNoise {
public:
    // The two extra lattice columns and rows leave room for the right and lower neighbours that At
    // reads. With width 4001 and cell 400 there are 12 columns; x = 4000 lies in cell 10 and reads
    // columns 10 and 11, the last one.
    ValueNoise(std::uint64_t seed, int cell, int width, int height)
        : m_cell(cell), m_columns(width / cell + 2), m_values(static_cast<std::size_t>(m_columns * (height / cell + 2)))
    {
        for (auto& v : m_values) {
            // The shift keeps 24 bits, which a float holds exactly, so the quotient can reach 0
            // but stays below 1.
            v = static_cast<float>(SplitMix(seed) >> 40) / static_cast<float>(1 << 24);
        }
    }

    // Blends the four lattice values around the pixel, first along x on the upper and lower edges,
    // then along y between those results. Coordinates must lie inside the width and height given
    // to the constructor, as nothing checks them here.
    float At(int x, int y) const
    {
        const int cx = x / m_cell;
        const int cy = y / m_cell;
        const float fx = Smooth(static_cast<float>(x % m_cell) / static_cast<float>(m_cell));
        const float fy = Smooth(static_cast<float>(y % m_cell) / static_cast<float>(m_cell));
        const float a = Value(cx, cy) + (Value(cx + 1, cy) - Value(cx, cy)) * fx;
        const float b = Value(cx, cy + 1) + (Value(cx + 1, cy + 1) - Value(cx, cy + 1)) * fx;
        return a + (b - a) * fy;
    }

private:
    // Maps 0 to 0 and 1 to 1 with zero slope at both ends, so neighbouring cells join without
    // visible creases; 0.25 becomes 0.15625.
    static float Smooth(float t) { return t * t * (3 - 2 * t); }
    float Value(int cx, int cy) const { return m_values[static_cast<std::size_t>(cy * m_columns + cx)]; }

    int m_cell;
    // Must stay declared before m_values, whose initializer already uses it to compute the lattice
    // size.
    int m_columns;
    std::vector<float> m_values;
};

// Limits the value before narrowing, since a sum such as 300 would otherwise wrap to 44 in eight
// bits.
std::uint8_t Clamp(float v)
{
    return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : std::lround(v));
}

// RGB rows, top to bottom: a sky-to-ground gradient, fractal texture at three scales, a few
// hard-edged discs and bars (edges for the direction classes), and fine grain.
std::vector<std::uint8_t> MakePicture(int width, int height)
{
    const ValueNoise coarse(1, 400, width, height);
    const ValueNoise middle(2, 60, width, height);
    const ValueNoise fine(3, 8, width, height);
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    // Advanced once per pixel in row order, so changing the loop order would change the grain of
    // the whole picture.
    std::uint64_t grain = 42;
    struct Disc {
        float x, y, r, red, green, blue;
    };
    const Disc discs[] = {
        {0.25f, 0.35f, 0.12f, 230, 200, 60}, {0.7f, 0.3f, 0.08f, 40, 60, 140}, {0.55f, 0.7f, 0.15f, 180, 40, 40}};
    for (int y = 0; y < height; ++y) {
        const float v = static_cast<float>(y) / static_cast<float>(height);
        for (int x = 0; x < width; ++x) {
            const float u = static_cast<float>(x) / static_cast<float>(width);
            // The weights add up to 1, which keeps texture within 0..1 and the colour swings below
            // within their stated amplitude: red at the top row is 210 plus or minus 90, and Clamp
            // cuts what exceeds 255.
            const float texture = 0.5f * coarse.At(x, y) + 0.35f * middle.At(x, y) + 0.15f * fine.At(x, y);
            float red = 90 + 120 * (1 - v) + 90 * (texture - 0.5f) * 2;
            float green = 110 + 90 * (1 - v) + 100 * (texture - 0.5f) * 2;
            float blue = 170 * (1 - v) + 40 + 60 * (texture - 0.5f) * 2;
            for (const Disc& disc : discs) {
                // Converts the horizontal distance to fractions of the height, the unit of dy and
                // r, so discs stay round. At 4000 x 3000, a radius of 0.12 is 360 pixels in both
                // directions.
                const float dx = (u - disc.x) * static_cast<float>(width) / static_cast<float>(height);
                const float dy = v - disc.y;
                if (dx * dx + dy * dy < disc.r * disc.r) {
                    const float shade = 0.7f + 0.6f * texture;
                    red = disc.red * shade;
                    green = disc.green * shade;
                    blue = disc.blue * shade;
                }
            }
            if ((x / (width / 16)) % 5 == 0 && v > 0.8f) {
                red *= 0.3f;
                green *= 0.3f;
                blue *= 0.3f;
            }
            // The remainder becomes an int before 8 is subtracted, as unsigned arithmetic would
            // wrap instead of giving -8..8. One value serves all three channels, so grain shifts
            // brightness rather than colour.
            const float noise = static_cast<float>(static_cast<int>(SplitMix(grain) % 17) - 8);
            const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
            rgb[at] = Clamp(red + noise);
            rgb[at + 1] = Clamp(green + noise);
            rgb[at + 2] = Clamp(blue + noise);
        }
    }
    return rgb;
}

// Writes the lowest byte first by shifting, so the result does not depend on the host's byte
// order.
void PutLe(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

std::string Bmp(const std::vector<std::uint8_t>& rgb, int width, int height)
{
    // BMP rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes 16,
    // while 4000 needs exactly 12000.
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(width) * 3 + 3) & ~3u;
    const std::uint32_t pixelBytes = rowBytes * static_cast<std::uint32_t>(height);
    std::string out;
    out.reserve(54 + pixelBytes);
    out += "BM";
    PutLe(out, 54 + pixelBytes, 4);
    PutLe(out, 0, 4);
    PutLe(out, 54, 4);
    PutLe(out, 40, 4);
    PutLe(out, static_cast<std::uint32_t>(width), 4);
    // A positive height declares the rows bottom-up, which the loop below must match by starting
    // at the last row.
    PutLe(out, static_cast<std::uint32_t>(height), 4);
    PutLe(out, 1, 2);
    PutLe(out, 24, 2);
    PutLe(out, 0, 4);
    PutLe(out, pixelBytes, 4);
    PutLe(out, 3780, 4);
    PutLe(out, 3780, 4);
    PutLe(out, 0, 4);
    PutLe(out, 0, 4);
    for (int y = height - 1; y >= 0; --y) {
        const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 3;
        for (int x = 0; x < width; ++x) {
            const std::size_t at = row + static_cast<std::size_t>(x) * 3;
            // BMP stores blue, green, red, so the RGB triple is written in reverse.
            out += static_cast<char>(rgb[at + 2]);
            out += static_cast<char>(rgb[at + 1]);
            out += static_cast<char>(rgb[at]);
        }
        out.append(rowBytes - static_cast<std::uint32_t>(width) * 3, '\0');
    }
    return out;
}

// PPM takes top-down RGB without row padding, so the buffer is appended unchanged after the text
// header.
std::string Ppm(const std::vector<std::uint8_t>& rgb, int width, int height)
{
    std::string out = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    out.append(reinterpret_cast<const char*>(rgb.data()), rgb.size());
    return out;
}

// 101 rows of level 0..100; every cell holds 1 to 12 distinct kanji of JIS level 1
// (Shift-JIS 88 9F onwards), so most cells make the conversion draw a random number.
std::string SetFile()
{
    std::string out;
    std::uint64_t state = 7;
    unsigned code = 0;
    for (int row = 0; row <= 100; ++row) {
        out += std::to_string(row);
        for (int d = 0; d < 9; ++d) {
            // Commas cannot be mistaken for part of a character, because both bytes written below
            // are at least 0x40.
            out += ',';
            const int count = 1 + static_cast<int>(SplitMix(state) % 12);
            for (int k = 0; k < count; ++k) {
                // The lead byte moves on every 188 codes and returns to 0x88 after 1504; code runs
                // on across cells and rows.
                const unsigned lead = 0x88 + (code / 188) % 8;
                unsigned trail = 0x9F + code % 188;
                if (lead == 0x88 && trail < 0x9F) {
                    trail = 0x9F;
                }
                trail = trail > 0xFC ? 0x40 + (trail - 0xFD) : trail;
                if (trail == 0x7F) {
                    trail = 0x80;
                }
                out += static_cast<char>(lead);
                out += static_cast<char>(trail);
                ++code;
            }
        }
        out += "\r\n";
    }
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: MakeBenchPictures FOLDER [WIDTHxHEIGHT ...]\n");
        return 2;
    }
    const std::string folder = argv[1];
    std::vector<std::string> sizes(argv + 2, argv + argc);
    if (sizes.empty()) {
        sizes = {"4000x3000", "6000x4000"};
    }
    for (const auto& size : sizes) {
        int width = 0;
        int height = 0;
        // Sizes are checked one at a time, so a bad one ends the run after earlier pictures were
        // saved and before the set file is written.
        if (std::sscanf(size.c_str(), "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0) {
            std::fprintf(stderr, "MakeBenchPictures: bad size '%s'\n", size.c_str());
            return 2;
        }
        const std::vector<std::uint8_t> rgb = MakePicture(width, height);
        SaveWholeFile(folder + "/photo-" + size + ".bmp", Bmp(rgb, width, height));
        SaveWholeFile(folder + "/photo-" + size + ".ppm", Ppm(rgb, width, height));
        std::printf("photo-%s.bmp, photo-%s.ppm\n", size.c_str(), size.c_str());
    }
    SaveWholeFile(folder + "/bench.dll", SetFile());
    std::printf("bench.dll\n");
    return 0;
}
