#include "convert/PictureFileConversion.h"

#include "convert/BlockRange.h"
#include "convert/Conversion.h"
#include "convert/JpegDecoder.h"
#include "convert/SourceImageLoader.h"
#include "convert/ToneRows.h"

#include <memory>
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
                   const LineSink& appendLine, const GridSink& onGrid)
        : m_requested(blockSize), m_table(table), m_random(random), m_appendLine(appendLine), m_onGrid(onGrid)
    {
    }

    void Begin(int width, int height) override
    {
        m_blockSize = BlockSizeFor(m_requested, width, height, m_onGrid);
        m_row.resize(static_cast<std::size_t>(width) * 3);
        if (m_blockSize > 0) {
            m_converter = std::make_unique<ToneRowConverter>(width, height, m_blockSize, m_table, m_random, m_appendLine);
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
    int m_blockSize = 0;
    std::vector<std::uint8_t> m_row;
    std::vector<std::uint8_t> m_tones;
    std::unique_ptr<ToneRowConverter> m_converter;
};

}  // namespace

int ConvertPictureFile(const std::string& path, const std::string& ruleName, std::optional<int> blockSize,
                       const CharacterTable& table, RandomGenerator& random, const LineSink& appendLine,
                       const GridSink& onGrid)
{
    if (TakesJpegDecoder(ruleName)) {
        ConvertingSink sink(blockSize, table, random, appendLine, onGrid);
        DecodeJpegRows(path, sink);
        return sink.Finish();
    }
    const SourcePicture picture = LoadSourceImage(path, ruleName);
    const int used = BlockSizeFor(blockSize, picture.Width(), picture.Height(), onGrid);
    ConvertPicture(picture, used, table, random, appendLine);
    return used;
}
