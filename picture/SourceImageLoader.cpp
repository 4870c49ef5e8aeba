/*
 * Chooses a reader for a picture file and loads the picture whole. ChooseReader goes by the file's
 * first bytes and falls back on the extension of the rule name when they tell nothing;
 * LoadSourceImage then calls the reader chosen and wraps its image in a SourcePicture with the
 * matching kind. LoadPictureOrStream first copies a stream into memory and then takes the same
 * path. Icons, metafiles and JPEG files have small readers here that check the size of the result
 * and raise EPlatformError when it will not do.
 */
#include "picture/SourceImageLoader.h"

#include "picture/BitmapFile.h"
#include "picture/FileHead.h"
#include "picture/JpegDecoder.h"
#include "picture/OtherPictureReader.h"
#include "picture/PictureStream.h"
#include "picture/PixelLimit.h"
#include "platform/FileNames.h"
#include "platform/JpegErrors.h"
#include "platform/PlatformError.h"
#include "platform/SplitText.h"

#include <QImageReader>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace {

QImage ReadIcon(const std::string& path)
{
    ReadHead(path);  // "ファイル %s は開けません" before anything else
    PrepareImageReaders();
    QImageReader reader(QString::fromStdString(path), "ico");
    const QSize size = reader.size();
    // Where the header tells the size, it is checked before read() takes memory for the pixels.
    // Where it does not, size() is invalid and only the checks after decoding apply.
    if (size.isValid()) {
        RefuseOverPixelLimit(size.width(), size.height());
    }
    if (size.isValid() && !WithinPixelLimit(size.width(), size.height())) {
        throw EPlatformError(kInvalidIconMessage);
    }
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        throw EPlatformError(kInvalidIconMessage);
    }
    // The decoded image is measured again, as size() may have given nothing to check.
    RefuseOverPixelLimit(image.width(), image.height());
    if (!WithinPixelLimit(image.width(), image.height())) {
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
        // There are 2540 units of 0.01 mm to the inch: a frame from 0 to 21000 gives 21000 * 96 /
        // 2540 = 793 pixels, the fraction dropped. Widening to 64 bits before subtracting keeps
        // edges far apart from overflowing.
        width = (static_cast<std::int64_t>(right) - left) * 96 / 2540;
        height = (static_cast<std::int64_t>(bottom) - top) * 96 / 2540;
    } else if (head.length >= 22 && U32(head, 0) == 0x9AC6CDD7) {
        std::uint32_t checksum = 0;
        // The checksum is the exclusive or of the ten 16-bit words before the one at byte 20 that
        // stores it.
        for (std::size_t at = 0; at < 20; at += 2) {
            checksum ^= U16(head, at);
        }
        const std::uint32_t unitsPerInch = U16(head, 14);
        // Zero units per inch is refused here because the sizes below are divided by it.
        if (checksum != U16(head, 20) || unitsPerInch == 0) {
            return fail();
        }
        // The edges are signed 16-bit values, so 0xFFFF means -1. A box from -100 to 1340 at 1440
        // units per inch is 1440 * 96 / 1440 = 96 pixels wide.
        const auto left = static_cast<std::int16_t>(U16(head, 6));
        const auto top = static_cast<std::int16_t>(U16(head, 8));
        const auto right = static_cast<std::int16_t>(U16(head, 10));
        const auto bottom = static_cast<std::int16_t>(U16(head, 12));
        width = (static_cast<std::int64_t>(right) - left) * 96 / unitsPerInch;
        height = (static_cast<std::int64_t>(bottom) - top) * 96 / unitsPerInch;
    } else {
        return fail();
    }
    // An empty or reversed frame gives a side of zero or less, which this call lets through; such
    // sizes are left to the next check and its metafile message.
    RefuseOverPixelLimit(width, height);
    if (!WithinPixelLimit(width, height)) {
        return fail();
    }
    // One bit per pixel keeps even the largest accepted area small.
    QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_Mono);
    if (image.isNull()) {
        return fail();
    }
    // Index 0 is white, so filling with 0 gives the white area.
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    image.fill(0);
    return image;
}

