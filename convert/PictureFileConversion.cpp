#include "convert/PictureFileConversion.h"

#include "convert/BlockRange.h"
#include "convert/Conversion.h"
#include "convert/JpegDecoder.h"
#include "convert/SourceImageLoader.h"
#include "convert/ToneRows.h"

#include "platform/PlatformError.h"

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

int BlockSizeFor(std::optional<int> blockSize, int width, int height, const GridSink& onGrid)
{
    const int used = blockSize ? *blockSize
                               : InitialBlockSize(ComputeBlockRange(width, height, kAutoUpperDivisor, kAutoLowerDivisor));
    if (onGrid && used > 0) {
        onGrid(width / used, height / used);
    }
    return used;
}

// Decoded rows go through one row buffer into the converter; rows the grid does not cover
// are decoded (a damaged end of the file must still be found) but not looked at.
class ConvertingSink : public JpegRowSink {
public:
    ConvertingSink(std::optional<int> blockSize, const CharacterTable& table, RandomGenerator& random,
                   const LineSink& appendLine, const GridSink& onGrid, const FinePicker* fine)
        : m_requested(blockSize), m_table(table), m_random(random), m_appendLine(appendLine), m_onGrid(onGrid),
          m_fine(fine)
    {
    }

    void Begin(int width, int height) override
    {
        m_blockSize = BlockSizeFor(m_requested, width, height, m_onGrid);
        m_row.resize(static_cast<std::size_t>(width) * 3);
        if (m_blockSize > 0) {
            m_converter = std::make_unique<ToneRowConverter>(width, height, m_blockSize, m_table, m_random, m_appendLine,
                                                             m_fine);
            m_tones.resize(static_cast<std::size_t>(m_converter->UsedWidth()));
        }
    }

    std::uint8_t* RowBuffer(int) override { return m_row.data(); }

    void RowDone(int) override
    {
        if (m_converter && m_converter->WantsRows()) {
            RgbRowTones(m_row.data(), m_converter->UsedWidth(), m_tones.data());
            m_converter->AddRow(m_tones.data());
        }
    }

    int Finish()
    {
        if (m_converter) {
            m_converter->Finish();
        }
        return m_blockSize;
    }

private:
    std::optional<int> m_requested;
    const CharacterTable& m_table;
    RandomGenerator& m_random;
    const LineSink& m_appendLine;
    const GridSink& m_onGrid;
    const FinePicker* m_fine;
    int m_blockSize = 0;
    std::vector<std::uint8_t> m_row;
    std::vector<std::uint8_t> m_tones;
    std::unique_ptr<ToneRowConverter> m_converter;
};

// An uncompressed 24- or 32-bit bitmap, read a row at a time from its file in the order the
// conversion wants (top first) and only as far as the grid reaches.
int ConvertPlainBitmap(const std::string& path, const PlainBitmapLayout& layout, std::optional<int> blockSize,
                       const CharacterTable& table, RandomGenerator& random, const LineSink& appendLine,
                       const GridSink& onGrid, const FinePicker* fine)
{
    const int used = BlockSizeFor(blockSize, layout.width, layout.height, onGrid);
    if (used <= 0) {
        return used;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        throw EPlatformError(PlatformMessages::CannotOpen(path));
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer {fd};
    ToneRowConverter converter(layout.width, layout.height, used, table, random, appendLine, fine);
    const auto rowBytes = static_cast<std::size_t>(converter.UsedWidth()) * static_cast<std::size_t>(layout.bytesPerPixel);
    std::vector<std::uint8_t> row(rowBytes);
    std::vector<std::uint8_t> tones(static_cast<std::size_t>(converter.UsedWidth()));
    for (int y = 0; converter.WantsRows(); ++y) {
        const int fileRow = layout.topDown ? y : layout.height - 1 - y;
        const auto offset = static_cast<off_t>(layout.dataStart + static_cast<std::uint64_t>(fileRow) * layout.rowBytes);
        std::size_t done = 0;
        while (done < rowBytes) {
            const ssize_t n = ::pread(fd, row.data() + done, rowBytes - done, offset + static_cast<off_t>(done));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                throw EPlatformError(kInvalidBitmapMessage);  // the file shrank since it was checked
            }
            done += static_cast<std::size_t>(n);
        }
        if (layout.bytesPerPixel == 3) {
            BgrRowTones(row.data(), converter.UsedWidth(), tones.data());
        } else {
            BgraRowTones(row.data(), converter.UsedWidth(), tones.data());
        }
        converter.AddRow(tones.data());
    }
    converter.Finish();
    return used;
}

}  // namespace

int ConvertPictureFile(const std::string& path, const std::string& ruleName, std::optional<int> blockSize,
                       const CharacterTable& table, RandomGenerator& random, const LineSink& appendLine,
                       const GridSink& onGrid, const FinePicker* fine)
{
    if (TakesJpegDecoder(ruleName)) {
        ConvertingSink sink(blockSize, table, random, appendLine, onGrid, fine);
        DecodeJpegRows(path, sink);
        return sink.Finish();
    }
    PlainBitmapLayout layout;
    if (ReaderFor(ruleName) == PictureReader::Bitmap && FindPlainBitmapLayout(path, layout)) {
        return ConvertPlainBitmap(path, layout, blockSize, table, random, appendLine, onGrid, fine);
    }
    const SourcePicture picture = LoadSourceImage(path, ruleName);
    const int used = BlockSizeFor(blockSize, picture.Width(), picture.Height(), onGrid);
    ConvertPicture(picture, used, table, random, appendLine, fine);
    return used;
}
