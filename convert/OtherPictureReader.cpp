#include "convert/OtherPictureReader.h"

#include "convert/SourcePicture.h"
#include "platform/Files.h"
#include "platform/PlatformError.h"

#include <QFile>
#include <QImageReader>

#include <array>
#include <cstdio>
#include <mutex>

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

QImage ReadOtherPicture(const std::string& path)
{
    // The same refusals as every picture: a missing file, a folder, a pipe or a device. The
    // file is opened by its name's bytes and handed to Qt open, since a name that is not
    // UTF-8 ("caf\xe9.png") would not survive the way through a QString.
    std::FILE* stream = OpenOrdinaryFile(path);

    // The readers' own limit (256 MiB of decoded pixels) would refuse pictures below the
    // program's limit, which is checked from the header below instead.
    static std::once_flag limitLifted;
    std::call_once(limitLifted, []() { QImageReader::setAllocationLimit(0); });

    QFile file;
    if (!file.open(stream, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        std::fclose(stream);
        throw EPlatformError(PlatformMessages::CannotOpen(path));
    }
    QImageReader reader(&file);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    if (!size.isValid() || size.width() <= 0 || size.height() <= 0 ||
        static_cast<std::int64_t>(size.width()) * size.height() > SourcePicture::kMaxPixels) {
        throw EPlatformError(kInvalidPictureMessage);
    }
    QImage image = reader.read();
    if (image.isNull() || image.size() != size) {
        throw EPlatformError(kInvalidPictureMessage);
    }
    if (!image.hasAlphaChannel()) {
        return image.convertToFormat(QImage::Format_RGB888);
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
    return composed;
}
