// The conversion with a second thread reading the picture gives what the one-thread loop
// gives: the same lines, the same generator state after, the same error after the same lines.

#include "convert/PictureFileConversion.h"
#include "convert/ToneRowLoop.h"
#include "picture/PictureSource.h"
#include "platform/PlatformError.h"
#include "platform/RandomGenerator.h"
#include "support/TempFolder.h"
#include "table/CharacterTable.h"

#include "support/PictureFixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <sys/wait.h>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Outcome {
    std::vector<std::string> lines;
    std::string error;        // the message raised, empty when none
    int nextDraw = -1;        // the generator's next draw afterwards
    bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& outcome, std::ostream* out)
{
    *out << outcome.lines.size() << " lines, error \"" << outcome.error << "\", next draw " << outcome.nextDraw;
}

// Converts the file with `threads`; `stopAfter` lines in, the sink raises a cancellation.
// The sink takes `linePause` over each line.
Outcome Convert(const std::string& name, int block, const CharacterTable& table, std::uint64_t seed, int threads,
                int stopAfter = -1, std::chrono::microseconds linePause = {})
{
    Outcome outcome;
    RandomGenerator random;
    random.Seed(seed);
    try {
        ConvertPictureFile(
            name, name, table, random,
            [&](const std::string& line) {
                if (static_cast<int>(outcome.lines.size()) == stopAfter) {
                    throw std::runtime_error("cancelled");
                }
                outcome.lines.push_back(line);
                std::this_thread::sleep_for(linePause);
            },
            {.sizing = block, .threads = threads});
    } catch (const EPlatformError& error) {
        outcome.error = error.what();
    } catch (const std::runtime_error& error) {
        outcome.error = std::string("runtime: ") + error.what();
    }
    outcome.nextDraw = random.Next(1000000);
    return outcome;
}

struct Picture {
    const char* name;
    std::string bytes;
};

std::vector<Picture> Pictures()
{
    // Tall enough for many bands at every block size tried; widths that no block divides.
    const int width = 203;
    const int height = 517;
    const std::vector<std::uint8_t> rgb = MakeRgbPixels(width, height, 11);
    JpegOptions progressive;
    progressive.progressive = true;
    JpegOptions grey;
    grey.grey = true;
    std::vector<std::uint8_t> indices(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < indices.size(); ++i) {
        indices[i] = rgb[3 * i];
    }
    std::vector<std::uint32_t> palette(256);
    for (std::uint32_t i = 0; i < 256; ++i) {
        palette[i] = i * 0x010101u ^ 0x203040u;
    }
    return {
        {"baseline.jpg", EncodeJpeg(width, height, rgb, {})},
        {"progressive.jpg", EncodeJpeg(width, height, rgb, progressive)},
        {"grey.jpg", EncodeJpeg(width, height, rgb, grey)},
        {"bottom-up.bmp", EncodeBmp24(width, height, rgb)},
        {"top-down.bmp", EncodeBmp24(width, height, rgb, true)},
        {"v5-32.bmp", EncodeBmp32V5(width, height, rgb)},
        {"palette.bmp", EncodeBmp8(width, height, indices, palette)},  // loaded whole
    };
}

}  // namespace

TEST(OverlappedConversion, SameArtAndDrawsAsOneThread)
{
    TempFolder folder;
    const CharacterTable table = IrregularTable(30, 5);
    for (const Picture& picture : Pictures()) {
        folder.Write(picture.name, picture.bytes);
        for (const int block : {1, 2, 3, 8, 16, 40}) {
            for (const std::uint64_t seed : {0ULL, 1ULL, 977ULL, 18446744073709551615ULL}) {
                const Outcome one = Convert(picture.name, block, table, seed, 1);
                ASSERT_TRUE(one.error.empty()) << one.error;
                ASSERT_EQ(one.lines.size(), static_cast<std::size_t>(517 / block));
                ASSERT_EQ(Convert(picture.name, block, table, seed, 2), one)
                    << picture.name << " block " << block << " seed " << seed;
            }
        }
    }
}

