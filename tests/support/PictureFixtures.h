#pragma once

#include "table/CharacterTable.h"

#include <QImage>

#include <cstdint>
#include <string>
#include <vector>

// Small pictures and tables made inside the tests.

// RGB bytes (3 a pixel, rows top to bottom) of a width x height picture whose colours vary
// in every channel, deterministic for a seed.
std::vector<std::uint8_t> MakeRgbPixels(int width, int height, std::uint64_t seed);

struct JpegOptions {
    int quality = 90;
    bool progressive = false;
    bool grey = false;        // one component; the pixels' red bytes are the grey values
    bool cmyk = false;        // four components written as given (with the Adobe marker)
    bool ycck = false;        // with cmyk: stored as YCCK (Y and K at full size, 4:2:0 colour)
    bool adobeMarker = true;  // with cmyk: false leaves out the Adobe marker
    bool subsample = true;    // 4:2:0 chroma (libjpeg's default); false gives 4:4:4
};

// Encodes with libjpeg. `samples` holds 3 bytes a pixel (RGB), or 4 for CMYK.
std::string EncodeJpeg(int width, int height, const std::vector<std::uint8_t>& samples, const JpegOptions& options);

// A BMP of 24 bits a pixel from RGB bytes (bottom-up unless topDown), or 8 bits with a
// palette.
std::string EncodeBmp24(int width, int height, const std::vector<std::uint8_t>& rgb, bool topDown = false);
// 32 bits a pixel with an unused fourth byte that varies, behind a 124-byte (version 5)
// information header.
std::string EncodeBmp32V5(int width, int height, const std::vector<std::uint8_t>& rgb);
std::string EncodeBmp8(int width, int height, const std::vector<std::uint8_t>& indices,
                       const std::vector<std::uint32_t>& paletteRgb);

// The picture encoded by Qt's image writer for `format` ("png", "gif", "webp", "tiff", "pgm",
// "ppm"; lossless where the format allows). Raises std::runtime_error when the writer fails.
std::string EncodeQtPicture(const QImage& image, const char* format);

// A little-endian TIFF built by hand, for kinds Qt's writer does not make: the header, one
// directory of these entries (each a count of 1: type 3 a 16-bit value, type 4 a 32-bit one)
// and then `strip`. A strip offset entry (tag 273) points just past the directory: at
// 8 + 2 + 12 x entries + 4.
struct TiffEntry {
    unsigned tag, type, value;
};
std::string HandMadeTiff(const std::vector<TiffEntry>& entries, const std::string& strip);

// The four samples a pixel that libjpeg decodes from a JPEG file of four components, as
// stored (YCCK already turned into CMYK), without any conversion to RGB; sawAdobeMarker tells
// whether the file carries the Adobe marker. Empty when libjpeg refuses the file.
std::vector<std::uint8_t> JpegCmykSamples(const std::string& jpegBytes, int& width, int& height, bool& sawAdobeMarker);

// A picture of one grey tone per pixel (PixelTone of grey g is g).
QImage GreyImage(int width, int height, const std::vector<int>& tones);

// A table whose cell (r, d) holds one mark naming it, so the art tells which row and class
// each block took; rows 0..maxRow.
CharacterTable MarkedTable(int maxRow);
// A table like a real one: cells of several characters, some of one, some empty, an empty
// row, a one-byte cell, a cell of an odd byte count.
CharacterTable IrregularTable(int maxRow, std::uint64_t seed);

// The row and class a mark names.
struct RowClass {
    int row;
    int direction;
    bool operator==(const RowClass&) const = default;
};
RowClass ReadMark(const std::string& twoBytes);

// A GIF of the indexed picture (at most 256 colours, `paletteRgb` 0x00RRGGBB) in one frame,
// its codes stored without compression; a second frame of `secondFrameIndex` everywhere
// follows when that is 0 or more.
std::string EncodeGif(int width, int height, const std::vector<std::uint8_t>& indices,
                      const std::vector<std::uint32_t>& paletteRgb, int secondFrameIndex = -1);
