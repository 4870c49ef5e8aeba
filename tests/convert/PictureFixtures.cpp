/*
 * Builds test inputs for the picture conversion tests in memory: reproducible noise pictures, JPEG
 * and bitmap files as byte strings, grey images and character tables. Pixels travel as tightly
 * packed RGB triples, top row first, and the encoders turn them into each format's own row order,
 * channel order and padding. Two helpers go the other way, decoding a JPEG with an external tool
 * and reading a table cell's mark back. Equal arguments give equal pictures and tables, so tests
 * can compare runs.
 */
#include "convert/PictureFixtures.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <jpeglib.h>
#include <stdexcept>
#include <unistd.h>

namespace {

// A SplitMix64 step: it advances the caller's state through the reference, so repeated calls on
// one variable walk a fixed sequence.
std::uint64_t Mix(std::uint64_t& x)
{
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// Appends the lowest bytes first, so 54 in 4 bytes becomes 36 00 00 00. A negative height cast to
// unsigned keeps its two's complement form: -517 is written as FB FD FF FF.
void PutLe(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

// Writes a 14-byte file header and a 40-byte info header, hence the 54 in the sizes and in the
// offset of the pixels. pixelBytes must already include the row padding, and a negative height
// marks rows stored top first.
std::string BmpHeaders(int width, int height, int bits, std::uint32_t paletteBytes, std::uint32_t pixelBytes)
{
    std::string out = "BM";
    PutLe(out, 54 + paletteBytes + pixelBytes, 4);
    PutLe(out, 0, 4);
    PutLe(out, 54 + paletteBytes, 4);
    PutLe(out, 40, 4);
    PutLe(out, static_cast<std::uint32_t>(width), 4);
    PutLe(out, static_cast<std::uint32_t>(height), 4);
    PutLe(out, 1, 2);
    PutLe(out, static_cast<std::uint32_t>(bits), 2);
    PutLe(out, 0, 4);
    PutLe(out, pixelBytes, 4);
    PutLe(out, 2835, 4);
    PutLe(out, 2835, 4);
    PutLe(out, paletteBytes / 4, 4);
    PutLe(out, 0, 4);
    return out;
}

}  // namespace

std::vector<std::uint8_t> MakeRgbPixels(int width, int height, std::uint64_t seed)
{
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
            // One draw per pixel serves all three channels, each taking its own bits. The by-value
            // seed is the running state, so the visiting order of the pixels fixes the picture.
            const std::uint64_t noise = Mix(seed);
            // Smooth ramps plus noise, so JPEG data has both edges and flat parts.
            rgb[at] = static_cast<std::uint8_t>((x * 255 / std::max(1, width - 1) + (noise & 31)) & 0xFF);
            // The max keeps a picture one pixel high from dividing by zero. The sum may pass 255
            // and wraps: a ramp of 255 plus noise of 31 is 286, stored as 30, which makes hard
            // edges at the bright end.
            rgb[at + 1] = static_cast<std::uint8_t>((y * 255 / std::max(1, height - 1) + ((noise >> 8) & 31)) & 0xFF);
            rgb[at + 2] = static_cast<std::uint8_t>(((x + y) * 7 + ((noise >> 16) & 63)) & 0xFF);
        }
    }
    return rgb;
}

