#include "convert/SourceImageLoader.h"

#include "convert/JpegDecoder.h"
#include "convert/LargeMemory.h"
#include "convert/OtherPictureReader.h"
#include "platform/Files.h"
#include "platform/FileNames.h"
#include "platform/PlatformError.h"
#include "table/CharacterTable.h"

#include <QImageReader>
#include <QString>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

namespace {

std::string AsciiLower(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

// The text after the last "." of the file's own name, "" when it has none.
std::string LastExtension(const std::string& name)
{
    const std::string file = ExtractFileName(name);
    const auto dot = file.rfind('.');
    return dot == std::string::npos ? std::string() : file.substr(dot + 1);
}

// The first bytes of a file and its size, for checking a header against what the file holds.
struct FileHead {
    std::array<unsigned char, 128> bytes {};
    std::size_t length = 0;  // bytes read into `bytes`
    std::uint64_t fileSize = 0;
};

FileHead ReadHead(const std::string& path)
{
    std::FILE* file = OpenOrdinaryFile(path);
    struct stat st {};
    ::fstat(fileno(file), &st);
    FileHead head;
    head.length = std::fread(head.bytes.data(), 1, head.bytes.size(), file);
    head.fileSize = static_cast<std::uint64_t>(st.st_size);
    std::fclose(file);
    return head;
}

std::uint32_t U16(const FileHead& head, std::size_t at)
{
    return static_cast<std::uint32_t>(head.bytes[at] | (head.bytes[at + 1] << 8));
}

std::uint32_t U32(const FileHead& head, std::size_t at)
{
    return static_cast<std::uint32_t>(head.bytes[at]) | (static_cast<std::uint32_t>(head.bytes[at + 1]) << 8) |
           (static_cast<std::uint32_t>(head.bytes[at + 2]) << 16) | (static_cast<std::uint32_t>(head.bytes[at + 3]) << 24);
}

bool WithinPixelLimit(std::int64_t width, std::int64_t height)
{
    return width > 0 && height > 0 && width * height <= SourcePicture::kMaxPixels;
}

// What a bitmap's headers say, as far as the checks below need it.
struct BitmapHeader {
    std::int64_t width = 0;
    std::int64_t height = 0;  // rows, whichever way they are stored
    std::uint32_t bitsPerPixel = 0;
    std::uint32_t compression = 0;  // 0 none, 1 RLE8, 2 RLE4, 3 and 6 bit fields
    std::uint64_t dataStart = 0;    // where the reader takes the pixel data from
    bool topDown = false;           // rows stored from the top (a negative height)
    bool alphaMask = false;
};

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
bool BitmapIsSound(const std::string& path, const FileHead& head, BitmapHeader& header)
{
    if (!ParseBitmapHeader(head, header) || !WithinPixelLimit(header.width, header.height)) {
        return false;
    }
    if (header.compression == 1 || header.compression == 2) {
        if (header.bitsPerPixel != (header.compression == 1 ? 8u : 4u)) {
            return false;
        }
        return RunLengthDataIsComplete(ReadWholeFile(path), header.dataStart, header.height, header.compression == 2);
    }
    const std::uint64_t rowBytes =
        ((static_cast<std::uint64_t>(header.width) * header.bitsPerPixel + 31) / 32) * 4;
    return header.dataStart + rowBytes * static_cast<std::uint64_t>(header.height) <= head.fileSize;
}

QImage ReadBitmap(const std::string& path)
{
    BitmapHeader header;
    if (!BitmapIsSound(path, ReadHead(path), header)) {
        throw EPlatformError(kInvalidBitmapMessage);
    }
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
    QImageReader reader(QString::fromStdString(path), "bmp");
    reader.setAutoTransform(false);
    // The pixel limit above already bounds the memory; Qt's own default limit (256 MiB)
    // would refuse large pictures the program accepts.
    reader.setAllocationLimit(0);
    if (!reader.read(&image) || image.isNull()) {
        throw EPlatformError(kInvalidBitmapMessage);
    }
    return image;
}

QImage ReadIcon(const std::string& path)
{
    ReadHead(path);  // "ファイル %s は開けません" before anything else
    QImageReader reader(QString::fromStdString(path), "ico");
    const QSize size = reader.size();
    if (size.isValid() && !WithinPixelLimit(size.width(), size.height())) {
        throw EPlatformError(kInvalidIconMessage);
    }
    QImage image;
    if (!reader.read(&image) || image.isNull() || !WithinPixelLimit(image.width(), image.height())) {
        throw EPlatformError(kInvalidIconMessage);
    }
    return image;
}

// A metafile's drawing is not rendered; the view shows a white area of the size its header
// gives, in pixels at 96 dots per inch. Enhanced metafiles carry their frame in 0.01 mm;
// Windows metafiles are accepted only with the placeable header, which gives a bounding box
// in units of 1/inch.
QImage ReadMetafile(const std::string& path)
{
    const FileHead head = ReadHead(path);
    const auto fail = []() -> QImage { throw EPlatformError(kInvalidMetafileMessage); };
    std::int64_t width = 0;
    std::int64_t height = 0;
    if (head.length >= 88 && U32(head, 0) == 1 && U32(head, 40) == 0x464D4520) {
        const auto left = static_cast<std::int32_t>(U32(head, 24));
        const auto top = static_cast<std::int32_t>(U32(head, 28));
        const auto right = static_cast<std::int32_t>(U32(head, 32));
        const auto bottom = static_cast<std::int32_t>(U32(head, 36));
        width = (static_cast<std::int64_t>(right) - left) * 96 / 2540;
        height = (static_cast<std::int64_t>(bottom) - top) * 96 / 2540;
    } else if (head.length >= 22 && U32(head, 0) == 0x9AC6CDD7) {
        std::uint32_t checksum = 0;
        for (std::size_t at = 0; at < 20; at += 2) {
            checksum ^= U16(head, at);
        }
        const std::uint32_t unitsPerInch = U16(head, 14);
        if (checksum != U16(head, 20) || unitsPerInch == 0) {
            return fail();
        }
        const auto left = static_cast<std::int16_t>(U16(head, 6));
        const auto top = static_cast<std::int16_t>(U16(head, 8));
        const auto right = static_cast<std::int16_t>(U16(head, 10));
        const auto bottom = static_cast<std::int16_t>(U16(head, 12));
        width = (static_cast<std::int64_t>(right) - left) * 96 / unitsPerInch;
        height = (static_cast<std::int64_t>(bottom) - top) * 96 / unitsPerInch;
    } else {
        return fail();
    }
    if (!WithinPixelLimit(width, height)) {
        return fail();
    }
    // One bit per pixel keeps even the largest accepted area small.
    QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_Mono);
    if (image.isNull()) {
        return fail();
    }
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    image.fill(0);
    return image;
}

QImage ReadJpeg(const std::string& path)
{
    QImage image = DecodeJpegFile(path);
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
        throw EPlatformError(JpegErrorMessage(JpegTooBigCode()));
    }
    return image;
}

}  // namespace

