// Writes the seed corpora of the fuzz targets: a few small, valid files of each kind the
// readers take, made here so the fuzz run needs no files from elsewhere.
//
// usage: make-fuzz-seeds FOLDER    (writes FOLDER/<target>/<seed>)

#include "support/PictureFixtures.h"
#include "support/BmpBuilder.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Assembles every seed in memory as a target name, a file name and raw bytes, and only then writes
// them out, so the builders touch no files. Set files, settings and pictures are stored as the
// file itself, while document and conversion seeds are scripts of big-endian numbers and bytes
// that must follow the order in which their target consumes them. A byte too many or too few there
// shifts every later choice. main gathers the text, picture and conversion lists in turn and gives
// each seed its own file under its target's folder.
const std::string kIchi = "\x88\xea";  // 一
const std::string kNi = "\x93\xf1";    // 二
const std::string kHito = "\x90\x6c";  // 人
const std::string kToi = "\x96\xe2";   // 問

// target must be spelled as in kFuzzTargets, since it becomes the folder name; name must be unique
// within a target, or the later seed overwrites the earlier one.
struct Seed {
    std::string target;
    std::string name;
    std::string bytes;
};

// The document target reads a 2-byte big-endian length, that many bytes of text, then a
// script of operations: an operation byte, a 2-byte line index and, for replace, append and
// loading, a 2-byte length and the bytes.
std::string Length(std::size_t n)
{
    // High byte first, as FuzzInput::Word reads it: 22 becomes 00 16. The braces matter: with
    // parentheses the two chars would be taken as a repeat count and a fill character. Values
    // above 65535 lose their upper bits.
    return std::string {static_cast<char>(n >> 8 & 0xff), static_cast<char>(n & 0xff)};
}

std::string DocumentScript(const std::string& text, const std::string& operations)
{
    // The target takes at most 32768 bytes of text and reduces the length modulo 32769, so a
    // longer text would be split at the wrong place and its tail run as operations.
    return Length(text.size()) + text + operations;
}

// The target reads a line index before it looks at the operation, so even an append, which ignores
// it, must carry one. A delete reads nothing more, and any extra bytes would be run as the next
// operation.
std::string Operation(int operation, int line, const std::string& bytes = {})
{
    std::string op(1, static_cast<char>(operation));
    op += Length(static_cast<std::size_t>(line + 1));  // the index is read as -1 + value
    if (operation == 0 || operation == 2 || operation == 4) {
        op += Length(bytes.size()) + bytes;
    }
    return op;
}

std::vector<Seed> TextSeeds()
{
    std::string rows51;
    for (int r = 0; r <= 50; ++r) {
        // Nine commas make a level and nine cells, of which the first and last are filled; levels
        // run from 0 to 50.
        rows51 += std::to_string(r) + "," + (r % 2 ? kIchi : kNi) + ",,,,,,,," + kHito + "\r\n";
    }
    const std::string art = kIchi + kNi + kHito + "\r\n" + kNi + kHito + kIchi + "\r\n" + kToi + kToi + "\r\n";
    // In the "edits" seed the three art lines go through replace 1, delete 0, append, delete 1 and
    // append empty, which leaves 問, 人 and an empty line. Each index is chosen for the line count
    // at that step, so reordering the operations changes which lines they hit.
    return {
        {"SetFileFuzz", "one-row", "0,,,,,,,,,\r\n"},
        {"SetFileFuzz", "three-rows", "0,,,,,,,,,\r\n12," + kIchi + kNi + ",,,,,,,," + kHito + "\r\n-3,a,b,c,d,e,f,g,h,i,j\r\n"},
        {"SetFileFuzz", "malformed", "5," + kIchi + "," + kNi + "\n5," + kIchi + "\r7\r\n"},
        {"SetFileFuzz", "51-rows", rows51},
        {"SettingsFuzz", "default", std::string("MSG.dll\r\n0\r\n0\r\n\r\n\r\n")},
        {"SettingsFuzz", "applied", std::string("other.dll\r\n1\r\n-1\r\ncode\r\n\r\n")},
        {"SettingsFuzz", "odd", std::string("set.dll\n+5\r-7\r\n\r\nextra\r\n")},
        {"DocumentFuzz", "art", DocumentScript(art, "")},
        {"DocumentFuzz", "edits", DocumentScript(art, Operation(0, 1, kToi) + Operation(1, 0) + Operation(2, 0, kHito) +
                                                          Operation(1, 1) + Operation(2, 0, ""))},
        {"DocumentFuzz", "line-ends", DocumentScript("a\rb\nc\r\n\r\n\x81\r\n", Operation(0, 2, "x\ry") + Operation(4, 0, ""))},
    };
}

