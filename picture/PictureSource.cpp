#include "picture/PictureSource.h"

#include "picture/AlignedBuffer.h"
#include "picture/BitmapFile.h"
#include "picture/FastTone.h"
#include "picture/JpegDecoder.h"
#include "picture/SourceImageLoader.h"
#include "picture/ToneRows.h"
#include "platform/PlatformError.h"

#include <algorithm>
#include <cstddef>
#include <exception>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

constexpr int kBandRows = kToneBandRows;

// A file that takes the JPEG decoder, decoded a band at a time through one band of RGB rows.
// Its rows below the grid are decoded too, by Finish: a damaged end of the file must still
// be found. `mirror` (EXIF orientation 2) turns each row end for end as it comes.
class JpegSource : public PictureSource {
public:
    JpegSource(std::unique_ptr<JpegReader> reader, bool mirror) : m_reader(std::move(reader)), m_mirror(mirror) {}

    void Start() override
    {
        m_width = m_reader->Width();
        m_height = m_reader->Height();
        m_stride = static_cast<std::ptrdiff_t>(m_width) * 3;
    }

    int ReadToneRows(int columns, int maxRows, std::uint8_t* tones) override
    {
        return TonesThroughBand(m_band, columns, maxRows, tones);
    }

    bool ReadsPixelBands() const override { return true; }

    int ReadPixelRows(int /*columns*/, int maxRows, PixelBand& band) override
    {
        const auto bytes = static_cast<std::size_t>(m_stride) * kBandRows;
        if (band.bytes.size() != bytes) {
            band.bytes.Assign(bytes);
        }
        band.first = band.bytes.data();
        band.stride = m_stride;
        const int given = m_reader->ReadRows(band.bytes.data(), m_stride, std::min(maxRows, kBandRows));
        if (m_mirror) {
            for (int r = 0; r < given; ++r) {
                MirrorRow(band.bytes.data() + r * m_stride);
            }
        }
        return given;
    }

    void PixelRowTones(const PixelBand& band, int row, int columns, std::uint8_t* tones) const override
    {
        RgbRowTones(band.first + row * band.stride, columns, tones);
    }

    void Finish() override
    {
        // The rows below the grid, usually fewer than a block, go through one row.
        AlignedBuffer<std::uint8_t> row(static_cast<std::size_t>(m_stride));
        while (m_reader->ReadRows(row.data(), m_stride, 1) > 0) {
        }
    }

private:
    void MirrorRow(std::uint8_t* row) const
    {
        for (int left = 0, right = m_width - 1; left < right; ++left, --right) {
            std::swap_ranges(row + left * 3, row + left * 3 + 3, row + right * 3);
        }
    }

    std::unique_ptr<JpegReader> m_reader;
    bool m_mirror = false;
    std::ptrdiff_t m_stride = 0;
    PixelBand m_band;  // kBandRows rows of RGB, when read here rather than by a second thread
};

// An uncompressed 24- or 32-bit bitmap, read a band at a time from its one open file in the
// order the conversion wants (top first) and only as far as the grid reaches.
class PlainBitmapSource : public PictureSource {
public:
    PlainBitmapSource(std::unique_ptr<BitmapFile> file, const PlainBitmapLayout& layout)
        : m_file(std::move(file)), m_layout(layout)
    {
    }

    void Start() override
    {
        m_width = m_layout.width;
        m_height = m_layout.height;
    }

    int ReadToneRows(int columns, int maxRows, std::uint8_t* tones) override
    {
        return TonesThroughBand(m_band, columns, maxRows, tones);
    }

    bool ReadsPixelBands() const override { return true; }

    int ReadPixelRows(int columns, int maxRows, PixelBand& band) override
    {
        const auto rowBytes = static_cast<std::size_t>(columns) * static_cast<std::size_t>(m_layout.bytesPerPixel);
        if (m_error) {
            std::rethrow_exception(std::exchange(m_error, nullptr));
        }
        const int count = std::min({maxRows, kBandRows, m_height - m_nextRow});
        if (count <= 0) {
            return 0;
        }
        const auto stride = static_cast<std::size_t>(m_layout.rowBytes);
        if (band.bytes.size() != stride * kBandRows) {
            band.bytes.Assign(stride * kBandRows);
        }
        // The band's rows lie next to each other in the file, so they are read with one read,
        // from the lowest file row up; only the last of them may lack its padding.
        const int firstFileRow = m_layout.topDown ? m_nextRow : m_height - m_nextRow - count;
        try {
            m_file->ReadAt(m_layout.dataStart + static_cast<std::uint64_t>(firstFileRow) * m_layout.rowBytes,
                           band.bytes.data(), stride * static_cast<std::size_t>(count - 1) + rowBytes);
        } catch (const EPlatformError&) {
            return ReadRowByRow(columns, count, band);
        }
        const auto signedStride = static_cast<std::ptrdiff_t>(stride);
        band.first = m_layout.topDown ? band.bytes.data() : band.bytes.data() + (count - 1) * signedStride;
        band.stride = m_layout.topDown ? signedStride : -signedStride;
        m_nextRow += count;
        return count;
    }

