// The conversion of a decoded picture with a loaded table: the picture's size, pixel format
// and pixels, the block size and the table's rows all come from the input. The art has one
// line per grid row of exactly 2 x columns bytes, and the fast modes give the characters
// that the block-by-block rule (PixelTone, BlockChar, PickChar) gives, draw for draw.

#include "convert/Conversion.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzTargets.h"
#include "picture/Tone.h"
#include "platform/PlatformError.h"

#include <QImage>

#include <string>

namespace {

const QImage::Format kFormats[] = {QImage::Format_RGB888, QImage::Format_RGB32, QImage::Format_Indexed8,
                                   QImage::Format_Mono};

QImage PictureFrom(FuzzInput& input)
{
    const QImage::Format format = kFormats[input.Byte() % 4];
    const int width = input.IntIn(1, 40);
    const int height = input.IntIn(1, 40);
    QImage image(width, height, format);
    if (format == QImage::Format_Indexed8 || format == QImage::Format_Mono) {
        // A palette may be shorter than the indices the pixels hold, as in a bitmap whose
        // header gives fewer colours than its bits can name.
        const int entries = format == QImage::Format_Mono ? 2 : 1 + input.Byte();
        QList<QRgb> colours;
        for (int k = 0; k < entries; ++k) {
            colours.push_back(qRgb(input.Byte(), input.Byte(), input.Byte()));
        }
        image.setColorTable(colours);
    }
    for (int y = 0; y < height; ++y) {
        uchar* row = image.scanLine(y);
        for (qsizetype k = 0; k < image.bytesPerLine(); ++k) {
            row[k] = input.Byte();
        }
    }
    return image;
}

// Rows 0..maxRow, each cell 0 to 3 double-byte characters (never a line end) or, rarely, a
// single byte; a row may be left empty, and so may the whole table.
CharacterTable TableFrom(FuzzInput& input, int maxRow)
{
    CharacterTable table;
    table.MaxRow = maxRow;
    for (int r = 0; r <= maxRow; ++r) {
        for (int d = 0; d < kDirectionClasses; ++d) {
            const int count = input.Byte() % 5;
            std::string cell;
            for (int k = 0; k < (count == 4 ? 0 : count); ++k) {
                cell += static_cast<char>(0x88 + input.Byte() % 8);
                cell += static_cast<char>(0x9f + input.Byte() % 64);
            }
            table.KanjiTable[static_cast<size_t>(r)][static_cast<size_t>(d)] = cell;
        }
    }
    return table;
}

bool HasSingleByteCell(const CharacterTable& table)
{
    for (const auto& row : table.KanjiTable) {
        for (const auto& cell : row) {
            if (cell.size() % 2 != 0) {
                return true;
            }
        }
    }
    return false;
}

// The art written out one pixel or one block at a time from the rules.
Document Reference(const SourcePicture& picture, int n, const CharacterTable& table, RandomGenerator& random)
{
    Document document;
    for (int r = 0; r < picture.Height() / n; ++r) {
        std::string line;
        for (int c = 0; c < picture.Width() / n; ++c) {
            if (n == 1) {
                line += PickChar(table, ToneRow(PixelTone(picture.Pixel(c, r)), table.MaxRow), 0, random);
            } else {
                line += BlockChar(picture, c * n, r * n, n, table, random);
            }
        }
        document.Append(line);
    }
    return document;
}

std::string MessageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const EPlatformError& error) {
        return error.what();
    }
    return {};
}

}  // namespace

void FuzzConversion(const std::uint8_t* data, std::size_t size)
{
    FuzzInput input(data, size);
    const int blockSize = input.IntIn(-1, 45);
    const int maxRow = input.IntIn(-1, 100);
    const std::uint64_t seed = input.Word();
    const CharacterTable table = TableFrom(input, maxRow);
    const SourcePicture picture(PictureFrom(input), PictureKind::Bitmap);

    Document art;
    RandomGenerator random;
    random.Seed(seed);
    const std::string message = MessageOf([&] { ConvertPicture(picture, blockSize, table, random, art); });
    const int columns = blockSize > 0 ? picture.Width() / blockSize : 0;
    const int rows = blockSize > 0 ? picture.Height() / blockSize : 0;
    if (!message.empty()) {
        const bool classifierDivides = maxRow == 0 && blockSize >= 2 && columns > 0 && rows > 0;
        FuzzCheck(message == kEmptyTableMessage || (classifierDivides && message == PlatformMessages::kFloatDivisionByZero),
                  "unexpected message: " + message);
        return;
    }
    FuzzCheck(art.LineCount() == rows, "the art has another number of lines than grid rows");
    if (!HasSingleByteCell(table)) {
        for (int i = 0; i < rows; ++i) {
            FuzzCheck(art.LineLength(i) == static_cast<std::size_t>(2 * columns), "a line is not 2 x columns bytes");
        }
    }
    if (blockSize >= 1 && rows > 0) {
        RandomGenerator again;
        again.Seed(seed);
        FuzzCheck(Reference(picture, blockSize, table, again) == art, "the conversion differs from the rule, block by block");
    }
}

TESSARUNE_FUZZ_ENTRY(FuzzConversion)
