/*
 * Feeds a picture's tone rows, band by band, to a ToneRowConverter. The converter fixes how many
 * columns are read and can stop the loop early through WantsRows. One band buffer serves the whole
 * picture on the single-threaded path, while a grid taller than one band may go to
 * ConvertToneRowsOverlapped instead.
 */
#include "convert/ToneRowLoop.h"

#include "convert/BlockRange.h"
#include "convert/OverlappedRows.h"
#include "picture/AlignedBuffer.h"
#include "platform/Processors.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

void ConvertToneRows(PictureSource& source, int blockSize, const CharacterTable& table, RandomGenerator& random,
                     const LineSink& appendLine, const ConversionOptions& options)
{
    ToneRowConverter converter(source.Width(), source.Height(), blockSize, table, random, appendLine, options.fine,
                               options.invertTones, options.contrast);
    const int columns = converter.UsedWidth();
    // The rows the grid covers; those below it are not looked at.
    const int gridRows = GridOf(source.Width(), source.Height(), blockSize).rows * blockSize;
    const int threads = options.threads != 0 ? options.threads : UsableProcessors() >= 2 ? 2 : 1;
    // A picture of one band or none gains nothing from a second thread.
    if (threads >= 2 && columns > 0 && gridRows > kToneBandRows) {
        ConvertToneRowsOverlapped(source, converter, gridRows);
        return;
    }
    AlignedBuffer<std::uint8_t> band(static_cast<std::size_t>(columns) * kToneBandRows);
    int y = 0;
    while (converter.WantsRows() && y < gridRows) {
        // A read may give fewer rows than asked, so y advances by the rows given; 0 ends the loop.
        // The min keeps the last band inside the grid.
        const int given = source.ReadToneRows(columns, std::min(kToneBandRows, gridRows - y), band.data());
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
