#pragma once

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// Where the rows of an uncompressed 24- or 32-bit bitmap lie in its file, for reading it a
// row at a time. Rows are 3 or 4 bytes a pixel, blue, green, red (and an unused byte),
// `rowBytes` apart, the bottom row first unless `topDown`.
struct PlainBitmapLayout {
    int width = 0;
    int height = 0;
    bool topDown = false;
    int bytesPerPixel = 3;
    std::uint64_t dataStart = 0;
    std::uint64_t rowBytes = 0;
};

// What a bitmap's headers say, as far as the checks below need it.
struct BitmapHeader {
    std::int64_t width = 0;
    std::int64_t height = 0;  // rows, whichever way they are stored
    std::uint32_t bitsPerPixel = 0;
    std::uint32_t compression = 0;  // 0 none, 1 RLE8, 2 RLE4, 3 and 6 bit fields
    std::uint64_t dataStart = 0;    // where the reader takes the pixel data from
    bool topDown = false;           // rows stored from the top (a negative height)
    bool alphaMask = false;
    // Where a 32-bit bitmap with a version 4 or 5 header keeps its alpha: the header's alpha
    // mask with bit fields, the byte above red, green and blue (0xFF000000) without; 0 for
    // every other bitmap, which has no alpha.
    std::uint32_t alphaBits = 0;
};

// A bitmap file, opened once and its headers read and checked once; whichever way its pixels
// are then read (whole through Qt's bitmap reader, or row by row), they come from that one
// open file.
//
// Opening raises "ファイル %s は開けません" for a file that cannot be opened, and
// "ビットマップイメージが不正です" (kInvalidBitmapMessage) for headers the bitmap reader
// refuses, a bitmap of no pixels, and one whose pixel data
// the file does not hold (uncompressed rows past the end of the file, run-length data cut off
// before its end: Qt's reader would leave such rows unwritten and report success). A bitmap
// over the pixel limit raises "画像の大きさ W x H は大きすぎます (上限 N 画素)"
// (picture/PixelLimit.h). Nothing is allocated for the pixels before these checks.
class BitmapFile {
public:
    explicit BitmapFile(const std::string& path);
    BitmapFile(const BitmapFile&) = delete;
    BitmapFile& operator=(const BitmapFile&) = delete;
    ~BitmapFile();

    const BitmapHeader& Header() const { return m_header; }

    // True, with the layout, for an uncompressed 24- or 32-bit bitmap whose alpha does not
    // count; false for every other kind (palette, bit fields, run-length, alpha to compose),
    // which only ReadImage reads. Its rows are read
    // without the bitmap reader, but only from a file whose headers that reader accepts
    // (planes, sizes, the fields it checks), so the window and the command line refuse the
    // same files with the same message.
    bool FindPlainLayout(PlainBitmapLayout& layout);

    // The whole picture through Qt's bitmap reader, in memory of our own (huge pages for
    // large pictures). A bitmap whose alpha counts (AlphaCounts) comes composed over white,
    // as a PNG is: each channel c with opacity a of 255 becomes
    // (c x a + 255 x (255 - a) + 127) div 255.
    QImage ReadImage();

    // True for a 32-bit bitmap whose header declares an alpha channel (Header().alphaBits)
    // and whose alpha is neither 0 in every pixel nor 255 in every pixel. Many programs
    // write 0 (or 255) into the fourth byte of every pixel of an opaque picture, so those
    // keep their colours as stored. Reads the pixel data once, the first time it is asked.
    bool AlphaCounts();

    // `count` bytes from `offset` of the file; raises kInvalidBitmapMessage when the file
    // ends first (it shrank since it was checked).
    void ReadAt(std::uint64_t offset, std::uint8_t* bytes, std::size_t count) const;

private:
    std::FILE* m_file = nullptr;
    BitmapHeader m_header;
    int m_alphaCounts = -1;  // AlphaCounts once known: 0 or 1

    void ComposeOverWhite(QImage& image) const;
};

// The layout of the bitmap file `path` when it is a plain one (BitmapFile::FindPlainLayout).
bool FindPlainBitmapLayout(const std::string& path, PlainBitmapLayout& layout);

// A bitmap whose headers or pixel data are damaged or cut off; the loader raises it too.
inline constexpr const char* kInvalidBitmapMessage = "ビットマップイメージが不正です";