    void PixelRowTones(const PixelBand& band, int row, int columns, std::uint8_t* tones) const override
    {
        const std::uint8_t* pixels = band.first + row * band.stride;
        if (m_layout.bytesPerPixel == 3) {
            BgrRowTones(pixels, columns, tones);
        } else {
            BgraRowTones(pixels, columns, tones);
        }
    }

private:
    // A band whose read failed (the file shrank since it was checked): its rows one at a
    // time, top first, so the rows before the first that cannot be read are handed over
    // first; that row's error comes with the next read.
    int ReadRowByRow(int columns, int count, PixelBand& band)
    {
        const auto rowBytes = static_cast<std::size_t>(columns) * static_cast<std::size_t>(m_layout.bytesPerPixel);
        const auto stride = static_cast<std::ptrdiff_t>(m_layout.rowBytes);
        band.first = band.bytes.data();
        band.stride = stride;
        int given = 0;
        for (; given < count; ++given, ++m_nextRow) {
            const int fileRow = m_layout.topDown ? m_nextRow : m_height - 1 - m_nextRow;
            try {
                m_file->ReadAt(m_layout.dataStart + static_cast<std::uint64_t>(fileRow) * m_layout.rowBytes,
                               band.bytes.data() + given * stride, rowBytes);
            } catch (const EPlatformError&) {
                if (given == 0) {
                    throw;
                }
                m_error = std::current_exception();
                break;
            }
        }
        return given;
    }

    std::unique_ptr<BitmapFile> m_file;
    PlainBitmapLayout m_layout;
    PixelBand m_band;  // when read here rather than by a second thread
    int m_nextRow = 0;
    std::exception_ptr m_error;
};

// A source that hands over the rows of the source it chooses when it starts. A picture loaded
// whole is kept here.
class ChoosingSource : public PictureSource {
public:
    int ReadToneRows(int columns, int maxRows, std::uint8_t* tones) override
    {
        return m_chosen->ReadToneRows(columns, maxRows, tones);
    }

    bool ReadsPixelBands() const override { return m_chosen->ReadsPixelBands(); }
    int ReadPixelRows(int columns, int maxRows, PixelBand& band) override
    {
        return m_chosen->ReadPixelRows(columns, maxRows, band);
    }
    void PixelRowTones(const PixelBand& band, int row, int columns, std::uint8_t* tones) const override
    {
        m_chosen->PixelRowTones(band, row, columns, tones);
    }

    void Finish() override { m_chosen->Finish(); }

protected:
    void Choose(std::unique_ptr<PictureSource> chosen)
    {
        m_chosen = std::move(chosen);
        m_chosen->Start();
        m_width = m_chosen->Width();
        m_height = m_chosen->Height();
    }

    void ChooseLoaded(SourcePicture picture)
    {
        m_picture = std::move(picture);
        Choose(std::make_unique<LoadedPictureSource>(m_picture));
    }

private:
    SourcePicture m_picture;
    std::unique_ptr<PictureSource> m_chosen;
};

// Any other file, loaded whole when the source starts.
class LoadedFileSource : public ChoosingSource {
public:
    LoadedFileSource(std::string path, std::string ruleName, bool autoOrient)
        : m_path(std::move(path)), m_ruleName(std::move(ruleName)), m_autoOrient(autoOrient)
    {
    }

    void Start() override { ChooseLoaded(LoadSourceImage(m_path, m_ruleName, m_autoOrient)); }

private:
    std::string m_path;
    std::string m_ruleName;
    bool m_autoOrient;
};

// A JPEG file is opened and checked here, once. Its rows are converted as they are decoded
// when they come in the order they are shown (no orientation, or orientation 2, a mirror);
// an orientation that turns or flips the picture needs its last rows first, so such a
// picture is decoded whole and turned before its rows are given.
class JpegFileSource : public ChoosingSource {
public:
    JpegFileSource(std::string path, bool autoOrient) : m_path(std::move(path)), m_autoOrient(autoOrient) {}

