#include "picture/OtherPictureReader.h"

#include "picture/JpegDecoder.h"
#include "picture/PixelLimit.h"
#include "picture/TiffSamples.h"
#include "platform/Files.h"
#include "platform/PlatformError.h"

#include <QFile>
#include <QImageReader>

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// A picture file opened by its name's bytes and handed to Qt, which reads it but does not
// close it: the closing stays with the code that opened it, so every open and close of the
// descriptor is the program's own.
using ClosedFile = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// An EXIF orientation (1 to 8) from the transformation Qt's reader gives for a file's
// orientation tag.
int OrientationOf(QImageIOHandler::Transformations transformation)
{
    switch (static_cast<int>(transformation)) {
    case QImageIOHandler::TransformationMirror: return 2;
    case QImageIOHandler::TransformationRotate180: return 3;
    case QImageIOHandler::TransformationFlip: return 4;
    case QImageIOHandler::TransformationMirrorAndRotate90: return 5;
    case QImageIOHandler::TransformationRotate90: return 6;
    case QImageIOHandler::TransformationFlipAndRotate90: return 7;
    case QImageIOHandler::TransformationRotate270: return 8;
    default: return 1;
    }
}

std::uint32_t Le32(const unsigned char* at)
{
    return static_cast<std::uint32_t>(at[0]) | (static_cast<std::uint32_t>(at[1]) << 8) |
           (static_cast<std::uint32_t>(at[2]) << 16) | (static_cast<std::uint32_t>(at[3]) << 24);
}

// The orientation in a WebP file's "EXIF" chunk (Qt's WebP reader reads none), 1 when it has
// none. The chunk holds the TIFF structure of EXIF, with or without the "Exif" 0 0 that a
// JPEG's segment starts with.
int WebpOrientation(const std::string& path)
{
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) {
        return 1;
    }
    unsigned char riff[12];
    if (std::fread(riff, 1, sizeof riff, file.get()) != sizeof riff || std::memcmp(riff, "RIFF", 4) != 0 ||
        std::memcmp(riff + 8, "WEBP", 4) != 0) {
        return 1;
    }
    // EXIF data is small (a JPEG's segment holds at most 64 KiB); a larger chunk is no orientation.
    constexpr std::uint32_t kLargestExif = 1 << 20;
    unsigned char chunk[8];
    while (std::fread(chunk, 1, sizeof chunk, file.get()) == sizeof chunk) {
        const std::uint32_t size = Le32(chunk + 4);
        if (std::memcmp(chunk, "EXIF", 4) == 0) {
            if (size > kLargestExif) {
                return 1;
            }
            std::vector<std::uint8_t> data = {'E', 'x', 'i', 'f', 0, 0};
            data.resize(6 + size);
            if (std::fread(data.data() + 6, 1, size, file.get()) != size) {
                return 1;
            }
            const bool prefixed = size >= 6 && std::memcmp(data.data() + 6, "Exif\0\0", 6) == 0;
            return prefixed ? ExifOrientation(data.data() + 6, size) : ExifOrientation(data.data(), data.size());
        }
        // Chunks are padded to an even length.
        if (std::fseek(file.get(), static_cast<long>(size) + (size & 1), SEEK_CUR) != 0) {
            return 1;
        }
    }
    return 1;
}

int Orientation(QImageReader& reader, const std::string& path)
{
    const QByteArray format = reader.format();
    if (format == "tiff" || format == "tif") {
        return OrientationOf(reader.transformation());
    }
    if (format == "webp") {
        return WebpOrientation(path);
    }
    return 1;
}

}  // namespace

bool IsOtherPictureExtension(const std::string& lowerExtension)
{
    static const std::array<const char*, 9> kExtensions = {"png", "gif", "webp", "tif", "tiff",
                                                           "pbm", "pgm", "ppm", "pnm"};
    for (const char* extension : kExtensions) {
        if (lowerExtension == extension) {
            return true;
        }
    }
    return false;
}

QImage ReadOtherPicture(const std::string& path, bool autoOrient)
{
    // The same refusals as every picture: a missing file, a folder, a pipe or a device. The
    // file is opened by its name's bytes and handed to Qt open, since a name that is not
    // UTF-8 ("caf\xe9.png") would not survive the way through a QString.
    // The file is closed here, after Qt is done with it, by the code that opened it.
    const ClosedFile stream(OpenOrdinaryFile(path), std::fclose);

    // The readers' allocation limit follows the program's pixel limit, which is checked
    // from the header below as well.
    PrepareImageReaders();

    QFile file;
    if (!file.open(stream.get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
        throw EPlatformError(PlatformMessages::CannotOpen(path));
    }
    QImageReader reader(&file);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    if (size.isValid()) {
        RefuseOverPixelLimit(size.width(), size.height());
    }
    // A picture the readers cannot read is damaged, unless it is of a kind they do not read.
    const auto refuse = [&stream]() {
        const std::string kind = UnreadableTiffSampleKind(stream.get());
        throw EPlatformError(kind.empty() ? std::string(kInvalidPictureMessage)
                                          : FormatMessage(kUnreadableTiffMessage, kind));
    };
    if (!size.isValid() || size.width() <= 0 || size.height() <= 0) {
        refuse();
    }
    const int orientation = autoOrient ? Orientation(reader, path) : 1;
    QImage image = reader.read();
    if (image.isNull() || image.size() != size) {
        refuse();
    }
    if (!image.hasAlphaChannel()) {
        return OrientedImage(image.convertToFormat(QImage::Format_RGB888), orientation);
    }
    image = image.convertToFormat(QImage::Format_ARGB32);
    QImage composed(image.size(), QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        std::uint8_t* out = composed.scanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            const int a = qAlpha(in[x]);
            for (const int c : {qRed(in[x]), qGreen(in[x]), qBlue(in[x])}) {
                *out++ = static_cast<std::uint8_t>((c * a + 255 * (255 - a) + 127) / 255);
            }
        }
    }
    return OrientedImage(composed, orientation);
}

int OtherPictureOrientation(const std::string& path)
{
    // Opened by the name's bytes, as the picture itself is.
    const ClosedFile stream(OpenOrdinaryFile(path), std::fclose);
    QFile file;
    if (!file.open(stream.get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
        throw EPlatformError(PlatformMessages::CannotOpen(path));
    }
    QImageReader reader(&file);
    reader.setDecideFormatFromContent(true);
    return Orientation(reader, path);
}
