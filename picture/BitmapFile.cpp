#include "picture/BitmapFile.h"

#include "picture/FileHead.h"
#include "picture/LargeMemory.h"
#include "picture/PixelLimit.h"
#include "platform/Files.h"
#include "platform/PlatformError.h"

#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace {

// The whole file, from its start.
std::string ReadRest(std::FILE* file)
{
    std::rewind(file);
    std::string bytes;
    char buffer[64 * 1024];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        bytes.append(buffer, n);
    }
    return bytes;
}

bool ParseBitmapHeader(const FileHead& head, BitmapHeader& header)
{
    if (head.length < 26 || head.bytes[0] != 'B' || head.bytes[1] != 'M') {
        return false;
    }
    const std::uint32_t dataOffset = U32(head, 10);
    const std::uint32_t infoSize = U32(head, 14);
    // The information header sizes the bitmap reader knows (core, Windows 3, OS/2 2, version
    // 4 and 5); with any other the reader refuses the file, so the row-by-row reading of the
    // conversion must refuse it too.
    if (infoSize != 12 && infoSize != 40 && infoSize != 64 && infoSize != 108 && infoSize != 124) {
        return false;
    }
    std::uint32_t coloursUsed = 0;
    if (infoSize == 12) {
        header.width = U16(head, 18);
        header.height = U16(head, 20);
        header.bitsPerPixel = U16(head, 24);
    } else if (infoSize >= 40 && head.length >= 54) {
        header.width = static_cast<std::int32_t>(U32(head, 18));
        header.height = static_cast<std::int32_t>(U32(head, 22));
        if (header.height < 0) {
            header.height = -header.height;
            header.topDown = true;
        }
        header.bitsPerPixel = U16(head, 28);
        header.compression = U32(head, 30);
        coloursUsed = U32(head, 46);
        header.alphaMask = header.compression == 3 && infoSize >= 56 && head.length >= 70 && U32(head, 66) != 0;
        // Version 4 and 5 headers hold an alpha mask (the file's bytes 66..69).
        if (header.bitsPerPixel == 32 && infoSize >= 108 && head.length >= 70) {
            if (header.compression == 3) {
                header.alphaBits = U32(head, 66);
            } else if (header.compression == 0) {
                header.alphaBits = 0xFF000000u;
            }
        }
    } else {
        return false;
    }
    // The reader takes the palette from just after the whole information header (after the
    // three bit-field masks that follow a 40-byte one), and the pixels from just after the
    // palette, or from the data offset when that lies further on. A data offset that points
    // into the headers is thus passed over, by the reader and by the row-by-row reading alike.
    std::uint64_t paletteBytes = 0;
    if (header.bitsPerPixel <= 8) {
        const std::uint64_t colours = coloursUsed != 0 ? coloursUsed : (std::uint64_t {1} << header.bitsPerPixel);
        paletteBytes = colours * (infoSize == 12 ? 3 : 4);
    }
    const std::uint64_t masks = header.compression == 3 && infoSize == 40 ? 12 : 0;
    const std::uint64_t afterPalette = 14 + std::uint64_t {infoSize} + masks + paletteBytes;
    header.dataStart = std::max<std::uint64_t>(afterPalette, dataOffset);
    return true;
}

// Walks run-length data (RLE8, or RLE4 when fourBit) to see that it reaches its end-of-bitmap
// mark, or the last row, before the file ends.
bool RunLengthDataIsComplete(const std::string& file, std::uint64_t start, std::int64_t height, bool fourBit)
{
    const auto* d = reinterpret_cast<const unsigned char*>(file.data());
    const std::uint64_t n = file.size();
    std::uint64_t i = start;
    std::int64_t y = 0;
    while (y < height) {
        if (i + 2 > n) {
            return false;
        }
        const unsigned count = d[i];
        const unsigned code = d[i + 1];
        i += 2;
        if (count > 0) {
            continue;  // a run of one value
        }
        if (code == 0) {
            ++y;  // end of line
        } else if (code == 1) {
            return true;  // end of bitmap
        } else if (code == 2) {
            if (i + 2 > n) {
                return false;
            }
            y += d[i + 1];  // jump right and down
            i += 2;
        } else {
            // `code` pixels given one by one, padded to a 16-bit boundary.
            std::uint64_t bytes = fourBit ? (code + 1) / 2 : code;
            bytes = (bytes + 1) & ~std::uint64_t {1};
            if (i + bytes > n) {
                return false;
            }
            i += bytes;
        }
    }
    return true;
}

