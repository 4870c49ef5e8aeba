// The decoding the conversion cannot go below, as a process of its own to time against
// `tessarune-cli convert` of the same file; and the window's Convert step on a picture
// already shown, decoded again as before or taken as it is.
//
// usage: DecodeBench decode PICTURE   the pixels decoded (JPEG) or read (BMP) a band of 16
//                                     rows at a time into one band, as the conversion reads
//                                     them, and nothing more
//        DecodeBench load PICTURE     the picture decoded whole into memory, as the picture
//                                     view loads it (LoadSourceImage)
//        DecodeBench window SETFILE PICTURE [RUNS]
//                                     wall-clock milliseconds (best of RUNS, default 5) of
//                                     the Convert step at the picture's default block size:
//                                     decoding the file again and converting, against looking
//                                     at the file's stamp and converting the picture shown

#include "convert/BlockRange.h"
#include "convert/Conversion.h"
#include "picture/BitmapFile.h"
#include "picture/FileStamp.h"
#include "picture/JpegDecoder.h"
#include "picture/PictureSource.h"
#include "picture/SourceImageLoader.h"
#include "platform/Document.h"
#include "platform/FileNames.h"
#include "platform/PlatformError.h"
#include "platform/RandomGenerator.h"
#include "table/CharacterTable.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kBandRows = kToneBandRows;

void Decode(const std::string& path)
{
    if (TakesJpegDecoder(ExtractFileName(path))) {
        JpegReader reader(path);
        std::vector<std::uint8_t> band(static_cast<std::size_t>(reader.Width()) * 3 * kBandRows);
        while (reader.ReadRows(band.data(), static_cast<std::ptrdiff_t>(reader.Width()) * 3, kBandRows) > 0) {
        }
        return;
    }
    BitmapFile file(path);
    PlainBitmapLayout layout;
    if (!file.FindPlainLayout(layout)) {
        std::fprintf(stderr, "DecodeBench: %s is not an uncompressed 24- or 32-bit bitmap\n", path.c_str());
        std::exit(1);
    }
    std::vector<std::uint8_t> band(static_cast<std::size_t>(layout.rowBytes) * kBandRows);
    for (int y = 0; y < layout.height; y += kBandRows) {
        const int rows = std::min(kBandRows, layout.height - y);
        const int first = layout.topDown ? y : layout.height - y - rows;
        file.ReadAt(layout.dataStart + static_cast<std::uint64_t>(first) * layout.rowBytes, band.data(),
                    static_cast<std::size_t>(layout.rowBytes) * static_cast<std::size_t>(rows));
    }
}

template <typename F>
double BestMilliseconds(int runs, F&& work)
{
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

void Window(const std::string& setFile, const std::string& path, int runs)
{
    CharacterTable table;
    LoadSetFile(table, setFile);
    SourcePicture shown = LoadSourceImage(path);
    const FileStamp stamp = StampOf(path);
    const int block =
        InitialBlockSize(ComputeBlockRange(shown.Width(), shown.Height(), kAutoUpperDivisor, kAutoLowerDivisor));
    const auto convert = [&](const SourcePicture& picture) {
        RandomGenerator random;
        random.Seed(1);
        Document document;
        ConvertBlocks(picture, block, table, random, document);
    };
    const double again = BestMilliseconds(runs, [&] {
        SourcePicture picture = LoadSourceImage(path);
        convert(picture);
    });
    const double once = BestMilliseconds(runs, [&] {
        if (!stamp.Matches(StampOf(path))) {
            shown = LoadSourceImage(path);
        }
        convert(shown);
    });
    std::printf("%s block %d: decoded again %.1f ms, picture shown %.1f ms, ratio %.2f%s\n",
                ExtractFileName(path).c_str(), block, again, once, once / again,
                stamp.recent ? " (file modified within seconds: decoded again each time)" : "");
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.size() == 2 && args[0] == "decode") {
            Decode(args[1]);
            return 0;
        }
        if (args.size() == 2 && args[0] == "load") {
            LoadSourceImage(args[1]);
            return 0;
        }
        if ((args.size() == 3 || args.size() == 4) && args[0] == "window") {
            Window(args[1], args[2], args.size() == 4 ? std::max(1, std::atoi(args[3].c_str())) : 5);
            return 0;
        }
    } catch (const EPlatformError& error) {
        std::fprintf(stderr, "DecodeBench: %s\n", error.what());
        return 1;
    }
    std::fprintf(stderr, "usage: DecodeBench decode|load PICTURE | DecodeBench window SETFILE PICTURE [RUNS]\n");
    return 2;
}
