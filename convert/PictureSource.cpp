#include "convert/PictureSource.h"

#include "convert/BitmapFile.h"
#include "convert/FastTone.h"
#include "convert/JpegDecoder.h"
#include "convert/SourceImageLoader.h"
#include "convert/ToneRows.h"
#include "platform/PlatformError.h"

#include <algorithm>
#include <cstddef>
#include <exception>
#include <utility>
#include <vector>

namespace {

// Rows handed over in one band: enough to keep the per-band work small against the rows'
// own, few enough that a band of the widest picture stays in the processor's caches.
constexpr int kBandRows = 16;

// A file that takes the JPEG decoder, decoded a band at a time through one band of RGB rows.
// Its rows below the grid are decoded too, by Finish: a damaged end of the file must still
// be found.
class JpegSource : public PictureSource {
public:
    explicit JpegSource(std::string path) : m_path(std::move(path)) {}

    void Start() override
    {
        m_reader = std::make_unique<JpegReader>(m_path);
        m_width = m_reader->Width();
        m_height = m_reader->Height();
        m_stride = static_cast<std::ptrdiff_t>(m_width) * 3;
    }

    int ReadToneRows(int columns, int maxRows, std::uint8_t* tones) override
    {
        const int rows = std::min(maxRows, kBandRows);
        m_band.resize(static_cast<std::size_t>(m_stride) * static_cast<std::size_t>(rows));
        const int given = m_reader->ReadRows(m_band.data(), m_stride, rows);
        for (int r = 0; r < given; ++r) {
            RgbRowTones(m_band.data() + r * m_stride, columns, tones + static_cast<std::ptrdiff_t>(r) * columns);
        }
        return given;
    }

    void Finish() override
    {
        m_band.resize(static_cast<std::size_t>(m_stride) * kBandRows);
        while (m_reader->ReadRows(m_band.data(), m_stride, kBandRows) > 0) {
        }
    }

private:
    std::string m_path;
    std::unique_ptr<JpegReader> m_reader;
    std::ptrdiff_t m_stride = 0;
    std::vector<std::uint8_t> m_band;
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
        const auto rowBytes = static_cast<std::size_t>(columns) * static_cast<std::size_t>(m_layout.bytesPerPixel);
        m_row.resize(rowBytes);
        if (m_error) {
            std::rethrow_exception(std::exchange(m_error, nullptr));
        }
        int given = 0;
        for (; given < maxRows && m_nextRow < m_height; ++given, ++m_nextRow) {
            const int fileRow = m_layout.topDown ? m_nextRow : m_height - 1 - m_nextRow;
            try {
                m_file->ReadAt(m_layout.dataStart + static_cast<std::uint64_t>(fileRow) * m_layout.rowBytes,
                               m_row.data(), rowBytes);
            } catch (const EPlatformError&) {
                // The rows before this one are handed over first, as row-by-row reading would.
                if (given == 0) {
                    throw;
                }
                m_error = std::current_exception();
                break;
            }
            std::uint8_t* out = tones + static_cast<std::ptrdiff_t>(given) * columns;
            if (m_layout.bytesPerPixel == 3) {
                BgrRowTones(m_row.data(), columns, out);
            } else {
                BgraRowTones(m_row.data(), columns, out);
            }
        }
        return given;
    }

private:
    std::unique_ptr<BitmapFile> m_file;
    PlainBitmapLayout m_layout;
    std::vector<std::uint8_t> m_row;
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
    LoadedFileSource(std::string path, std::string ruleName) : m_path(std::move(path)), m_ruleName(std::move(ruleName))
    {
    }

    void Start() override { ChooseLoaded(LoadSourceImage(m_path, m_ruleName)); }

private:
    std::string m_path;
    std::string m_ruleName;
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

std::unique_ptr<PictureSource> OpenPictureSource(const std::string& path, const std::string& ruleName)
{
    switch (ReaderFor(ruleName)) {
    case PictureReader::JpegDecoder:
        return std::make_unique<JpegSource>(path);
    case PictureReader::Bitmap:
        return std::make_unique<BitmapSource>(path);
    default:
        return std::make_unique<LoadedFileSource>(path, ruleName);
    }
}

void ConvertToneRows(PictureSource& source, int blockSize, const CharacterTable& table, RandomGenerator& random,
                     const LineSink& appendLine, const FinePicker* fine)
{
    ToneRowConverter converter(source.Width(), source.Height(), blockSize, table, random, appendLine, fine);
    const int columns = converter.UsedWidth();
    // The rows the grid covers; those below it are not looked at.
    const int gridRows = (source.Height() / blockSize) * blockSize;
    std::vector<std::uint8_t> band(static_cast<std::size_t>(columns) * kBandRows);
    int y = 0;
    while (converter.WantsRows() && y < gridRows) {
        const int given = source.ReadToneRows(columns, std::min(kBandRows, gridRows - y), band.data());
        if (given == 0) {
            break;
        }
        for (int r = 0; r < given; ++r) {
            converter.AddRow(band.data() + static_cast<std::ptrdiff_t>(r) * columns);
        }
        y += given;
    }
    source.Finish();
    converter.Finish();
}