std::string EncodeJpeg(int width, int height, const std::vector<std::uint8_t>& samples, const JpegOptions& options)
{
    jpeg_compress_struct cinfo {};
    jpeg_error_mgr errors {};
    // The error manager has to be in place before the compressor is created, since creation itself
    // can report errors. The standard one ends the process on a fatal error, so the calls below
    // return no failure to check.
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer libjpeg allocates the output itself and enlarges it as needed; the final
    // address and size are valid only after jpeg_finish_compress.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = options.grey ? 1 : options.cmyk ? 4 : 3;
    cinfo.in_color_space = options.grey ? JCS_GRAYSCALE : options.cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, options.quality, TRUE);
    // Must follow jpeg_set_defaults, which sets the sampling factors itself. Factors of 1
    // throughout keep the colour channels at full resolution.
    if (!options.subsample && !options.grey) {
        for (int c = 0; c < cinfo.num_components; ++c) {
            cinfo.comp_info[c].h_samp_factor = 1;
            cinfo.comp_info[c].v_samp_factor = 1;
        }
    }
    if (options.progressive) {
        jpeg_simple_progression(&cinfo);
    }
    jpeg_start_compress(&cinfo, TRUE);
    const int components = cinfo.input_components;
    std::vector<JSAMPLE> row(static_cast<std::size_t>(width) * static_cast<std::size_t>(components));
    while (cinfo.next_scanline < cinfo.image_height) {
        const std::size_t y = cinfo.next_scanline;
        for (std::size_t x = 0; x < static_cast<std::size_t>(width); ++x) {
            // Grey input is still read in steps of three: samples holds RGB triples and only the
            // first channel of each is encoded. CMYK needs four samples a pixel.
            const std::size_t stride = options.cmyk ? 4 : 3;
            const std::uint8_t* p = samples.data() + (y * static_cast<std::size_t>(width) + x) * stride;
            for (int c = 0; c < components; ++c) {
                row[x * static_cast<std::size_t>(components) + static_cast<std::size_t>(c)] = p[c];
            }
        }
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&cinfo, &pointer, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::string bytes(reinterpret_cast<const char*>(buffer), size);
    jpeg_destroy_compress(&cinfo);
    // Destroying the compressor does not release the memory destination's buffer; it belongs to
    // the caller, and the bytes were copied out above.
    std::free(buffer);
    return bytes;
}

std::string EncodeBmp24(int width, int height, const std::vector<std::uint8_t>& rgb, bool topDown)
{
    // Rows are padded to a multiple of 4 bytes: a width of 203 gives 609 bytes, rounded up to 612,
    // so 3 zero bytes end each row.
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(width) * 3 + 3) & ~3u;
    std::string out = BmpHeaders(width, topDown ? -height : height, 24, 0, rowBytes * static_cast<std::uint32_t>(height));
    for (int i = 0; i < height; ++i) {
        const int y = topDown ? i : height - 1 - i;
        for (int x = 0; x < width; ++x) {
            const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
            out += static_cast<char>(rgb[at + 2]);
            out += static_cast<char>(rgb[at + 1]);
            out += static_cast<char>(rgb[at]);
        }
        out.append(rowBytes - static_cast<std::uint32_t>(width) * 3, '\0');
    }
    return out;
}

std::string EncodeBmp32V5(int width, int height, const std::vector<std::uint8_t>& rgb)
{
    const std::uint32_t pixelBytes = static_cast<std::uint32_t>(width) * 4 * static_cast<std::uint32_t>(height);
    std::string out = "BM";
    PutLe(out, 14 + 124 + pixelBytes, 4);
    PutLe(out, 0, 4);
    PutLe(out, 14 + 124, 4);
    PutLe(out, 124, 4);
    PutLe(out, static_cast<std::uint32_t>(width), 4);
    PutLe(out, static_cast<std::uint32_t>(height), 4);
    PutLe(out, 1, 2);
    PutLe(out, 32, 2);
    PutLe(out, 0, 4);  // no compression
    PutLe(out, pixelBytes, 4);
    // The fields so far fill 38 bytes; the remaining 100 of the 138 header bytes, colour masks
    // included, stay zero.
    out.resize(14 + 124, '\0');
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
            out += static_cast<char>(rgb[at + 2]);
            out += static_cast<char>(rgb[at + 1]);
            out += static_cast<char>(rgb[at]);
            // Uncompressed 32-bit pixels carry no colour in the fourth byte. Filling it with
            // changing values makes a reader that mixes it into the colours give a different
            // picture.
            out += static_cast<char>(x * 37 + y);
        }
    }
    return out;
}

std::string EncodeBmp8(int width, int height, const std::vector<std::uint8_t>& indices,
                       const std::vector<std::uint32_t>& paletteRgb)
{
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(width) + 3) & ~3u;
    const auto paletteBytes = static_cast<std::uint32_t>(paletteRgb.size() * 4);
    std::string out = BmpHeaders(width, height, 8, paletteBytes, rowBytes * static_cast<std::uint32_t>(height));
    for (const std::uint32_t rgb : paletteRgb) {
        out += static_cast<char>(rgb & 0xFF);          // blue
        out += static_cast<char>((rgb >> 8) & 0xFF);   // green
        out += static_cast<char>((rgb >> 16) & 0xFF);  // red
        out += '\0';
    }
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            out += static_cast<char>(indices[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)]);
        }
        out.append(rowBytes - static_cast<std::uint32_t>(width), '\0');
    }
    return out;
}

