#include "convert/PictureFileConversion.h"

#include "convert/ToneRowLoop.h"
#include "picture/PictureSource.h"

int ConvertPictureFile(const std::string& path, const std::string& ruleName, BlockSizing sizing,
                       const CharacterTable& table, RandomGenerator& random, const LineSink& appendLine,
                       const GridSink& onGrid, FinePicker* fine, int threads, bool autoOrient,
                       bool invertTones, Contrast contrast)
{
    const std::unique_ptr<PictureSource> source = OpenPictureSource(path, ruleName, autoOrient);
    source->Start();
    const int width = source->Width();
    const int height = source->Height();
    const int used = sizing.Resolve(width, height);
    if (onGrid && used > 0) {
        const Grid grid = GridOf(width, height, used);
        onGrid(grid.columns, grid.rows, width, height);
    }
    if (used <= 0) {
        source->Finish();
        return used;
    }
    ConvertToneRows(*source, used, table, random, appendLine, fine, threads, invertTones, contrast);
    return used;
}
