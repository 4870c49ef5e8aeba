#pragma once

#include <QImage>

#include <cstdint>

// What kind of picture the loader made of a file. Only a bitmap has pixels the conversion
// may read; the other kinds are shown in the picture view and nothing more.
enum class PictureKind {
    Bitmap,    // a ".bmp" file, or a JPEG decoded into a bitmap
    Jpeg,      // a JPEG picture kept as such: shown, not convertible (the loader now decodes
               // every name whose last extension is jpg or jpeg into a bitmap)
    Icon,      // ".ico"
    Metafile,  // ".emf", ".wmf"
};

// The picture shown in the picture view and read by the conversion.
//
// A bitmap's pixels are held in the most compact form its source allows: 3 bytes per pixel
// for a decoded JPEG, the palette indices for a palette bitmap, 4 bytes per pixel for other
// bitmaps. The displayed QImage shares that memory, so showing the picture costs no copy.
class SourcePicture {
public:
    // The largest picture the loader accepts: 2^28 pixels (a 16384 x 16384 square), so that
    // the art of block size 1 still fits a document. Checked before the pixels are allocated.
    static constexpr std::int64_t kMaxPixels = std::int64_t{1} << 28;

    SourcePicture() = default;
    SourcePicture(QImage image, PictureKind kind);

    int Width() const { return m_image.width(); }
    int Height() const { return m_image.height(); }
    PictureKind Kind() const { return m_kind; }
    bool IsBitmap() const { return m_kind == PictureKind::Bitmap && !m_image.isNull(); }

    // The picture for the view. A metafile has no drawing of its own here and shows as a
    // white area of its size.
    const QImage& Image() const { return m_image; }

    // The colour of pixel (x, y) as 0x00BBGGRR: red in the lowest byte. A picture that is not
    // a bitmap raises "ビットマップを持っている時のみイメージの変更が可能です". A pixel outside
    // the picture reads as -1, as the platform's pixel read answers there.
    std::int32_t Pixel(int x, int y) const;

    // Raises the not-a-bitmap message unless the pixels can be read.
    void RequireBitmap() const;

    // Frees the pixels; the picture becomes empty.
    void Release();

private:
    QImage m_image;
    PictureKind m_kind = PictureKind::Bitmap;
};

inline constexpr const char* kNotBitmapMessage = "ビットマップを持っている時のみイメージの変更が可能です";

// The mean tone of the rectangle xFirst..xLast x yFirst..yLast (all inclusive) of the
// picture: the sum of the pixels' PixelTone div their count (truncated). The rectangle is at
// least one pixel and lies inside the picture. Raises the not-a-bitmap message.
int RegionTone(const SourcePicture& picture, int xFirst, int xLast, int yFirst, int yLast);