// Runs the djpeg tool for an independent decoding. When the command fails the result is empty and
// width and height keep their old values.
std::vector<std::uint8_t> DjpegPixels(const std::string& jpegPath, int& width, int& height)
{
    const std::string out = jpegPath + ".djpeg.pnm";
    const std::string command = "djpeg -dct int -pnm -outfile '" + out + "' '" + jpegPath + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) {
        return {};
    }
    std::ifstream in(out, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    in >> magic >> width >> height >> maxValue;
    // Exactly one whitespace byte separates the header from the binary samples; left unread, it
    // would shift every sample by one.
    in.get();
    const bool grey = magic == "P5";
    std::vector<std::uint8_t> raw(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * (grey ? 1 : 3));
    in.read(reinterpret_cast<char*>(raw.data()), static_cast<std::streamsize>(raw.size()));
    ::unlink(out.c_str());
    if (!grey) {
        return raw;
    }
    std::vector<std::uint8_t> rgb;
    rgb.reserve(raw.size() * 3);
    for (const std::uint8_t g : raw) {
        rgb.insert(rgb.end(), {g, g, g});
    }
    return rgb;
}

QImage GreyImage(int width, int height, const std::vector<int>& tones)
{
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int g = tones[static_cast<std::size_t>(y * width + x)];
            image.setPixel(x, y, qRgb(g, g, g));
        }
    }
    return image;
}

// Each cell's two bytes encode its own position: row 2, class 5 holds 86 42. ReadMark reverses
// this, so converted text shows which cell was chosen. Row 191 is the last whose second byte fits.
CharacterTable MarkedTable(int maxRow)
{
    CharacterTable table;
    for (int r = 0; r <= maxRow; ++r) {
        for (int d = 0; d < kDirectionClasses; ++d) {
            table.KanjiTable[static_cast<std::size_t>(r)][static_cast<std::size_t>(d)] =
                std::string {static_cast<char>(0x81 + d), static_cast<char>(0x40 + r)};
        }
    }
    table.MaxRow = maxRow;
    return table;
}

RowClass ReadMark(const std::string& twoBytes)
{
    if (twoBytes.size() != 2) {
        throw std::logic_error("not a mark");
    }
    return {static_cast<unsigned char>(twoBytes[1]) - 0x40, static_cast<unsigned char>(twoBytes[0]) - 0x81};
}

// A table like a real one: cells of several characters, some of one, some empty, an empty
// row, a one-byte cell.
CharacterTable IrregularTable(int maxRow, std::uint64_t seed)
{
    // The engine's sequence is fixed by the C++ standard, and plain remainders replace the library
    // distributions, whose results vary between implementations, so a seed gives the same table
    // everywhere.
    std::mt19937_64 random(seed);
    CharacterTable table;
    for (int r = 0; r <= maxRow; ++r) {
        if (r == maxRow / 2) {
            continue;  // an empty row lends its neighbour
        }
        for (int d = 0; d < kDirectionClasses; ++d) {
            const int count = static_cast<int>(random() % 6);  // 0 .. 5 characters
            std::string cell;
            for (int k = 0; k < count; ++k) {
                cell += static_cast<char>(0x88 + static_cast<int>(random() % 8));
                cell += static_cast<char>(0x9F + static_cast<int>(random() % 90));
            }
            table.KanjiTable[static_cast<std::size_t>(r)][static_cast<std::size_t>(d)] = cell;
        }
    }
    // Set after the loop, which would otherwise overwrite them: a cell of one byte, and one of
    // three where a single byte follows a two-byte character.
    table.KanjiTable[1][3] = "x";
    table.KanjiTable[2][4] = "\x88\xa0y";
    table.MaxRow = maxRow;
    return table;
}
