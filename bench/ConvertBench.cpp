// Times the conversion's two halves inside one process: loading (decoding) a picture and the
// computation after it (tones, classes, picks, the document lines), for block size 1, 8 and
// the picture's default, and prints the computation as a share of the decoding. Best of
// several runs of processor time; nothing is asserted.
//
// usage: ConvertBench SETFILE PICTURE... [--runs N] [--block N]...   (--block 0: the
// picture's default block size)

#include "convert/BlockRange.h"
#include "convert/Conversion.h"
#include "convert/SourceImageLoader.h"
#include "platform/FileNames.h"
#include "platform/PlatformError.h"
#include "platform/RandomGenerator.h"
#include "table/CharacterTable.h"

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Processor time of this process, so that other work on a shared machine disturbs the
// figures less than wall-clock time would.
double CpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

template <typename F>
double BestOf(int runs, F&& work)
{
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const double start = CpuSeconds();
        work();
        best = std::min(best, CpuSeconds() - start);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    int runs = 5;
    std::vector<int> blocks;
    for (std::size_t i = 0; i + 1 < args.size();) {
        if (args[i] == "--runs" || args[i] == "--block") {
            const int value = std::atoi(args[i + 1].c_str());
            if (args[i] == "--runs") {
                runs = std::max(1, value);
            } else {
                blocks.push_back(value);
            }
            args.erase(args.begin() + static_cast<std::ptrdiff_t>(i), args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
        } else {
            ++i;
        }
    }
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: ConvertBench SETFILE PICTURE... [--runs N] [--block N]...\n");
        return 2;
    }
    try {
        CharacterTable table;
        LoadSetFile(table, args[0]);
        std::printf("%-22s %6s %9s %9s %8s %7s\n", "picture", "block", "load s", "convert s", "share", "MB art");
        for (std::size_t p = 1; p < args.size(); ++p) {
            const std::string& path = args[p];
            SourcePicture picture;
            const double load = BestOf(runs, [&] { picture = LoadSourceImage(path, ExtractFileName(path)); });
            const double megapixels = static_cast<double>(picture.Width()) * picture.Height() / 1e6;
            const int automatic = InitialBlockSize(
                ComputeBlockRange(picture.Width(), picture.Height(), kAutoUpperDivisor, kAutoLowerDivisor));
            for (int block : blocks.empty() ? std::vector<int> {1, 2, 8, automatic} : blocks) {
                block = block == 0 ? automatic : block;
                // The art is gathered as the command line gathers it: lines and CR LF in one text.
                std::string art;
                const double convert = BestOf(runs, [&] {
                    art.clear();
                    RandomGenerator random;
                    random.Seed(1);
                    ConvertPicture(picture, block, table, random, [&art](const std::string& line) {
                        art += line;
                        art += "\r\n";
                    });
                });
                std::printf("%-22s %6d %9.3f %9.3f %7.1f%% %7.1f\n", ExtractFileName(path).c_str(), block, load,
                            convert, 100.0 * convert / load, static_cast<double>(art.size()) / 1e6);
            }
            std::printf("%-22s %.1f megapixels, load %.3f s per 12 megapixels\n", "", megapixels,
                        load * 12.0 / megapixels);
        }
    } catch (const EPlatformError& error) {
        std::fprintf(stderr, "ConvertBench: %s\n", error.what());
        return 1;
    }
    return 0;
}