std::vector<Seed> PictureSeeds()
{
    std::vector<Seed> seeds;
    // At 7 pixels wide, rows of 1 to 24 bits a pixel do not fill the 4-byte units BMP rows are
    // stored in; a 24-bit row has 21 bytes and is padded to 24.
    const int w = 7;
    const int h = 5;
    const auto rgb = MakeRgbPixels(w, h, 7);
    const auto colour = [&rgb](int x, int y) {
        const std::size_t at = static_cast<std::size_t>(y * w + x) * 3;
        return std::uint32_t {rgb[at]} << 16 | std::uint32_t {rgb[at + 1]} << 8 | rgb[at + 2];
    };
    // Gives 0 to 3, which keeps every pixel inside the 4-entry palettes. Halving x makes
    // neighbours equal (row 0 is 0 0 1 1 2 2 3), so the run-length seeds have runs to encode.
    const auto index = [](int x, int y) { return static_cast<std::uint8_t>((x / 2 + y) % 4); };
    const auto bmp = [&](const std::string& name, std::int32_t height, std::uint16_t bits, std::uint32_t compression,
                         std::vector<std::uint32_t> palette, std::array<std::uint32_t, 3> masks, std::string pixels) {
        BmpLayout layout;
        layout.width = w;
        layout.height = height;
        layout.bitCount = bits;
        layout.compression = compression;
        layout.palette = std::move(palette);
        layout.masks = masks;
        layout.pixels = std::move(pixels);
        seeds.push_back({"BmpFuzz", name, BuildBmp(layout)});
    };
    // Keeps the top 5, 6 and 5 bits of red, green and blue: 0xFF8040 gives 31, 32 and 8, packed as
    // 0xFC08. The shifts must match the masks given to the 16-bit seed.
    const auto to565 = [&](int x, int y) {
        const std::uint32_t c = colour(x, y);
        return (c >> 19 & 0x1F) << 11 | (c >> 10 & 0x3F) << 5 | (c >> 3 & 0x1F);
    };
    // A negative BMP height means the top row is stored first, so this seed's rows are supplied in
    // reverse: y 0 reads row 4.
    const auto bottomUp = [&](int x, int y) { return colour(x, h - 1 - y); };
    bmp("1-bit", h, 1, 0, GreyPalette(2), {}, PackRows(w, h, 1, [](int x, int y) { return (x + y) % 2u; }));
    bmp("4-bit", h, 4, 0, GreyPalette(16), {}, PackRows(w, h, 4, [&](int x, int y) { return index(x, y) * 5u; }));
    bmp("8-bit", h, 8, 0, GreyPalette(4), {}, PackRows(w, h, 8, [&](int x, int y) { return std::uint32_t {index(x, y)}; }));
    bmp("24-bit", h, 24, 0, {}, {}, PackRows(w, h, 24, colour));
    bmp("24-bit-top-down", -h, 24, 0, {}, {}, PackRows(w, h, 24, bottomUp));
    bmp("32-bit", h, 32, 0, {}, {}, PackRows(w, h, 32, colour));
    bmp("16-bit-565", h, 16, 3, {}, {0xF800, 0x07E0, 0x001F}, PackRows(w, h, 16, to565));
    bmp("rle8", h, 8, 1, GreyPalette(4), {}, RunLengthRows(w, h, false, index));
    bmp("rle4", h, 4, 2, GreyPalette(16), {}, RunLengthRows(w, h, true, index));
    seeds.push_back({"BmpFuzz", "24-bit-fixture", EncodeBmp24(w, h, rgb)});
    seeds.push_back({"BmpFuzz", "32-bit-v5", EncodeBmp32V5(w, h, rgb)});

    const auto jpeg = [&](const std::string& name, JpegOptions options) {
        // 19 x 11 is no multiple of the 8-pixel JPEG block in either direction, so the last blocks
        // of rows and columns are only partly covered by the picture.
        const auto big = MakeRgbPixels(19, 11, 3);
        seeds.push_back({"JpegFuzz", name, EncodeJpeg(19, 11, big, options)});
    };
    jpeg("baseline", {});
    jpeg("baseline-444", {.subsample = false});
    jpeg("progressive", {.progressive = true});
    jpeg("grey", {.grey = true});
    jpeg("grey-progressive", {.progressive = true, .grey = true});
    return seeds;
}

