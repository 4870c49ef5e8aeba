#include "convert/Conversion.h"

#include "convert/FastTone.h"
#include "convert/ToneRows.h"
#include "convert/Tone.h"

#include <QImage>

#include <array>
#include <cstdint>
#include <vector>

namespace {

// Tones of the first `count` pixels of row y, one byte each, with PixelTone's values.
class ToneRowReader {
public:
    explicit ToneRowReader(const QImage& image) : m_image(image)
    {
        if (image.format() == QImage::Format_Indexed8) {
            for (int i = 0; i < 256; ++i) {
                const QRgb rgb = image.color(i);
                m_paletteTones[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(
                    FastTone::Of(static_cast<unsigned>(qRed(rgb)), static_cast<unsigned>(qGreen(rgb)),
                                  static_cast<unsigned>(qBlue(rgb))));
            }
        }
    }

    void Read(int y, int count, std::uint8_t* tones) const
    {
        const uchar* p = m_image.constScanLine(y);
        switch (m_image.format()) {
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
                const QRgb rgb = m_image.pixel(x, y);
                tones[x] = static_cast<std::uint8_t>(FastTone::Of(static_cast<unsigned>(qRed(rgb)),
                                                                   static_cast<unsigned>(qGreen(rgb)),
                                                                   static_cast<unsigned>(qBlue(rgb))));
            }
            break;
        }
    }

private:
    const QImage& m_image;
    std::array<std::uint8_t, 256> m_paletteTones {};
};

}  // namespace

int ToneRow(int tone, int maxRow)
{
    return maxRow - static_cast<int>(RoundEven(static_cast<long double>(tone * maxRow) / 256.0L));
}

int BlockRow(int toneSum, int maxRow)
{
    return maxRow - static_cast<int>(RoundEven((static_cast<long double>(toneSum * maxRow) / 256.0L) / 4.0L));
}

void ConvertPicture(const SourcePicture& picture, int blockSize, const CharacterTable& table, RandomGenerator& random,
                    const LineSink& appendLine, const FinePicker* fine)
{
    if (blockSize <= 0) {
        return;
    }
    const int columns = picture.Width() / blockSize;
    const int rows = picture.Height() / blockSize;
    if (rows <= 0) {
        return;
    }
    if (columns == 0) {
        // No cell, so no pixel is read: one empty line per grid row.
        for (int r = 0; r < rows; ++r) {
            appendLine(std::string());
        }
        return;
    }
    picture.RequireBitmap();
    ToneRowConverter converter(picture.Width(), picture.Height(), blockSize, table, random, appendLine, fine);
    const ToneRowReader reader(picture.Image());
    std::vector<std::uint8_t> tones(static_cast<std::size_t>(converter.UsedWidth()));
    for (int y = 0; converter.WantsRows(); ++y) {
        reader.Read(y, converter.UsedWidth(), tones.data());
        converter.AddRow(tones.data());
    }
    converter.Finish();
}

void ConvertPicture(const SourcePicture& picture, int blockSize, const CharacterTable& table, RandomGenerator& random,
                    Document& document, const FinePicker* fine)
{
    ConvertPicture(
        picture, blockSize, table, random, [&document](const std::string& line) { document.Append(line); }, fine);
}

void ConvertPixelByPixel(const SourcePicture& picture, const CharacterTable& table, RandomGenerator& random,
                         Document& document, const FinePicker* fine)
{
    ConvertPicture(picture, 1, table, random, document, fine);
}

void ConvertPixelSquares(const SourcePicture& picture, const CharacterTable& table, RandomGenerator& random,
                         Document& document, const FinePicker* fine)
{
    ConvertPicture(picture, 2, table, random, document, fine);
}

void ConvertBlocks(const SourcePicture& picture, int blockSize, const CharacterTable& table, RandomGenerator& random,
                   Document& document, const FinePicker* fine)
{
    if (blockSize >= 2) {
        ConvertPicture(picture, blockSize, table, random, document, fine);
    }
}

std::string BlockChar(const SourcePicture& picture, int x, int y, int n, const CharacterTable& table,
                      RandomGenerator& random)
{
    const int h = n / 2;
    const int tl = RegionTone(picture, x, x + h - 1, y, y + h - 1);
    const int tr = RegionTone(picture, x + h, x + n - 1, y, y + h - 1);
    const int bl = RegionTone(picture, x, x + h - 1, y + h, y + n - 1);
    const int br = RegionTone(picture, x + h, x + n - 1, y + h, y + n - 1);
    const int s = tl + tr + bl + br;
    const int direction = ClassifyDirection(256 - tl, 256 - tr, 256 - bl, 256 - br, 256 - (s / 4), table.MaxRow);
    return PickChar(table, BlockRow(s, table.MaxRow), direction, random);
}
