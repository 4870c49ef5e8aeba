/*
 * Holds a loaded picture and gives the conversion its colours and mean tones. The constructor
 * brings a bitmap's pixels to one of four formats, while other kinds keep their image as given.
 * Pixel relies on that when it reads scan lines directly, and RegionTone averages PixelTone over
 * what Pixel returns. Both go through RequireBitmap first, so an icon, a metafile or an empty
 * picture raises an error.
 */
#include "picture/SourcePicture.h"

#include "picture/Tone.h"
#include "platform/PlatformError.h"

#include <utility>

namespace {

// QRgb is 0xAARRGGBB; the platform's colour is 0x00BBGGRR.
std::int32_t FromQRgb(QRgb rgb)
{
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(qBlue(rgb)) << 16) |
                                     (static_cast<std::uint32_t>(qGreen(rgb)) << 8) |
                                     static_cast<std::uint32_t>(qRed(rgb)));
}

// The formats the conversion reads directly; everything else is converted once on loading.
QImage CompactBitmap(QImage image)
{
    switch (image.format()) {
    case QImage::Format_RGB888:
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
        return image;
    case QImage::Format_Indexed8: {
        // Indices past the palette read as black, so every byte of the pixel data has a colour.
        QList<QRgb> palette = image.colorTable();
        if (palette.size() < 256) {
            palette.resize(256, qRgb(0, 0, 0));
            image.setColorTable(palette);
        }
        return image;
    }
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        // The second pass takes the Indexed8 case, which fills the short mono palette up to 256
        // entries.
        return CompactBitmap(image.convertToFormat(QImage::Format_Indexed8));
    default:
        // Alpha is not part of the colour the platform reads back; keep the colour bytes.
        return image.hasAlphaChannel() ? image.convertToFormat(QImage::Format_ARGB32)
                                       : image.convertToFormat(QImage::Format_RGB32);
    }
}

}  // namespace

SourcePicture::SourcePicture(QImage image, PictureKind kind)
    : m_image(kind == PictureKind::Bitmap ? CompactBitmap(std::move(image)) : std::move(image)), m_kind(kind)
{
}

void SourcePicture::RequireBitmap() const
{
    if (!IsBitmap()) {
        throw EPlatformError(kNotBitmapMessage);
    }
}

std::int32_t SourcePicture::Pixel(int x, int y) const
{
    RequireBitmap();
    if (x < 0 || y < 0 || x >= m_image.width() || y >= m_image.height()) {
        return -1;
    }
    const uchar* line = m_image.constScanLine(y);
    switch (m_image.format()) {
    case QImage::Format_RGB888: {
        const uchar* p = line + 3 * static_cast<qsizetype>(x);
        // Bytes 10, 20, 30 (hex) in memory are red, green, blue and give 0x00302010.
        return static_cast<std::int32_t>((std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0]);
    }
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
        return FromQRgb(reinterpret_cast<const QRgb*>(line)[x]);
    case QImage::Format_Indexed8:
        return FromQRgb(m_image.color(line[x]));
    default:
        return FromQRgb(m_image.pixel(x, y));
    }
}

void SourcePicture::Release()
{
    // m_kind stays, but a null image makes IsBitmap false, so a later Pixel raises instead of
    // answering -1.
    m_image = QImage();
}

int RegionTone(const SourcePicture& picture, int xFirst, int xLast, int yFirst, int yLast)
{
    picture.RequireBitmap();
    // 64 bits, because 2^28 pixels of tone 255 sum to about 6.8e10, past the 32-bit range.
    long long sum = 0;
    long long count = 0;
    for (int x = xFirst; x <= xLast; ++x) {
        for (int y = yFirst; y <= yLast; ++y) {
            sum += PixelTone(picture.Pixel(x, y));
            ++count;
        }
    }
    // A reversed range (xLast < xFirst or yLast < yFirst) visits no pixel and raises here.
    if (count == 0) {
        throw EPlatformError(PlatformMessages::kDivisionByZero);
    }
    return static_cast<int>(sum / count);
}
