#include "convert/PictureFileConversion.h"

#include "convert/BlockRange.h"
#include "convert/PictureSource.h"

int ConvertPictureFile(const std::string& path, const std::string& ruleName, std::optional<int> blockSize,
                       const CharacterTable& table, RandomGenerator& random, const LineSink& appendLine,
                       const GridSink& onGrid, const FinePicker* fine, int threads, bool autoOrient,
                       bool invertTones)
{
    const std::unique_ptr<PictureSource> source = OpenPictureSource(path, ruleName, autoOrient);
    source->Start();
    const int width = source->Width();
    const int height = source->Height();
    const int used = blockSize ? *blockSize
                               : InitialBlockSize(ComputeBlockRange(width, height, kAutoUpperDivisor, kAutoLowerDivisor));
    if (onGrid && used > 0) {
        onGrid(width / used, height / used);
    }
    if (used <= 0) {
        source->Finish();
        return used;
    }
    ConvertToneRows(*source, used, table, random, appendLine, fine, threads, invertTones);
    return used;
}
