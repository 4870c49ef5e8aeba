/*
 * Turns a loaded picture into lines of characters. The mode functions all end in the
 * ConvertPicture that takes a line sink, which settles degenerate grids itself and otherwise
 * starts a row source over the picture and hands it to ConvertToneRows. BlockChar stands apart,
 * working out one cell straight from the pixels.
 */
#include "convert/Conversion.h"

#include "convert/BlockRange.h"
#include "convert/ToneRowLoop.h"
#include "picture/PictureSource.h"
#include "picture/Tone.h"
#include "table/Direction.h"

#include <cstdint>

void ConvertPicture(const SourcePicture& picture, int blockSize, const CharacterTable& table, RandomGenerator& random,
                    const LineSink& appendLine, const ConversionOptions& options)
{
    // Tested before GridOf, because the grid comes from dividing the picture's sides by blockSize.
    if (blockSize <= 0) {
        return;
    }
    const Grid grid = GridOf(picture.Width(), picture.Height(), blockSize);
    if (grid.rows <= 0) {
        return;
    }
    // A picture 3 wide and 8 high with blockSize 4 has 0 columns and 2 rows, so two empty lines go
    // out. Returning before RequireBitmap keeps this case free of its error.
    if (grid.columns == 0) {
        // No cell, so no pixel is read: one empty line per grid row.
        for (int r = 0; r < grid.rows; ++r) {
            appendLine(std::string());
        }
        return;
    }
    picture.RequireBitmap();
    LoadedPictureSource source(picture);
    source.Start();
    ConvertToneRows(source, blockSize, table, random, appendLine, options);
}

void ConvertPicture(const SourcePicture& picture, int blockSize, const CharacterTable& table, RandomGenerator& random,
                    Document& document, const ConversionOptions& options)
{
    ConvertPicture(
        picture, blockSize, table, random, [&document](const std::string& line) { document.Append(line); }, options);
}

void ConvertPixelByPixel(const SourcePicture& picture, const CharacterTable& table, RandomGenerator& random,
                         Document& document, FinePicker* fine, Contrast contrast)
{
    // Options not named here keep their defaults: tones are not inverted and threads stays 0.
    ConvertPicture(picture, 1, table, random, document, {.fine = fine, .contrast = contrast});
}

void ConvertPixelSquares(const SourcePicture& picture, const CharacterTable& table, RandomGenerator& random,
                         Document& document, FinePicker* fine, Contrast contrast)
{
    ConvertPicture(picture, 2, table, random, document, {.fine = fine, .contrast = contrast});
}

void ConvertBlocks(const SourcePicture& picture, int blockSize, const CharacterTable& table, RandomGenerator& random,
                   Document& document, FinePicker* fine, Contrast contrast)
{
    // ConvertPicture accepts 1 as well, so this guard alone keeps single-pixel blocks out.
    if (blockSize >= 2) {
        ConvertPicture(picture, blockSize, table, random, document, {.fine = fine, .contrast = contrast});
    }
}

std::string BlockChar(const SourcePicture& picture, int x, int y, int n, const CharacterTable& table,
                      RandomGenerator& random)
{
    // With n = 5, h is 2: the top-left quadrant is 2 x 2 and the bottom-right 3 x 3, yet each tone
    // weighs the same in s.
    const int h = n / 2;
    const int tl = RegionTone(picture, x, x + h - 1, y, y + h - 1);
    const int tr = RegionTone(picture, x + h, x + n - 1, y, y + h - 1);
    const int bl = RegionTone(picture, x, x + h - 1, y + h, y + n - 1);
    const int br = RegionTone(picture, x + h, x + n - 1, y + h, y + n - 1);
    const int s = tl + tr + bl + br;
    // s / 4 drops the remainder: tones 10, 10, 10 and 13 give s = 43 and overall darkness 246.
    // BlockRow gets s undivided.
    const int direction = ClassifyDirection(256 - tl, 256 - tr, 256 - bl, 256 - br, 256 - (s / 4), table.MaxRow);
    return PickChar(table, BlockRow(s, table.MaxRow), direction, random);
}