// Refuses, before any pixel memory exists, a bitmap of no pixels, one over the pixel limit,
// and one whose pixel data the file does not hold: uncompressed rows past the end of the
// file, or run-length data cut off before its end. Qt's reader would leave such rows
// unwritten and report success.
bool BitmapIsSound(std::FILE* file, const FileHead& head, BitmapHeader& header)
{
    if (!ParseBitmapHeader(head, header)) {
        return false;
    }
    RefuseOverPixelLimit(header.width, header.height);
    if (!WithinPixelLimit(header.width, header.height)) {
        return false;
    }
    if (header.compression == 1 || header.compression == 2) {
        if (header.bitsPerPixel != (header.compression == 1 ? 8u : 4u)) {
            return false;
        }
        return RunLengthDataIsComplete(ReadRest(file), header.dataStart, header.height, header.compression == 2);
    }
    const std::uint64_t rowBytes =
        ((static_cast<std::uint64_t>(header.width) * header.bitsPerPixel + 31) / 32) * 4;
    return header.dataStart + rowBytes * static_cast<std::uint64_t>(header.height) <= head.fileSize;
}

std::uint32_t LowestBit(std::uint32_t mask)
{
    std::uint32_t shift = 0;
    while (shift < 31 && (mask & (1u << shift)) == 0) {
        ++shift;
    }
    return shift;
}

std::uint32_t LittleEndian32(const std::uint8_t* at)
{
    return static_cast<std::uint32_t>(at[0]) | (static_cast<std::uint32_t>(at[1]) << 8) |
           (static_cast<std::uint32_t>(at[2]) << 16) | (static_cast<std::uint32_t>(at[3]) << 24);
}

int OverWhite(int channel, int alpha)
{
    return (channel * alpha + 255 * (255 - alpha) + 127) / 255;
}

}  // namespace

BitmapFile::BitmapFile(const std::string& path) : m_file(OpenOrdinaryFile(path))
{
    bool sound = false;
    try {
        sound = BitmapIsSound(m_file, ReadHead(m_file), m_header);
    } catch (...) {
        std::fclose(m_file);
        throw;
    }
    if (!sound) {
        std::fclose(m_file);
        throw EPlatformError(kInvalidBitmapMessage);
    }
}

BitmapFile::~BitmapFile()
{
    std::fclose(m_file);
}

