// Times the conversion inside one process, in processor time (best of several runs), so
// that other work on a shared machine disturbs the figures less than wall-clock time would.
// Nothing is asserted.
//
// Two ways are timed for every picture and block size:
// - as the command line converts: the file decoded (JPEG) or read (uncompressed BMP) a row
//   at a time with the conversion fed as rows come; against the same decoding or reading
//   alone, the difference being the computation after decoding;
// - as the window converts: the picture loaded whole (LoadSourceImage), then converted.
//
// usage: ConvertBench SETFILE PICTURE... [--runs N] [--block N]...   (--block 0: the
// picture's default block size; default blocks 1, 2, 8 and the default)

#include "convert/BlockRange.h"
#include "convert/Conversion.h"
#include "convert/PictureFileConversion.h"
#include "picture/BitmapFile.h"
#include "picture/JpegDecoder.h"
#include "picture/SourceImageLoader.h"
#include "platform/FileNames.h"
#include "platform/PlatformError.h"
#include "platform/RandomGenerator.h"
#include "table/CharacterTable.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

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

// Decoding alone: every row decoded into one row buffer and left there.
class DiscardingSink : public JpegRowSink {
public:
    void Begin(int width, int) override { m_row.resize(static_cast<std::size_t>(width) * 3); }
    std::uint8_t* RowBuffer(int) override { return m_row.data(); }
    void RowDone(int) override {}

private:
    std::vector<std::uint8_t> m_row;
};

// Reading alone: the rows a block size's grid covers, as the row-at-a-time reader reads them.
void ReadBitmapRows(const std::string& path, int blockSize)
{
    PlainBitmapLayout layout;
    if (!FindPlainBitmapLayout(path, layout)) {
        return;
    }
    const int columns = layout.width / blockSize;
    const int rows = layout.height / blockSize * blockSize;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(columns * blockSize * layout.bytesPerPixel));
    const int fd = ::open(path.c_str(), O_RDONLY);
    for (int y = 0; y < rows; ++y) {
        const int fileRow = layout.topDown ? y : layout.height - 1 - y;
        if (::pread(fd, row.data(), row.size(), static_cast<off_t>(layout.dataStart + static_cast<std::uint64_t>(fileRow) * layout.rowBytes)) < 0) {
            break;
        }
    }
    ::close(fd);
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
        std::printf("%-22s %6s | %9s %9s %7s | %9s %9s %7s | %7s\n", "", "", "row at a", "time", "", "whole", "picture",
                    "", "");
        std::printf("%-22s %6s | %9s %9s %7s | %9s %9s %7s | %7s\n", "picture", "block", "decode s", "convert s",
                    "share", "load s", "convert s", "share", "MB art");
        for (std::size_t p = 1; p < args.size(); ++p) {
            const std::string& path = args[p];
            const std::string name = ExtractFileName(path);
            SourcePicture picture;
            const double load = BestOf(runs, [&] { picture = LoadSourceImage(path, name); });
            const int automatic = InitialBlockSize(
                ComputeBlockRange(picture.Width(), picture.Height(), kAutoUpperDivisor, kAutoLowerDivisor));
            const bool jpeg = TakesJpegDecoder(name);
            for (int block : blocks.empty() ? std::vector<int> {1, 2, 8, automatic} : blocks) {
                block = block == 0 ? automatic : block;
                // The art is gathered as the command line gathers it: lines and CR LF in one text.
                std::string art;
                const auto gather = [&art](const std::string& line) {
                    art += line;
                    art += "\r\n";
                };
                const double decode = BestOf(runs, [&] {
                    if (jpeg) {
                        DiscardingSink sink;
                        DecodeJpegRows(path, sink);
                    } else {
                        ReadBitmapRows(path, block);
                    }
                });
                const double streamed = BestOf(runs, [&] {
                    art.clear();
                    RandomGenerator random;
                    random.Seed(1);
                    ConvertPictureFile(path, name, table, random, gather, {.sizing = block});
                });
                const double inMemory = BestOf(runs, [&] {
                    art.clear();
                    RandomGenerator random;
                    random.Seed(1);
                    ConvertPicture(picture, block, table, random, gather);
                });
                const double convert = streamed - decode;
                std::printf("%-22s %6d | %9.3f %9.3f %6.1f%% | %9.3f %9.3f %6.1f%% | %7.1f\n", name.c_str(), block,
                            decode, convert, 100.0 * convert / decode, load, inMemory, 100.0 * inMemory / load,
                            static_cast<double>(art.size()) / 1e6);
            }
        }
    } catch (const EPlatformError& error) {
        std::fprintf(stderr, "ConvertBench: %s\n", error.what());
        return 1;
    }
    return 0;
}
