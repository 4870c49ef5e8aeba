/*
 * Runs the command line's convert and checks its output bytes, exit codes and error messages.
 * Where a conversion should succeed, the expected text mostly comes from CoreConversion, which
 * does the same work in the test process with the same picture, block size and seed. Each test
 * first makes a TempFolder, and the bare file names used afterwards by the command, CoreConversion
 * and the filesystem calls all resolve there. The steps of a test therefore depend on which files
 * exist at that point.
 */
#include "convert/Conversion.h"
#include "picture/SourceImageLoader.h"
#include "platform/Document.h"
#include "glyph/FinePickerCache.h"
#include "platform/ShiftJis.h"
#include "support/BoundedProcess.h"
#include "support/GuiApplication.h"
#include "support/TempFolder.h"
#include "table/CharacterTable.h"

#include "cli/CliFixtures.h"
#include "support/PictureFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Table, random generator and document are new on each call, so the result depends only on the
// arguments and the files in the current folder. MSG.dll must still be there under that name when
// this is called.
std::string CoreConversion(const std::string& picture, int blockSize, std::uint64_t seed, bool fine = false)
{
    CharacterTable table;
    LoadSetFile(table, "MSG.dll");
    RandomGenerator random;
    random.Seed(seed);
    Document document;
    EnsureGuiApplication();
    // Declared outside the call because ConvertPicture gets a pointer into it; a null pointer
    // instead selects the standard pick.
    FinePickerCache cache;
    ConvertPicture(LoadSourceImage(picture), blockSize, table, random, document,
                   {.fine = fine ? &cache.For(table) : nullptr});
    return document.Text();
}

}  // namespace

TEST(ConvertCommand, WritesTheDocumentTheWindowMakes)
{
    TempFolder folder;
    folder.Write("MSG.dll", SampleSetFileBytes());
    // An odd width makes BMP row padding count: 61 pixels take 183 bytes, padded to 184. Most
    // block sizes also leave a remainder, as 61 = 7 * 8 + 5.
    const std::vector<std::uint8_t> rgb = MakeRgbPixels(61, 43, 8);
    folder.Write("photo.jpg", EncodeJpeg(61, 43, rgb, {}));
    // Bitmaps read a row at a time from the file (24 and 32 bits, either row order) and
    // ones only Qt's reader reads (palette), all against LoadSourceImage's picture.
    folder.Write("photo.bmp", EncodeBmp24(61, 43, rgb));
    folder.Write("topdown.bmp", EncodeBmp24(61, 43, rgb, true));
    folder.Write("wide.bmp", EncodeBmp32V5(61, 43, rgb));
    std::vector<std::uint8_t> indices(61 * 43);
    // The red byte of each pixel serves as its palette index, so the palette needs all 256
    // entries.
    for (std::size_t i = 0; i < indices.size(); ++i) {
        indices[i] = rgb[3 * i];
    }
    std::vector<std::uint32_t> palette;
    // Red equals the index, so no two entries share a colour and a misread index changes the
    // picture. Entry 100 is 0x649BBC: 100, 155 and 700 % 256 = 188.
    for (std::uint32_t i = 0; i < 256; ++i) {
        palette.push_back((i << 16) | ((255 - i) << 8) | (i * 7 % 256));
    }
    folder.Write("palette.bmp", EncodeBmp8(61, 43, indices, palette));
    for (const char* picture : {"photo.jpg", "photo.bmp", "topdown.bmp", "wide.bmp", "palette.bmp"}) {
        // Zero and negative sizes are accepted by the command too, and must give what the core
        // makes of them.
        for (const int block : {1, 2, 3, 8, 0, -2}) {
            const BoundedResult run = RunCli("convert --seed 42 --block " + std::to_string(block) + " " + picture);
            ASSERT_EQ(run.exitCode, 0) << run.err;
            EXPECT_EQ(run.out, CoreConversion(picture, block, 42)) << picture << " block " << block;
            const std::string blockOption = " --block " + std::to_string(block) + " ";
            EXPECT_EQ(RunCli("convert --pick standard --seed 42" + blockOption + picture).out, run.out);
            // Seed 1 here against 42 in the expected text is deliberate: the fine pick must not
            // depend on the seed.
            const BoundedResult fine = RunCli("convert --pick fine --seed 1" + blockOption + picture);
            ASSERT_EQ(fine.exitCode, 0) << fine.err;
            EXPECT_EQ(fine.out, CoreConversion(picture, block, 42, true)) << picture << " block " << block;
        }
    }
    // Without --block: the size the box starts with, here 1 (61 x 43 gives the range 1..1).
    EXPECT_EQ(RunCli("convert --seed 7 photo.jpg").out, CoreConversion("photo.jpg", 1, 7));

    // The same seed gives the same bytes; a file gets them through -o; UTF-8 for a terminal.
    const BoundedResult first = RunCli("convert --seed 5 --block 2 photo.jpg");
    EXPECT_EQ(RunCli("convert --seed 5 --block 2 photo.jpg").out, first.out);
    // Without this check a command that ignored --seed would pass the repeat above.
    EXPECT_NE(RunCli("convert --seed 6 --block 2 photo.jpg").out, first.out);
    ASSERT_EQ(RunCli("convert --seed 5 --block 2 -o art.txt photo.jpg").exitCode, 0);
    EXPECT_EQ(folder.Read("art.txt"), first.out);
    // UTF-8 for a terminal ends lines with LF.
    EXPECT_EQ(RunCli("convert --seed 5 --block 2 --encoding utf-8 photo.jpg").out, SjisToUtf8(WithLfLineEnds(first.out)));

    // A picture in another folder is decoded by its own name, and --set names the table.
    std::filesystem::create_directory("sub.dir");
    // Moved, not copied: with no MSG.dll left in the current folder, the run can succeed only
    // through --set. CoreConversion would fail from here on, so the result is compared with the
    // earlier output.
    std::filesystem::rename("MSG.dll", "sub.dir/other.dll");
    std::filesystem::copy_file("photo.jpg", "sub.dir/photo.jpg");
    const BoundedResult elsewhere = RunCli("convert --set sub.dir/other.dll --seed 5 --block 2 sub.dir/photo.jpg");
    EXPECT_EQ(elsewhere.exitCode, 0) << elsewhere.err;
    EXPECT_EQ(elsewhere.out, first.out);
}