QImage BitmapFile::ReadImage()
{
    const BitmapHeader& header = m_header;
    // Qt's reader fills an image it is given when size and format match what it would make,
    // so the pixels land in zero-filled memory of our own (huge pages for large pictures).
    QImage::Format format = QImage::Format_Mono;
    if (header.bitsPerPixel >= 16) {
        format = header.alphaMask ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    } else if (header.bitsPerPixel >= 4) {
        format = QImage::Format_Indexed8;
    }
    QImage image = AllocateLargeImage(static_cast<int>(header.width), static_cast<int>(header.height), format);
    if (image.isNull()) {
        throw EPlatformError(kInvalidBitmapMessage);
    }
    QFile device;
    std::rewind(m_file);
    if (!device.open(m_file, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
        throw EPlatformError(kInvalidBitmapMessage);
    }
    // The pixel limit above already bounds the memory; Qt's own default limit (128 MiB)
    // would refuse large pictures the program accepts.
    PrepareImageReaders();
    QImageReader reader(&device, "bmp");
    reader.setAutoTransform(false);
    if (!reader.read(&image) || image.isNull()) {
        throw EPlatformError(kInvalidBitmapMessage);
    }
    if (AlphaCounts()) {
        ComposeOverWhite(image);
    }
    return image;
}

bool BitmapFile::AlphaCounts()
{
    if (m_alphaCounts < 0) {
        m_alphaCounts = 0;
        const std::uint32_t mask = m_header.alphaBits;
        if (mask != 0 && m_header.compression != 1 && m_header.compression != 2) {
            const std::uint32_t shift = LowestBit(mask);
            const std::uint32_t opaque = mask >> shift;
            const auto rowBytes = static_cast<std::size_t>(m_header.width) * 4;
            std::vector<std::uint8_t> row(rowBytes);
            bool someNotClear = false;
            bool someNotOpaque = false;
            for (std::int64_t y = 0; y < m_header.height && !(someNotClear && someNotOpaque); ++y) {
                ReadAt(m_header.dataStart + static_cast<std::uint64_t>(y) * rowBytes, row.data(), rowBytes);
                for (std::size_t at = 0; at < rowBytes; at += 4) {
                    const std::uint32_t alpha = (LittleEndian32(row.data() + at) & mask) >> shift;
                    someNotClear = someNotClear || alpha != 0;
                    someNotOpaque = someNotOpaque || alpha != opaque;
                }
            }
            m_alphaCounts = someNotClear && someNotOpaque ? 1 : 0;
        }
    }
    return m_alphaCounts == 1;
}

// Composes the picture Qt read over white with the alpha of the file's own pixels (Qt scales
// a narrow alpha mask to 0..255 only roughly, and reads none without bit fields), in place;
// the result is opaque RGB32.
void BitmapFile::ComposeOverWhite(QImage& image) const
{
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32) {
        image = image.convertToFormat(QImage::Format_ARGB32);
    }
    const std::uint32_t mask = m_header.alphaBits;
    const std::uint32_t shift = LowestBit(mask);
    const std::uint32_t opaque = mask >> shift;
    const auto rowBytes = static_cast<std::size_t>(m_header.width) * 4;
    std::vector<std::uint8_t> row(rowBytes);
    for (int y = 0; y < image.height(); ++y) {
        // Rows are stored from the bottom unless the height was negative.
        const std::int64_t stored = m_header.topDown ? y : m_header.height - 1 - y;
        ReadAt(m_header.dataStart + static_cast<std::uint64_t>(stored) * rowBytes, row.data(), rowBytes);
        auto* pixels = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const std::uint32_t raw = (LittleEndian32(row.data() + static_cast<std::size_t>(x) * 4) & mask) >> shift;
            const int a = static_cast<int>((static_cast<std::uint64_t>(raw) * 255 + opaque / 2) / opaque);
            const QRgb colour = pixels[x];
            pixels[x] = qRgb(OverWhite(qRed(colour), a), OverWhite(qGreen(colour), a), OverWhite(qBlue(colour), a));
        }
    }
    image.reinterpretAsFormat(QImage::Format_RGB32);
}

bool BitmapFile::FindPlainLayout(PlainBitmapLayout& layout)
{
    const BitmapHeader& header = m_header;
    if (header.compression != 0 || (header.bitsPerPixel != 24 && header.bitsPerPixel != 32) || AlphaCounts()) {
        return false;
    }
    // (The reader gives a top-down bitmap's height negative, as its header holds it.)
    QFile device;
    std::rewind(m_file);
    if (!device.open(m_file, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
        throw EPlatformError(kInvalidBitmapMessage);
    }
    QImageReader probe(&device, "bmp");
    const QSize size = probe.size();
    if (size.width() != header.width || std::abs(static_cast<std::int64_t>(size.height())) != header.height) {
        throw EPlatformError(kInvalidBitmapMessage);
    }
    layout.width = static_cast<int>(header.width);
    layout.height = static_cast<int>(header.height);
    layout.topDown = header.topDown;
    layout.bytesPerPixel = static_cast<int>(header.bitsPerPixel / 8);
    layout.dataStart = header.dataStart;
    layout.rowBytes = ((static_cast<std::uint64_t>(header.width) * header.bitsPerPixel + 31) / 32) * 4;
    return true;
}

void BitmapFile::ReadAt(std::uint64_t offset, std::uint8_t* bytes, std::size_t count) const
{
    const int fd = fileno(m_file);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(fd, bytes + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            throw EPlatformError(kInvalidBitmapMessage);  // the file shrank since it was checked
        }
        done += static_cast<std::size_t>(n);
    }
}

bool FindPlainBitmapLayout(const std::string& path, PlainBitmapLayout& layout)
{
    return BitmapFile(path).FindPlainLayout(layout);
}