// The conversion target reads a block size, MaxRow and a seed, the table's cells (a count
// byte, then 2 bytes a character), then the picture: a format byte, width and height, a
// palette for the palette formats (for 8 bits, its length - 1 first), and the pixel bytes
// row by row.
std::string ConversionSeed(int blockSize, int maxRow, int format, int width, int height)
{
    // Block size and MaxRow are stored one higher than their value, width and height further down
    // one lower, so neither side of the picture may be 0.
    std::string bytes = Length(static_cast<std::size_t>(blockSize + 1)) + Length(static_cast<std::size_t>(maxRow + 1)) + Length(42);
    for (int r = 0; r <= maxRow; ++r) {
        for (int d = 0; d < 9; ++d) {
            // Cells hold one to three characters; row 0 starts 1, 2, 3, 1.
            const int count = (r + d) % 3 + 1;
            bytes += static_cast<char>(count);
            for (int k = 0; k < count; ++k) {
                bytes += static_cast<char>(r % 8);
                bytes += static_cast<char>((d * 7 + k) % 64);
            }
        }
    }
    bytes += static_cast<char>(format);
    bytes += Length(static_cast<std::size_t>(width - 1)) + Length(static_cast<std::size_t>(height - 1));
    const int paletteEntries = format == 2 ? 200 : format == 3 ? 2 : 0;
    if (format == 2) {
        bytes += static_cast<char>(paletteEntries - 1);
    }
    for (int k = 0; k < paletteEntries * 3; ++k) {
        bytes += static_cast<char>(k * 37 % 256);
    }
    // Writes four bytes a pixel whatever the format, so 6 x 4 gives 96 bytes. The k / 7 term keeps
    // the pattern from repeating every 256 bytes.
    for (int k = 0; k < width * height * 4; ++k) {
        bytes += static_cast<char>((k * 73 + k / 7) % 256);
    }
    return bytes;
}

std::vector<Seed> ConversionSeeds()
{
    // Blocks of 2, 3 and 5 each fit 4 x 3 times into their picture with pixels left over at both
    // edges (9 x 7 leaves one each way); the 8 x 8 picture divides evenly by 4.
    return {
        {"ConversionFuzz", "rgb888-block1", ConversionSeed(1, 30, 0, 6, 4)},
        {"ConversionFuzz", "rgb32-block2", ConversionSeed(2, 30, 1, 9, 7)},
        {"ConversionFuzz", "indexed-block3", ConversionSeed(3, 10, 2, 13, 10)},
        {"ConversionFuzz", "mono-block5", ConversionSeed(5, 100, 3, 24, 17)},
        {"ConversionFuzz", "one-row-table", ConversionSeed(4, 0, 0, 8, 8)},
    };
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-fuzz-seeds FOLDER\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    std::vector<Seed> seeds = TextSeeds();
    for (auto& more : {PictureSeeds(), ConversionSeeds()}) {
        seeds.insert(seeds.end(), more.begin(), more.end());
    }
    for (const auto& seed : seeds) {
        // Needed before the write because ofstream creates no folders; for a folder that already
        // exists it does nothing.
        std::filesystem::create_directories(root / seed.target);
        // Binary mode keeps CR, LF and the number bytes exactly as built on every platform.
        std::ofstream(root / seed.target / seed.name, std::ios::binary) << seed.bytes;
    }
    return 0;
}