TEST(ConvertCommand, DefaultBlockSizeOfALargerPicture)
{
    TempFolder folder;
    folder.Write("MSG.dll", SampleSetFileBytes());
    folder.Write("big.jpg", EncodeJpeg(640, 480, MakeRgbPixels(640, 480, 1), {}));
    const BoundedResult run = RunCli("convert --seed 1 big.jpg");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The expected default is 3, passed explicitly to the core.
    EXPECT_EQ(run.out, CoreConversion("big.jpg", 3, 1));
    Document document;
    document.SetText(run.out);
    // 480 / 3 gives 160 lines. 640 / 3 gives 213 whole blocks with one pixel column left over, and
    // each character takes two bytes in Shift-JIS.
    EXPECT_EQ(document.LineCount(), 160);
    EXPECT_EQ(document.Line(0).size(), 2u * 213);
}

TEST(ConvertCommand, ErrorsAndWrongArguments)
{
    TempFolder folder;
    const std::string jpeg = EncodeJpeg(20, 20, MakeRgbPixels(20, 20, 3), {});
    folder.Write("photo.jpg", jpeg);
    folder.Write("a.b.jpg", jpeg);
    folder.Write("cut.jpg", jpeg.substr(0, jpeg.size() / 2));

    // Must run before MSG.dll is written below, since the missing table is what it tests.
    BoundedResult run = RunCli("convert photo.jpg");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("ファイル MSG.dll は開けません"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");

    folder.Write("MSG.dll", SampleSetFileBytes());
    // A second dot in the name no longer keeps a JPEG from its decoder.
    run = RunCli("convert --block 2 -o art.txt a.b.jpg");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Clears the successful run's output, so that the existence check below speaks only for the
    // failing run.
    std::filesystem::remove("art.txt");
    run = RunCli("convert --block 2 -o art.txt cut.jpg");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("JPEG エラー #"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists("art.txt")) << "nothing is written when the conversion fails";
    // The pixels alone need 20 rows of 60 bytes, 1200 in all, so 700 bytes end inside them.
    folder.Write("cut.bmp", EncodeBmp24(20, 20, MakeRgbPixels(20, 20, 3)).substr(0, 700));
    run = RunCli("convert --block 2 cut.bmp");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("ビットマップイメージが不正です"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    run = RunCli("convert missing.jpg");
    EXPECT_EQ(run.exitCode, 1);
    // Compares the whole of standard error, so an extra line would fail as well.
    EXPECT_EQ(run.err, "tessarune-cli: ファイル missing.jpg はありません\n");

    // A table of one row, whose conversion ends in a floating-point division by zero that must
    // surface as a message and exit code 1. The comma after \xa0 also ends the hex escape; a hex
    // digit there would be taken into it.
    folder.Write("one.dll", "0,\x88\xa0,,,,,,,,\r\n");
    run = RunCli("convert --set one.dll --block 2 photo.jpg");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("0 による浮動小数点数除算"), std::string::npos) << run.err;
    // A damaged file is reported before the table's trouble, as loading comes first.
    run = RunCli("convert --set one.dll --block 2 cut.jpg");
    EXPECT_NE(run.err.find("JPEG エラー #"), std::string::npos) << run.err;

    // Wrong usage exits with 2, unlike the 1 of a conversion that fails. In "--pick photo.jpg" the
    // picture's name is taken as the option's value, and "Fine" shows that values are
    // case-sensitive.
    for (const char* arguments : {"convert", "convert --block", "convert --block x photo.jpg",
                                  "convert --seed -1 photo.jpg", "convert --encoding latin1 photo.jpg",
                                  "convert --frobnicate photo.jpg", "convert --pick photo.jpg",
                                  "convert --pick Fine photo.jpg", "convert --pick"}) {
        run = RunCli(arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments;
        EXPECT_NE(run.err.find("詳しくは tessarune-cli convert --help"), std::string::npos) << arguments;
        EXPECT_EQ(run.out, "") << arguments;
    }
    // Help that was asked for goes to standard output with exit code 0, while the errors above
    // leave standard output empty.
    run = RunCli("convert --help");
    EXPECT_EQ(run.exitCode, 0);
    for (const char* option : {"--set", "--block", "--seed", "--pick", "--encoding", "-o", "--help", "MSG.dll"}) {
        EXPECT_NE(run.out.find(option), std::string::npos) << option;
    }
}
