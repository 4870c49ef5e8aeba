/*
 * Opens and starts a picture source, settles the block size from its dimensions, then leaves
 * reading and converting the rows to the tone-row loop.
 */
#include "convert/PictureFileConversion.h"

#include "convert/ToneRowLoop.h"
#include "picture/PictureSource.h"

int ConvertPictureFile(const std::string& path, const std::string& ruleName, const CharacterTable& table,
                       RandomGenerator& random, const LineSink& appendLine, const ConversionOptions& options,
                       const GridSink& onGrid)
{
    const std::unique_ptr<PictureSource> source = OpenPictureSource(path, ruleName, options.autoOrient);
    source->Start();
    const int width = source->Width();
    const int height = source->Height();
    const int used = options.sizing.Resolve(width, height);
    if (onGrid && used > 0) {
        const Grid grid = GridOf(width, height, used);
        onGrid(grid.columns, grid.rows, width, height);
    }
    // No lines come out here, yet the source is still finished, so an error Finish raises replaces
    // the normal return.
    if (used <= 0) {
        source->Finish();
        return used;
    }
    // The loop finishes the source itself.
    ConvertToneRows(*source, used, table, random, appendLine, options);
    return used;
}