    void Start() override
    {
        auto reader = std::make_unique<JpegReader>(m_path);
        const int orientation = m_autoOrient ? reader->Orientation() : 1;
        if (orientation <= 2) {
            Choose(std::make_unique<JpegSource>(std::move(reader), orientation == 2));
        } else {
            ChooseLoaded(SourcePicture(OrientedImage(DecodeJpegImage(*reader), orientation), PictureKind::Bitmap));
        }
    }

private:
    std::string m_path;
    bool m_autoOrient;
};

// A bitmap is opened and checked here, once; the plain ones are read from that open file,
// the others loaded whole.
class BitmapSource : public ChoosingSource {
public:
    explicit BitmapSource(std::string path) : m_path(std::move(path)) {}

    void Start() override
    {
        auto file = std::make_unique<BitmapFile>(m_path);
        PlainBitmapLayout layout;
        if (file->FindPlainLayout(layout)) {
            Choose(std::make_unique<PlainBitmapSource>(std::move(file), layout));
        } else {
            ChooseLoaded(SourcePicture(file->ReadImage(), PictureKind::Bitmap));
        }
    }

private:
    std::string m_path;
};

}  // namespace

int PictureSource::ReadPixelRows(int, int, PixelBand&)
{
    throw std::logic_error("PictureSource::ReadPixelRows on a source that reads no pixel bands");
}

void PictureSource::PixelRowTones(const PixelBand&, int, int, std::uint8_t*) const
{
    throw std::logic_error("PictureSource::PixelRowTones on a source that reads no pixel bands");
}

int PictureSource::TonesThroughBand(PixelBand& band, int columns, int maxRows, std::uint8_t* tones)
{
    const int given = ReadPixelRows(columns, maxRows, band);
    for (int r = 0; r < given; ++r) {
        PixelRowTones(band, r, columns, tones + static_cast<std::ptrdiff_t>(r) * columns);
    }
    return given;
}

void LoadedPictureSource::Start()
{
    m_width = m_picture.Width();
    m_height = m_picture.Height();
    if (m_picture.Image().format() == QImage::Format_Indexed8) {
        const QImage& image = m_picture.Image();
        for (int i = 0; i < 256; ++i) {
            const QRgb rgb = image.color(i);
            m_paletteTones[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(
                FastTone::Of(static_cast<unsigned>(qRed(rgb)), static_cast<unsigned>(qGreen(rgb)),
                              static_cast<unsigned>(qBlue(rgb))));
        }
    }
}

int LoadedPictureSource::ReadToneRows(int columns, int maxRows, std::uint8_t* tones)
{
    if (columns > 0) {
        m_picture.RequireBitmap();
    }
    int given = 0;
    for (; given < maxRows && m_nextRow < m_height; ++given, ++m_nextRow) {
        Read(m_nextRow, columns, tones + static_cast<std::ptrdiff_t>(given) * columns);
    }
    return given;
}

void LoadedPictureSource::Read(int y, int count, std::uint8_t* tones) const
{
    const QImage& image = m_picture.Image();
    const uchar* p = image.constScanLine(y);
    switch (image.format()) {
    case QImage::Format_RGB888:
        RgbRowTones(p, count, tones);
        break;
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
        // Little-endian 0xAARRGGBB: blue, green, red, alpha in memory.
        BgraRowTones(p, count, tones);
        break;
    case QImage::Format_Indexed8:
        for (int x = 0; x < count; ++x) {
            tones[x] = m_paletteTones[p[x]];
        }
        break;
    default:
        for (int x = 0; x < count; ++x) {
            const QRgb rgb = image.pixel(x, y);
            tones[x] = static_cast<std::uint8_t>(FastTone::Of(static_cast<unsigned>(qRed(rgb)),
                                                               static_cast<unsigned>(qGreen(rgb)),
                                                               static_cast<unsigned>(qBlue(rgb))));
        }
        break;
    }
}

std::unique_ptr<PictureSource> OpenPictureSource(const std::string& path, const std::string& ruleName, bool autoOrient)
{
    switch (ChooseReader(path, ruleName)) {
    case PictureReader::JpegDecoder:
        return std::make_unique<JpegFileSource>(path, autoOrient);
    case PictureReader::Bitmap:
        return std::make_unique<BitmapSource>(path);
    default:
        return std::make_unique<LoadedFileSource>(path, ruleName, autoOrient);
    }
}