TEST(OverlappedConversion, ErrorsAndCancellingMidPicture)
{
    TempFolder folder;
    std::vector<Picture> pictures = Pictures();
    const std::string whole = pictures[0].bytes;
    // Cut inside the scan: the rows decoded before the cut are converted, then the decoder's
    // message (the end of the file is found by reading on after the grid, too).
    pictures.push_back({"cut.jpg", whole.substr(0, whole.size() / 2)});
    pictures.push_back({"cut-early.jpg", whole.substr(0, whole.size() / 8)});
    std::string damaged = whole;
    for (std::size_t i = damaged.size() / 3; i < damaged.size() / 3 + 64; ++i) {
        damaged[i] = '\xff';
    }
    pictures.push_back({"damaged.jpg", damaged});
    const CharacterTable irregular = IrregularTable(30, 9);
    const CharacterTable oneRow = MarkedTable(0);
    CharacterTable empty;
    empty.MaxRow = 30;
    struct Case {
        const char* table;
        const CharacterTable& characters;
        int stopAfter;
    };
    const std::vector<Case> cases = {
        {"irregular", irregular, -1},
        {"one row (division by zero at the first block)", oneRow, -1},
        {"no character", empty, -1},
        {"cancelled at the first line", irregular, 0},
        {"cancelled mid-picture", irregular, 7},
    };
    for (const Picture& picture : pictures) {
        folder.Write(picture.name, picture.bytes);
        for (const Case& c : cases) {
            for (const int block : {1, 2, 8}) {
                const Outcome one = Convert(picture.name, block, c.characters, 3, 1, c.stopAfter);
                for (int round = 0; round < 3; ++round) {
                    ASSERT_EQ(Convert(picture.name, block, c.characters, 3, 2, c.stopAfter), one)
                        << picture.name << ", " << c.table << ", block " << block;
                }
            }
        }
    }
    // The cut and damaged files fail with the decoder's message after some lines.
    for (const char* name : {"cut.jpg", "damaged.jpg"}) {
        const Outcome outcome = Convert(name, 1, irregular, 3, 2);
        EXPECT_EQ(outcome.error.rfind("JPEG エラー #", 0), 0u) << name << ": " << outcome.error;
    }
    EXPECT_GT(Convert("cut.jpg", 1, irregular, 3, 2).lines.size(), 0u);

    // The command line, which converts on two threads where it can, writes nothing.
    folder.Write("set.dll", "0,\x88\x9f,,,,,,,,\r\n1,\x88\xa0,,,,,,,,\r\n");
    const std::string command = std::string("'") + TESSARUNE_CLI +
                                "' convert --set set.dll --block 1 --seed 1 -o out.txt cut.jpg 2>err.txt";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
    EXPECT_FALSE(std::filesystem::exists("out.txt"));
    EXPECT_NE(folder.Read("err.txt").find("JPEG エラー #"), std::string::npos) << folder.Read("err.txt");
}

// A converting side slower than the reading one: the reader fills every band of the ring and
// waits until half of them are free, again and again, and a cancel finds it waiting.
TEST(OverlappedConversion, ReaderHeldBackBySlowConversion)
{
    TempFolder folder;
    const CharacterTable table = IrregularTable(30, 5);
    const std::vector<Picture> pictures = Pictures();
    for (const std::size_t index : {std::size_t{0}, std::size_t{3}}) {  // a JPEG, a bitmap
        const Picture& picture = pictures[index];
        folder.Write(picture.name, picture.bytes);
        for (const int stopAfter : {-1, 150}) {
            const Outcome one = Convert(picture.name, 1, table, 5, 1, stopAfter);
            EXPECT_EQ(Convert(picture.name, 1, table, 5, 2, stopAfter, std::chrono::microseconds(300)), one)
                << picture.name << ", stop after " << stopAfter;
        }
    }
}