QImage ReadJpeg(const std::string& path, bool autoOrient)
{
    QImage image = DecodeJpegFile(path, autoOrient);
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

// Goes by the name alone and opens nothing. The JPEG rule is asked first because it looks at more
// of the name than the last extension.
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

bool IsPictureExtension(const std::string& lowerExtension)
{
    return lowerExtension == "bmp" || lowerExtension == "jpg" || lowerExtension == "jpeg" ||
           IsOtherPictureExtension(lowerExtension);
}

PictureReader ReaderForContent(const std::string& path)
{
    // Only an ordinary file is looked into: a pipe's bytes would be gone for the reader.
    struct stat st {};
    // A missing file or a folder gives Unknown rather than an error, so that the reader chosen by
    // name can report it.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return PictureReader::Unknown;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return PictureReader::Unknown;
    }
    unsigned char head[12] = {};
    const std::size_t n = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    // Compares only bytes that were really read, so a file shorter than a signature cannot match
    // it. Lengths are passed in because some signatures contain a zero byte.
    const auto starts = [&](const char* magic, std::size_t length, std::size_t at = 0) {
        return n >= at + length && std::memcmp(head + at, magic, length) == 0;
    };
    if (starts("\xFF\xD8\xFF", 3)) {
        return PictureReader::JpegDecoder;
    }
    if (starts("BM", 2)) {
        return PictureReader::Bitmap;
    }
    // The WEBP mark lies at bytes 8 to 11, which is why 12 bytes are read.
    if (starts("\x89PNG\r\n\x1A\n", 8) || starts("GIF87a", 6) || starts("GIF89a", 6) ||
        (starts("RIFF", 4) && starts("WEBP", 4, 8)) || starts("II*\0", 4) || starts("MM\0*", 4)) {
        return PictureReader::Other;
    }
    // PBM, PGM, PPM: "P1" .. "P6" and a white space or a comment.
    if (n >= 3 && head[0] == 'P' && head[1] >= '1' && head[1] <= '6' && head[2] != '\0' &&
        std::strchr(" \t\r\n#", head[2]) != nullptr) {
        return PictureReader::Other;
    }
    // Icons and metafiles are not recognised from their bytes and also end here; they are chosen
    // by their extension.
    return PictureReader::Unknown;
}

PictureReader ChooseReader(const std::string& path, const std::string& ruleName)
{
    const PictureReader byContent = ReaderForContent(path);
    // Content wins over the name: a PNG file called photo.jpg goes to PictureReader::Other, not to
    // the JPEG decoder.
    return byContent != PictureReader::Unknown ? byContent : ReaderFor(ruleName);
}

SourcePicture LoadSourceImage(const std::string& fileName)
{
    return LoadSourceImage(fileName, fileName);
}

SourcePicture LoadPictureOrStream(const std::string& name, bool autoOrient, const StreamWaiting& waiting)
{
    if (!IsPictureStream(name)) {
        return LoadSourceImage(name, name, autoOrient);
    }
    // The copy has to live until loading ends, because its path leads to a descriptor that its
    // destructor closes. The original name stays the rule name, since a path such as
    // /proc/self/fd/7 has no extension to choose by.
    const StreamCopy copy(name, waiting);
    return LoadSourceImage(copy.Path(), name, autoOrient);
}

SourcePicture LoadSourceImage(const std::string& path, const std::string& ruleName, bool autoOrient)
{
    switch (ChooseReader(path, ruleName)) {
    case PictureReader::JpegDecoder:
        return SourcePicture(ReadJpeg(path, autoOrient), PictureKind::Bitmap);
    case PictureReader::Bitmap:
        return SourcePicture(BitmapFile(path).ReadImage(), PictureKind::Bitmap);
    case PictureReader::Icon:
        return SourcePicture(ReadIcon(path), PictureKind::Icon);
    case PictureReader::Metafile:
        return SourcePicture(ReadMetafile(path), PictureKind::Metafile);
    case PictureReader::Other:
        return SourcePicture(ReadOtherPicture(path, autoOrient), PictureKind::Bitmap);
    case PictureReader::Unknown:
        break;
    }
    // The message quotes the extension of the rule name, which for a stream is the name the caller
    // gave.
    throw EPlatformError(FormatMessage(kUnknownExtensionMessage, LastExtension(ruleName)));
}
