/*
 * Turns a picture file into a SourcePicture: a name chooses the reader, the reader produces a
 * QImage from the path, and the image is tagged with its kind. ReaderFor holds the naming rules
 * and LoadSourceImage switches on its answer, so choosing a reader never touches the file. The
 * readers report a bad picture by throwing, so a caller gets a whole picture or an exception.
 * Sizes claimed by icon and metafile headers are checked before pixels are allocated for them.
 */
#include "convert/SourceImageLoader.h"

#include "convert/BitmapFile.h"
#include "convert/FileHead.h"
#include "convert/JpegDecoder.h"
#include "platform/FileNames.h"
#include "platform/JpegErrors.h"
#include "platform/PlatformError.h"
#include "table/CharacterTable.h"

#include <QImageReader>
#include <QString>

#include <cstdint>

namespace {

// The text after the last "." of the file's own name, "" when it has none.
std::string LastExtension(const std::string& name)
{
    // The folders are cut off first, so a dot in a folder name is not taken for the start of an
    // extension.
    const std::string file = ExtractFileName(name);
    const auto dot = file.rfind('.');
    return dot == std::string::npos ? std::string() : file.substr(dot + 1);
}

QImage ReadIcon(const std::string& path)
{
    ReadHead(path);  // "ファイル %s は開けません" before anything else
    QImageReader reader(QString::fromStdString(path), "ico");
    const QSize size = reader.size();
    // An invalid size means the reader could not tell it beforehand; the check after decoding then
    // decides.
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
    // Declared to return a QImage, though it always throws, so that "return fail()" fits every
    // branch.
    const auto fail = []() -> QImage { throw EPlatformError(kInvalidMetafileMessage); };
    std::int64_t width = 0;
    std::int64_t height = 0;
    if (head.length >= 88 && U32(head, 0) == 1 && U32(head, 40) == 0x464D4520) {
        const auto left = static_cast<std::int32_t>(U32(head, 24));
        const auto top = static_cast<std::int32_t>(U32(head, 28));
        const auto right = static_cast<std::int32_t>(U32(head, 32));
        const auto bottom = static_cast<std::int32_t>(U32(head, 36));
        // 2540 units of 0.01 mm make an inch: a frame 21000 units wide gives 21000 * 96 / 2540 =
        // 793 pixels, the fraction dropped. Widening to 64 bits before subtracting keeps extreme
        // 32-bit edges from overflowing.
        width = (static_cast<std::int64_t>(right) - left) * 96 / 2540;
        height = (static_cast<std::int64_t>(bottom) - top) * 96 / 2540;
    } else if (head.length >= 22 && U32(head, 0) == 0x9AC6CDD7) {
        std::uint32_t checksum = 0;
        // The XOR of the ten 16-bit words in bytes 0 to 19 must equal the word at byte 20.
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
        // A box 2880 units wide at 1440 units per inch gives 2880 * 96 / 1440 = 192 pixels. The
        // divisor was checked for zero above.
        width = (static_cast<std::int64_t>(right) - left) * 96 / unitsPerInch;
        height = (static_cast<std::int64_t>(bottom) - top) * 96 / unitsPerInch;
    } else {
        return fail();
    }
    // This must stay ahead of the casts to int and the allocation below, which rely on a size
    // within the limit.
    if (!WithinPixelLimit(width, height)) {
        return fail();
    }
    // One bit per pixel keeps even the largest accepted area small.
    QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_Mono);
    if (image.isNull()) {
        return fail();
    }
    // Index 0 is white, so filling with 0 paints the whole area white; a new QImage holds
    // undefined pixels until it is filled.
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    image.fill(0);
    return image;
}

QImage ReadJpeg(const std::string& path)
{
    QImage image = DecodeJpegFile(path);
    // An empty result is reported with the decoder's "too big" code; errors thrown by the decoder
    // itself pass through unchanged.
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
        throw EPlatformError(JpegErrorMessage(JpegTooBigCode()));
    }
    return image;
}

}  // namespace

bool TakesJpegDecoder(const std::string& fileName)
{
    // The string is used as given, without cutting off folders, so a dot in a folder name would
    // count as the first one.
    const std::string afterFirstDot = AsciiLower(SplitAtFirst(fileName, ".", '+'));
    return afterFirstDot == "jpg" || afterFirstDot == "jpeg";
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
    // Reached only when the first-dot rule has failed: "a.jpg" has already returned, while
    // "a.b.jpg" leaves "b.jpg" after its first dot and ends here.
    if (kind == "jpg" || kind == "jpeg") {
        return PictureReader::ShownJpeg;
    }
    if (kind == "ico") {
        return PictureReader::Icon;
    }
    if (kind == "emf" || kind == "wmf") {
        return PictureReader::Metafile;
    }
    return PictureReader::Unknown;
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
        return SourcePicture(BitmapFile(path).ReadImage(), PictureKind::Bitmap);
    case PictureReader::ShownJpeg:
        return SourcePicture(ReadJpeg(path), PictureKind::Jpeg);
    case PictureReader::Icon:
        return SourcePicture(ReadIcon(path), PictureKind::Icon);
    case PictureReader::Metafile:
        return SourcePicture(ReadMetafile(path), PictureKind::Metafile);
    case PictureReader::Unknown:
        break;
    }
    // The message shows the extension in its original letter case, since lower-casing is done only
    // for the comparison in ReaderFor.
    throw EPlatformError(FormatMessage(kUnknownExtensionMessage, LastExtension(ruleName)));
}