TEST(OverlappedConversion, PictureInMemoryTheSameOnBothPaths)
{
    const std::vector<std::uint8_t> rgb = MakeRgbPixels(97, 301, 4);
    QImage image(97, 301, QImage::Format_RGB888);
    for (int y = 0; y < 301; ++y) {
        std::memcpy(image.scanLine(y), rgb.data() + static_cast<std::size_t>(y) * 97 * 3, 97 * 3);
    }
    const CharacterTable table = IrregularTable(100, 2);
    for (const QImage& format : {image, image.convertToFormat(QImage::Format_RGB32),
                                 image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither)}) {
        const SourcePicture picture(format, PictureKind::Bitmap);
        for (const int block : {1, 3, 8}) {
            std::vector<std::string> lines[2];
            int next[2] = {};
            for (const int threads : {1, 2}) {
                LoadedPictureSource source(picture);
                source.Start();
                RandomGenerator random;
                random.Seed(42);
                auto& gathered = lines[threads - 1];
                ConvertToneRows(source, block, table, random, [&](const std::string& line) { gathered.push_back(line); },
                                {.threads = threads});
                next[threads - 1] = random.Next(1000000);
            }
            EXPECT_EQ(lines[0], lines[1]) << "block " << block;
            EXPECT_EQ(next[0], next[1]);
        }
    }
}

// A bitmap that shrinks after it was opened and checked: the rows still in the file are
// converted, then "ビットマップイメージが不正です", on one thread and on two alike; the rows
// read before the cut are the file's own, whichever way up the file is stored.
TEST(OverlappedConversion, BitmapShrinkingWhileRead)
{
    TempFolder folder;
    const int width = 61;
    const int height = 203;
    const std::vector<std::uint8_t> rgb = MakeRgbPixels(width, height, 7);
    const CharacterTable table = IrregularTable(40, 3);
    for (const bool topDown : {false, true}) {
        const std::string whole = EncodeBmp24(width, height, rgb, topDown);
        const std::size_t rowBytes = (width * 3 + 3) / 4 * 4;
        const std::size_t dataStart = whole.size() - rowBytes * height;
        // The whole file's art: the rows still in a shrunk file must give its first lines.
        folder.Write("whole.bmp", whole);
        const Outcome intact = Convert("whole.bmp", 1, table, 9, 1);
        ASSERT_EQ(intact.lines.size(), static_cast<std::size_t>(height));
        for (const std::size_t keptRows : {std::size_t{0}, std::size_t{37}, std::size_t{150}}) {
            std::vector<std::string> lines[2];
            std::string errors[2];
            for (const int threads : {1, 2}) {
                folder.Write("shrinking.bmp", whole);
                std::unique_ptr<PictureSource> source = OpenPictureSource("shrinking.bmp", "shrinking.bmp");
                source->Start();
                std::filesystem::resize_file("shrinking.bmp", dataStart + keptRows * rowBytes);
                RandomGenerator random;
                random.Seed(9);
                auto& gathered = lines[threads - 1];
                try {
                    ConvertToneRows(*source, 1, table, random,
                                    [&](const std::string& line) { gathered.push_back(line); }, {.threads = threads});
                } catch (const EPlatformError& error) {
                    errors[threads - 1] = error.what();
                }
            }
            EXPECT_EQ(errors[0], "ビットマップイメージが不正です") << "top-down " << topDown << ", rows " << keptRows;
            EXPECT_EQ(errors[1], errors[0]);
            EXPECT_EQ(lines[1], lines[0]) << "top-down " << topDown << ", rows " << keptRows;
            // A bottom-up file keeps its lowest rows, which the conversion reaches last.
            const std::size_t expected = topDown ? keptRows : 0;
            EXPECT_EQ(lines[0], std::vector<std::string>(intact.lines.begin(), intact.lines.begin() + expected))
                << "top-down " << topDown << ", rows " << keptRows;
        }
    }
}
