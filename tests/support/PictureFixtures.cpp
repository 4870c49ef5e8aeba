/*
 * Makes small pictures and character tables in memory and returns encoded files as byte strings.
 * The BMP encoders fill a BmpLayout and leave the bytes to PackRows and BuildBmp, JPEG goes
 * through libjpeg, Qt's writer serves the formats it knows, and GIF and TIFF are put together byte
 * by byte. Random content depends on the seed alone, so a test sees the same data on each run.
 * JpegCmykSamples and ReadMark go the other way, reading back samples and the marks that
 * MarkedTable writes.
 */
#include "support/PictureFixtures.h"
#include "support/BmpBuilder.h"

#include <QBuffer>
#include <QImageWriter>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <jpeglib.h>
#include <stdexcept>
#include <unistd.h>

namespace {

// Steps the state x by a fixed constant and returns a scrambled copy, so successive calls with one
// variable give a repeatable sequence; unsigned arithmetic wraps at 64 bits.
std::uint64_t Mix(std::uint64_t& x)
{
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

}  // namespace

std::vector<std::uint8_t> MakeRgbPixels(int width, int height, std::uint64_t seed)
{
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
            const std::uint64_t noise = Mix(seed);
            // Smooth ramps plus noise, so JPEG data has both edges and flat parts.
            rgb[at] = static_cast<std::uint8_t>((x * 255 / std::max(1, width - 1) + (noise & 31)) & 0xFF);
            // The divisor is kept at 1 or more for a picture of one row. Ramp plus noise can pass
            // 255 and wraps: 255 + 5 is stored as 4.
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
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer libjpeg allocates the memory itself; buffer and size are final only after
    // jpeg_finish_compress, and the memory must then be freed here.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = options.grey ? 1 : options.cmyk ? 4 : 3;
    cinfo.in_color_space = options.grey ? JCS_GRAYSCALE : options.cmyk ? JCS_CMYK : JCS_RGB;
    // The defaults depend on in_color_space and overwrite the other settings, so this comes after
    // the one and before the rest.
    jpeg_set_defaults(&cinfo);
    if (options.cmyk && options.ycck) {
        jpeg_set_colorspace(&cinfo, JCS_YCCK);
    }
    // jpeg_set_colorspace sets the Adobe marker flag again, so leaving the marker out must come
    // after it.
    if (options.cmyk && !options.adobeMarker) {
        cinfo.write_Adobe_marker = FALSE;
    }
    jpeg_set_quality(&cinfo, options.quality, TRUE);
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
            // Grey takes the stride of 3 too and copies just p[0], the red byte of each RGB pixel.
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
    std::free(buffer);
    return bytes;
}

namespace {

std::uint32_t RgbAt(const std::vector<std::uint8_t>& rgb, int width, int x, int y)
{
    const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
    return static_cast<std::uint32_t>(rgb[at]) << 16 | static_cast<std::uint32_t>(rgb[at + 1]) << 8 | rgb[at + 2];
}

}  // namespace

std::string EncodeBmp24(int width, int height, const std::vector<std::uint8_t>& rgb, bool topDown)
{
    BmpLayout layout;
    layout.width = width;
    // The negative height marks the top-down order. In a picture 3 rows high PackRows starts at y
    // = 2, which the lambda below maps to row 0.
    layout.height = topDown ? -height : height;
    layout.bitCount = 24;
    // Rows are packed bottom row first; a top-down file stores the top row first.
    layout.pixels = PackRows(width, height, 24,
                             [&](int x, int y) { return RgbAt(rgb, width, x, topDown ? height - 1 - y : y); });
    return BuildBmp(layout);
}

std::string EncodeBmp32V5(int width, int height, const std::vector<std::uint8_t>& rgb)
{
    BmpLayout layout;
    layout.width = width;
    layout.height = height;
    layout.bitCount = 32;
    layout.infoHeaderSize = 124;
    // The top byte holds (x * 37 + y) mod 256, so it differs between neighbours in a row: x = 7, y
    // = 0 gives 259, stored as 3.
    layout.pixels = PackRows(width, height, 32, [&](int x, int y) {
        return RgbAt(rgb, width, x, y) | static_cast<std::uint32_t>((x * 37 + y) & 0xFF) << 24;
    });
    return BuildBmp(layout);
}

std::string EncodeBmp8(int width, int height, const std::vector<std::uint8_t>& indices,
                       const std::vector<std::uint32_t>& paletteRgb)
{
    BmpLayout layout;
    layout.width = width;
    layout.height = height;
    layout.bitCount = 8;
    layout.palette = paletteRgb;
    // A count of 0 would mean the full palette, so a shorter one states its size.
    layout.coloursUsed = static_cast<std::uint32_t>(paletteRgb.size());
    layout.pixels = PackRows(width, height, 8, [&](int x, int y) {
        return indices[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
    });
    return BuildBmp(layout);
}

std::vector<std::uint8_t> JpegCmykSamples(const std::string& jpegBytes, int& width, int& height, bool& sawAdobeMarker)
{
    // pub must come first: libjpeg hands back cinfo.err, and the error handler casts that pointer
    // to Jump to find back.
    struct Jump {
        jpeg_error_mgr pub;
        jmp_buf back;
    };
    jpeg_decompress_struct cinfo {};
    Jump errors {};
    cinfo.err = jpeg_std_error(&errors.pub);
    // libjpeg requires that error_exit does not return, so the handler jumps to the setjmp below,
    // which answers with an empty result.
    errors.pub.error_exit = [](j_common_ptr c) { longjmp(reinterpret_cast<Jump*>(c->err)->back, 1); };
    std::vector<std::uint8_t> samples;
    if (setjmp(errors.back) != 0) {
        jpeg_destroy_decompress(&cinfo);
        return {};
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(jpegBytes.data()),
                 static_cast<unsigned long>(jpegBytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    if (cinfo.num_components != 4) {
        jpeg_destroy_decompress(&cinfo);
        return {};
    }
    // jpeg_read_header picks a default output space, so the choice is made after it and before
    // decompression starts, when the output size becomes known.
    cinfo.out_color_space = JCS_CMYK;
    jpeg_start_decompress(&cinfo);
    width = static_cast<int>(cinfo.output_width);
    height = static_cast<int>(cinfo.output_height);
    sawAdobeMarker = cinfo.saw_Adobe_marker != 0;
    samples.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = samples.data() + static_cast<std::size_t>(cinfo.output_scanline) * static_cast<std::size_t>(width) * 4;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return samples;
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

// Cell (r, d) gets the bytes 0x81 + d and 0x40 + r: row 2, class 3 is 84 42. Rows up to 191 fit
// the second byte.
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
    // Undoes MarkedTable: 84 42 gives row 2, class 3. Without the unsigned casts, bytes from 0x80
    // up would turn negative where char is signed.
    return {static_cast<unsigned char>(twoBytes[1]) - 0x40, static_cast<unsigned char>(twoBytes[0]) - 0x81};
}

std::string EncodeQtPicture(const QImage& image, const char* format)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (std::string(format) == "webp") {
        writer.setQuality(100);  // lossless
    }
    if (!writer.write(image)) {
        throw std::runtime_error(std::string("cannot encode ") + format + ": " + writer.errorString().toStdString());
    }
    return buffer.data().toStdString();
}

std::string EncodeGif(int width, int height, const std::vector<std::uint8_t>& indices,
                      const std::vector<std::uint32_t>& paletteRgb, int secondFrameIndex)
{
    std::string gif = "GIF89a";
    const auto u16 = [&gif](int v) {
        gif += static_cast<char>(v & 0xFF);
        gif += static_cast<char>((v >> 8) & 0xFF);
    };
    u16(width);
    u16(height);
    gif += static_cast<char>(0xF7);  // a global table of 256 colours
    gif += '\0';
    gif += '\0';
    for (int i = 0; i < 256; ++i) {
        // The header promises 256 colours, so missing entries are filled with black to make 768
        // bytes.
        const std::uint32_t rgb = i < static_cast<int>(paletteRgb.size()) ? paletteRgb[static_cast<std::size_t>(i)] : 0;
        gif += static_cast<char>((rgb >> 16) & 0xFF);
        gif += static_cast<char>((rgb >> 8) & 0xFF);
        gif += static_cast<char>(rgb & 0xFF);
    }
    const auto frame = [&](const std::vector<std::uint8_t>& pixels) {
        gif += ',';
        u16(0);
        u16(0);
        u16(width);
        u16(height);
        gif += '\0';
        gif += static_cast<char>(8);  // minimum code size
        // 9-bit codes: a clear code before every 254 pixels keeps the code size at 9.
        std::string data;
        std::uint32_t bits = 0;
        int bitCount = 0;
        // Packs codes lowest bit first; at most 7 bits wait between calls, so no more than 16 are
        // held at once. Clear code 256 and then pixel 5 give the bytes 00 0B, with 2 bits left
        // over.
        const auto put = [&](std::uint32_t code) {
            bits |= code << bitCount;
            bitCount += 9;
            while (bitCount >= 8) {
                data += static_cast<char>(bits & 0xFF);
                bits >>= 8;
                bitCount -= 8;
            }
        };
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            // After a clear the decoder adds one entry per code but the first: 254 pixels fill 258
            // to 510, short of the 512 at which codes grow to 10 bits.
            if (i % 254 == 0) {
                put(256);
            }
            put(pixels[i]);
        }
        put(257);
        if (bitCount > 0) {
            data += static_cast<char>(bits & 0xFF);
        }
        // A length byte leads each block, 255 at most: 300 bytes go out as 255 and 45. The zero
        // after the loop ends the list.
        for (std::size_t at = 0; at < data.size(); at += 255) {
            const std::size_t n = std::min<std::size_t>(255, data.size() - at);
            gif += static_cast<char>(n);
            gif += data.substr(at, n);
        }
        gif += '\0';
    };
    frame(indices);
    if (secondFrameIndex >= 0) {
        frame(std::vector<std::uint8_t>(indices.size(), static_cast<std::uint8_t>(secondFrameIndex)));
    }
    gif += ';';
    return gif;
}

// A table like a real one: cells of several characters, some of one, some empty, an empty
// row, a one-byte cell.
CharacterTable IrregularTable(int maxRow, std::uint64_t seed)
{
    // The standard fixes this engine's output for a seed, and plain remainders avoid the library's
    // distributions, whose results vary between implementations.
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
    // For maxRow of 6 or more the row left empty is 3 or later, clear of rows 1 and 2 changed
    // here.
    table.KanjiTable[1][3] = "x";
    table.KanjiTable[2][4] = "\x88\xa0y";
    table.MaxRow = maxRow;
    return table;
}

std::string HandMadeTiff(const std::vector<TiffEntry>& entries, const std::string& strip)
{
    // The length is given because the text holds zero bytes, at which a plain C string would stop.
    // The last four bytes place the directory at 8.
    std::string bytes("II*\0\x08\0\0\0", 8);
    const auto put16 = [&bytes](unsigned v) {
        bytes += static_cast<char>(v & 0xFF);
        bytes += static_cast<char>((v >> 8) & 0xFF);
    };
    const auto put32 = [&](unsigned v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    put16(static_cast<unsigned>(entries.size()));
    for (const TiffEntry& entry : entries) {
        put16(entry.tag);
        put16(entry.type);
        put32(1);
        // A 16-bit value fills the first half of the 4-byte field and zeros the rest, so each
        // entry is 12 bytes: with 8 entries strip starts at 8 + 2 + 96 + 4 = 110.
        if (entry.type == 3) {
            put16(entry.value);
            put16(0);
        } else {
            put32(entry.value);
        }
    }
    put32(0);
    return bytes + strip;
}