bool TakesJpegDecoder(const std::string& fileName)
{
    const std::string afterFirstDot = AsciiLower(SplitAtFirst(fileName, ".", '+'));
    if (afterFirstDot == "jpg" || afterFirstDot == "jpeg") {
        return true;
    }
    // A dot earlier in the name or in a folder ("photo.2024.jpg", "old.photos/cat.jpg") must
    // not hand a JPEG to the general loader, which can show it but not convert it.
    const std::string last = AsciiLower(LastExtension(fileName));
    return last == "jpg" || last == "jpeg";
}

PictureReader ReaderFor(const std::string& fileName)
{
    if (TakesJpegDecoder(fileName)) {
        return PictureReader::JpegDecoder;
    }
    const std::string kind = AsciiLower(LastExtension(fileName));
    if (kind == "bmp") {
        return PictureReader::Bitmap;
    }
    if (kind == "ico") {
        return PictureReader::Icon;
    }
    if (kind == "emf" || kind == "wmf") {
        return PictureReader::Metafile;
    }
    if (IsOtherPictureExtension(kind)) {
        return PictureReader::Other;
    }
    return PictureReader::Unknown;
}

bool FindPlainBitmapLayout(const std::string& path, PlainBitmapLayout& layout)
{
    const FileHead head = ReadHead(path);
    BitmapHeader header;
    if (!BitmapIsSound(path, head, header)) {
        throw EPlatformError(kInvalidBitmapMessage);
    }
    if (header.compression != 0 || (header.bitsPerPixel != 24 && header.bitsPerPixel != 32)) {
        return false;
    }
    // The rows are read here without the bitmap reader, but only from a file whose headers
    // that reader accepts (planes, sizes, the fields it checks): the window and the command
    // line refuse the same files with the same message.
    // (The reader gives a top-down bitmap's height negative, as its header holds it.)
    QImageReader probe(QString::fromStdString(path), "bmp");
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

SourcePicture LoadSourceImage(const std::string& fileName)
{
    return LoadSourceImage(fileName, fileName);
}

SourcePicture LoadSourceImage(const std::string& path, const std::string& ruleName)
{
    switch (ReaderFor(ruleName)) {
    case PictureReader::JpegDecoder:
        return SourcePicture(ReadJpeg(path), PictureKind::Bitmap);
    case PictureReader::Bitmap:
        return SourcePicture(ReadBitmap(path), PictureKind::Bitmap);
    case PictureReader::Icon:
        return SourcePicture(ReadIcon(path), PictureKind::Icon);
    case PictureReader::Metafile:
        return SourcePicture(ReadMetafile(path), PictureKind::Metafile);
    case PictureReader::Other:
        return SourcePicture(ReadOtherPicture(path), PictureKind::Bitmap);
    case PictureReader::Unknown:
        break;
    }
    throw EPlatformError(FormatMessage(kUnknownExtensionMessage, LastExtension(ruleName)));
}
