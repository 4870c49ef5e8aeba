// tessarune-cli convert as scripts use it: outputs, standard input, sizes, formats, batches,
// exit statuses and signals. Each case runs the real program through bash.

#include "cli/CliFixtures.h"
#include "support/PictureFixtures.h"
#include "document/ArtRender.h"
#include "platform/ShiftJis.h"
#include "support/TempFolder.h"

#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Runs the program through Shell and checks exit status, standard output, standard error and the
// files left behind. Expected art is mostly not stored: a test makes it with a plainer run under
// the same seed and block size, then demands the same bytes from the variant under test, so seeds
// and block sizes must stay paired between the two commands. The fixture puts a set file and two
// small pictures in place before each of its tests, and the bash commands and the std::filesystem
// checks both reach them by relative path. Exit status 2 stands for wrong arguments, 1 for work
// that failed.
bool Has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The pixels are packed at 3 * width bytes a row, while QImage pads its rows to a multiple of 4
// bytes, so the copy goes row by row through scanLine. At width 41 a row is 123 bytes of pixels in
// a line of 124.
QImage RgbPicture(int width, int height, std::uint64_t seed)
{
    const std::vector<std::uint8_t> rgb = MakeRgbPixels(width, height, seed);
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        std::copy_n(rgb.begin() + 3 * width * y, 3 * width, image.scanLine(y));
    }
    return image;
}

// The documented batch seed: splitmix64(seed xor fnv1a64(file name)).
std::uint64_t DocumentedBatchSeed(std::uint64_t seed, const std::string& name)
{
    std::uint64_t hash = 14695981039346656037ULL;
    // The bytes are taken as unsigned: a negative char would be sign-extended and change the upper
    // 56 bits of the hash for names with bytes above 0x7F.
    for (const unsigned char c : name) {
        hash = (hash ^ c) * 1099511628211ULL;
    }
    // The unsigned arithmetic wraps modulo 2^64, which both algorithms count on. The seed is mixed
    // into the finished hash, so pictures of different names in one batch get seeds of their own.
    std::uint64_t z = (seed ^ hash) + 0x9e3779b97f4a7c15ULL;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// Holds the scratch folder and fills it anew for each test, since GoogleTest builds a fresh
// fixture object every time. Tests may therefore overwrite or damage these files without touching
// one another.
class ConvertOptions : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.Write("MSG.dll", SampleSetFileBytes());
        // Both pictures come from the same 64 x 48 pixels, but JPEG is lossy, so art is compared
        // between runs on the same file and not across the two. The size fixes numbers used
        // further down: block 4 gives 64 / 4 = 16 columns and 48 / 4 = 12 rows.
        const std::vector<std::uint8_t> rgb = MakeRgbPixels(64, 48, 2);
        folder.Write("photo.jpg", EncodeJpeg(64, 48, rgb, {}));
        folder.Write("photo.bmp", EncodeBmp24(64, 48, rgb));
    }
    TempFolder folder;
};

}  // namespace

TEST_F(ConvertOptions, WrongArgumentsGiveStatusTwoAndTheUsage)
{
    const struct {
        const char* args;
        // The text need only be the beginning of the reason, as it is looked up as a part of
        // standard error. The --rows case, for example, stops before the range.
        const char* why;
    } cases[] = {
        {"--block 2 --columns 3 photo.jpg", "--block and --columns or --rows cannot be given together"},
        {"--rows 4 --block 1 photo.jpg", "--block and --columns or --rows cannot be given together"},
        {"--columns 0 photo.jpg", "--columns needs a whole number 1 .. 1000000, not '0'"},
        {"--rows x photo.jpg", "--rows needs a whole number"},
        {"--crlf --lf photo.jpg", "--crlf and --lf cannot be given together"},
        {"--lf=yes photo.jpg", "--lf takes no value"},
        {"--format gif photo.jpg", "--format is text, html, png, jpg or pdf, not 'gif'"},
        {"--size 10x10 photo.jpg", "--size and --cell are for --format png, jpg or pdf"},
        {"--format png --size 0x5 photo.jpg", "--size needs WIDTHxHEIGHT"},
        {"--format png --size 300 photo.jpg", "--size needs WIDTHxHEIGHT"},
        {"--format pdf --size 10x10 --cell 3 photo.jpg", "--size and --cell cannot be given together"},
        {"--format png --cell 0 photo.jpg", "--cell needs a whole number 1 .. 16384"},
        {"-o out.txt photo.jpg photo.bmp", "-o names one output"},
        {"- photo.jpg", "standard input can only be the one picture"},
        {"--jobs 0 photo.jpg photo.bmp", "--jobs needs a whole number 1 .. 1024"},
        {"--block 2 --block 3 photo.jpg", "--block is given twice"},
        {"--seed", "--seed needs a value"},
        {"-o '' photo.jpg", "-o needs a file name"},
        {"--outdir= photo.jpg", "--outdir needs a folder name"},
        {"--colour photo.jpg", "unknown option '--colour'"},
        {"--contrast more photo.jpg", "--contrast is table or full, not 'more'"},
        {"", "no picture given"},
    };
    for (const auto& c : cases) {
        const ShellRun run = Shell(std::string("\"$CLI\" convert ") + c.args);
        EXPECT_EQ(run.exitCode, 2) << c.args;
        // The command's prefix and the reason are joined before the search, so the reason has to
        // follow the prefix directly.
        EXPECT_TRUE(Has(run.err, std::string("tessarune-cli convert: ") + c.why)) << c.args << "\n" << run.err;
        EXPECT_TRUE(Has(run.err, "\n詳しくは tessarune-cli convert --help\n")) << c.args;
        EXPECT_EQ(run.out, "") << c.args;
    }
    // These are the files the refused commands could have made: out.txt from the -o case with two
    // pictures, photo.txt from a batch writing beside its pictures. Arguments have to be refused
    // before any output is opened.
    EXPECT_FALSE(std::filesystem::exists("out.txt"));
    EXPECT_FALSE(std::filesystem::exists("photo.txt"));
}

TEST_F(ConvertOptions, TheToneKernelIsChosenOrRefusedAtTheStart)
{
    // Every kernel gives the same art; a name no set has is refused before any work, with
    // the sets this processor runs named.
    const std::string art = Shell("\"$CLI\" convert --seed 3 --block 2 -o - photo.bmp").out;
    ASSERT_FALSE(art.empty());
    // The variable stands in front of the command, so it holds for this one process and the later
    // runs are not affected.
    const ShellRun scalar = Shell("TESSARUNE_SIMD=none \"$CLI\" convert --seed 3 --block 2 -o - photo.bmp");
    EXPECT_EQ(scalar.exitCode, 0) << scalar.err;
    EXPECT_EQ(scalar.out, art);
    const ShellRun unknown = Shell("TESSARUNE_SIMD=sse9 \"$CLI\" convert --seed 3 --block 2 -o - photo.bmp");
    // A bad value in the environment gives status 1, not the 2 of a wrong argument.
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_EQ(unknown.out, "");
    // With position 0, rfind can match only at the very start, so this is a prefix test. The rest
    // of the message lists sets that depend on the processor and is left out of the comparison.
    EXPECT_EQ(unknown.err.rfind("tessarune-cli: TESSARUNE_SIMD=sse9 は分かりません。TESSARUNE_SIMD を none", 0), 0U)
        << unknown.err;
}

TEST_F(ConvertOptions, VersionAndHelpComeFromOnePlace)
{
    const ShellRun version = Shell("\"$CLI\" --version");
    EXPECT_EQ(version.exitCode, 0);
    // regex_match has to cover the whole output, so an extra line or a missing final newline fails
    // here.
    EXPECT_TRUE(std::regex_match(version.out, std::regex("tessarune-cli [0-9]+\\.[0-9]+\\.[0-9]+\n"))) << version.out;
    for (const char* command : {"convert", "measure", "build-table", "trim", "render"}) {
        EXPECT_EQ(Shell(std::string("\"$CLI\" ") + command + " --version").out, version.out) << command;
        const ShellRun help = Shell(std::string("\"$CLI\" ") + command + " -h");
        EXPECT_EQ(help.exitCode, 0) << command;
        EXPECT_EQ(help.out.rfind(std::string("usage: tessarune-cli ") + command, 0), 0U) << help.out;
        EXPECT_TRUE(Has(help.out, "  -h, --help          show this text\n")) << command;
        // Walks the help line by line: at is the start of a line and end its newline, so end - at
        // is the length without the newline.
        for (std::size_t at = 0, end = 0; (end = help.out.find('\n', at)) != std::string::npos; at = end + 1) {
            // The limit is in bytes, so a line wholly in Japanese has room for 30 characters.
            EXPECT_LE(end - at, 90U) << command << ": " << help.out.substr(at, end - at);  // Japanese takes 3 bytes
        }
    }
    const ShellRun help = Shell("\"$CLI\" convert --help");
    // The last entry is no option: the help must also name the mixing function of the batch seed,
    // which DocumentedBatchSeed recomputes.
    for (const char* option : {"--set FILE", "--block N", "--columns N", "--rows N", "--seed S", "--encoding ENC",
                               "--crlf", "--lf", "--format FMT", "--size WxH", "--cell PX", "-o OUT", "--outdir DIR",
                               "-r, --recursive", "-j, --jobs N", "-q, --quiet", "-v, --verbose", "splitmix64"}) {
        EXPECT_TRUE(Has(help.out, option)) << option;
    }
}

TEST_F(ConvertOptions, OutputsToDevicesPipesAndStandardOutput)
{
    const std::string art = Shell("\"$CLI\" convert --seed 4 --block 2 photo.jpg").out;
    ASSERT_FALSE(art.empty());
    ShellRun run = Shell("\"$CLI\" convert --seed 4 --block 2 -o /dev/null photo.jpg");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Joining the two streams lets one comparison show that both are empty.
    EXPECT_EQ(run.out + run.err, "");
    EXPECT_EQ(Shell("\"$CLI\" convert --seed 4 --block 2 -o - photo.jpg").out, art);
    EXPECT_EQ(Shell("\"$CLI\" convert --seed 4 --block 2 -o /dev/stdout photo.jpg | cat").out, art);
    ASSERT_EQ(::mkfifo("art.fifo", 0600), 0);
    // Opening a FIFO blocks until the other end is opened too, so the reader starts first, in the
    // background. The status of convert is saved in s because wait would replace $?, and the wait
    // itself makes sure that cat has finished from-fifo.txt before the test reads it.
    run = Shell("cat art.fifo > from-fifo.txt & \"$CLI\" convert --seed 4 --block 2 -o art.fifo photo.jpg; s=$?; wait; exit $s");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(folder.Read("from-fifo.txt"), art);
    struct stat st {};
    ASSERT_EQ(::stat("art.fifo", &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO is written, not replaced";
    // A regular file is still replaced safely; a full device is an error of the system.
    folder.Write("art.txt", "old");
    EXPECT_EQ(Shell("\"$CLI\" convert --seed 4 --block 2 -o art.txt photo.jpg").exitCode, 0);
    EXPECT_EQ(folder.Read("art.txt"), art);
    // Writes to /dev/full fail with "no space left on device", which brings about a write error
    // without filling a disk.
    run = Shell("\"$CLI\" convert --seed 4 --block 2 -o /dev/full photo.jpg");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Has(run.err, "ファイル /dev/full に書き込めません")) << run.err;
    // Here bash opens the device and the program sees only its standard output, so the message
    // speaks of that instead of a path.
    run = Shell("\"$CLI\" convert --seed 4 --block 2 photo.jpg > /dev/full");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Has(run.err, "標準出力に書き込めません")) << run.err;
    run = Shell("\"$CLI\" convert --seed 4 --block 2 -o no-folder/art.txt photo.jpg");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Has(run.err, "ファイル no-folder/art.txt を作成できません")) << run.err;

    // A reader that stops early: status 0, no message, for every command that writes.
    folder.Write("big.jpg", EncodeJpeg(640, 480, MakeRgbPixels(640, 480, 5), {}));
    // For big.jpg at block 1 the text is 480 rows of 640 two-byte characters and a CR LF, 480 *
    // 1282 = 615360 bytes. That is far more than a pipe holds, so the program is still writing
    // when head goes away.
    for (const char* command : {"convert --block 1 big.jpg", "convert --block 1 -o - big.jpg",
                                "convert --block 1 --format html big.jpg", "trim front art.txt"}) {
        if (std::string(command).rfind("trim", 0) == 0) {
            // art.txt held small art until now. The new first line alone has 200000 bytes, above
            // the 65536 a Linux pipe holds by default, so output of that length cannot slip into
            // the pipe whole before head stops.
            folder.Write("art.txt", std::string(200000, 'a') + "\r\n" + std::string(100, 'b') + "\r\n");
        }
        // Without PIPESTATUS bash would report the status of head. A program killed by SIGPIPE
        // would show up here as 128 + 13 = 141.
        run = Shell(std::string("\"$CLI\" ") + command + " | head -c 10 > /dev/null; exit ${PIPESTATUS[0]}");
        EXPECT_EQ(run.exitCode, 0) << command;
        EXPECT_EQ(run.err, "") << command;
    }
}

TEST_F(ConvertOptions, LineEndsAndEncodings)
{
    const std::string sjis = Shell("\"$CLI\" convert --seed 8 --block 4 photo.jpg").out;
    // Makes sure that the art really has CR LF ends; otherwise the --crlf and --lf cases below
    // would expect the same text and tell nothing apart.
    ASSERT_TRUE(Has(sjis, "\r\n"));
    const std::string lf = WithLfLineEnds(sjis);
    // The encoding decides the default line end, CR LF for Shift_JIS and LF for UTF-8, and an
    // explicit --crlf or --lf overrides it. Each expected text is derived from the one Shift_JIS
    // run above.
    const struct {
        const char* options;
        std::string expected;
    } cases[] = {
        {"", sjis},
        {"--crlf", sjis},
        {"--lf", lf},
        {"--encoding utf-8", SjisToUtf8(lf)},
        {"--encoding utf-8 --lf", SjisToUtf8(lf)},
        {"--encoding utf-8 --crlf", SjisToUtf8(sjis)},
        {"--encoding=utf-8", SjisToUtf8(lf)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Shell(std::string("\"$CLI\" convert --seed 8 --block 4 ") + c.options + " photo.jpg").out, c.expected)
            << c.options;
    }
}

TEST_F(ConvertOptions, PicturesFromStandardInputOfEachFormat)
{
    const QImage picture = RgbPicture(40, 30, 6);
    // Copying the pixels in one piece works because 40 * 3 = 120 bytes is a multiple of 4, so
    // these rows have no padding. A width such as 41 would need a copy row by row.
    std::vector<std::uint8_t> rgb(picture.constBits(), picture.constBits() + 40 * 30 * 3);
    std::vector<std::uint8_t> indices(40 * 30);
    std::vector<std::uint32_t> palette(256);
    // The 1200 indices are the green values of the picture. The same loop fills the palette: i
    // passes 255, so all 256 entries are set, and later passes write the same values again. Entry
    // 2, for example, is 0x020406.
    for (std::size_t i = 0; i < indices.size(); ++i) {
        indices[i] = rgb[3 * i + 1];
        palette[i % 256] = static_cast<std::uint32_t>(i % 256) * 0x010203U;
    }
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"p.jpg", EncodeJpeg(40, 30, rgb, {})},
        {"p.bmp", EncodeBmp24(40, 30, rgb)},
        {"p8.bmp", EncodeBmp8(40, 30, indices, palette)},
        {"p.png", EncodeQtPicture(picture, "png")},
        {"p.gif", EncodeGif(40, 30, indices, palette)},
        {"p.webp", EncodeQtPicture(picture, "webp")},
        {"p.tiff", EncodeQtPicture(picture, "tiff")},
        {"p.ppm", EncodeQtPicture(picture, "ppm")},
        {"p.pgm", EncodeQtPicture(picture.convertToFormat(QImage::Format_Grayscale8), "pgm")},
    };
    for (const auto& c : cases) {
        folder.Write(c.name, c.bytes);
        // The formats do not all carry the same colours, so each picture's own run by name is the
        // reference for its two runs from standard input.
        const ShellRun named = Shell(std::string("\"$CLI\" convert --seed 2 --block 3 ") + c.name);
        ASSERT_EQ(named.exitCode, 0) << c.name << named.err;
        // Block 3 on 40 x 30 gives 40 / 3 = 13 columns, the remainder dropped, and 10 rows. A row
        // takes 13 two-byte characters and a CR LF, 28 bytes, so the art is 280 bytes.
        EXPECT_EQ(named.out.size(), 10U * (2 * 13 + 2)) << c.name;
        // A pipe cannot be rewound, while the redirection below hands over a seekable file. Both
        // have to give the same art.
        const ShellRun piped = Shell(std::string("cat ") + c.name + " | \"$CLI\" convert --seed 2 --block 3 -");
        EXPECT_EQ(piped.exitCode, 0) << c.name << piped.err;
        EXPECT_EQ(piped.out, named.out) << c.name;
        EXPECT_EQ(Shell(std::string("\"$CLI\" convert --seed 2 --block 3 - < ") + c.name).out, named.out) << c.name;
    }
    // The second input begins with P and a digit like the ppm and pgm pictures accepted above, so
    // a look at the first letter alone would not be enough to refuse it.
    for (const char* input : {"printf 'hello picture'", "printf 'P7\\n'"}) {
        const ShellRun run = Shell(std::string(input) + " | \"$CLI\" convert -");
        EXPECT_EQ(run.exitCode, 1) << input;
        EXPECT_TRUE(Has(run.err, "標準入力の画像形式は処理できません")) << input << run.err;
    }
    // Nothing at all is said so.
    const ShellRun empty = Shell("true | \"$CLI\" convert -");
    EXPECT_EQ(empty.exitCode, 1);
    EXPECT_EQ(empty.err, "tessarune-cli: 標準入力は空です\n");
    // A damaged picture on standard input has the message its kind gives.
    const ShellRun cut = Shell("head -c 300 p.jpg | \"$CLI\" convert -");
    // p.jpg is the file the loop above wrote, cut to its first 300 bytes. The number after the #
    // is not compared.
    EXPECT_EQ(cut.exitCode, 1);
    EXPECT_TRUE(Has(cut.err, "JPEG エラー #")) << cut.err;
}

TEST_F(ConvertOptions, JpegNamesWithMoreDotsConvert)
{
    const std::string art = Shell("\"$CLI\" convert --seed 1 --block 2 photo.jpg").out;
    std::filesystem::create_directory("old.photos");
    // The names cover an extra dot, an extension in capitals or mixed case, and a dot in the
    // folder part. A single picture uses the seed as given, without its name mixed in, so the art
    // stays the same under each name.
    for (const char* name : {"photo.2024.jpg", "photo.2024.JPEG", "old.photos/photo.jpg", "a.b.Jpg"}) {
        std::filesystem::copy_file("photo.jpg", name);
        const ShellRun run = Shell(std::string("\"$CLI\" convert --seed 1 --block 2 ") + name);
        EXPECT_EQ(run.exitCode, 0) << name << run.err;
        EXPECT_EQ(run.out, art) << name;
    }
}

TEST_F(ConvertOptions, ColumnsAndRowsChooseTheBlockSize)
{
    // 64 x 48: at most 10 columns takes block 6 (10 columns); at most 5 rows block 9.
    const struct {
        const char* options;
        // The smallest block that keeps within the limits, with the quotient rounded down. For 63
        // columns block 1 gives 64, too many, so it is 2; for 1 column block 32 still gives 2, so
        // it is 33; a limit of 1000 leaves it at 1. With both limits the larger block wins: 10
        // columns need 6, 5 rows need 9.
        int block;
    } cases[] = {
        {"--columns 10", 6}, {"--columns 64", 1}, {"--columns 63", 2}, {"--columns 1000", 1},
        {"--rows 5", 9},     {"--columns 10 --rows 5", 9},            {"--columns 1", 33},
    };
    for (const auto& c : cases) {
        const ShellRun run = Shell(std::string("\"$CLI\" convert -v --seed 1 ") + c.options + " photo.bmp");
        EXPECT_EQ(run.exitCode, 0) << c.options << run.err;
        // Compared whole, so -v may add nothing but this line. The seed shown is the one given, as
        // there is a single picture.
        EXPECT_EQ(run.err, "tessarune-cli convert: photo.bmp: block size " + std::to_string(c.block) + ", seed 1\n")
            << c.options;
        // The art must be that of the same block given outright: --columns and --rows choose a
        // block size and do nothing else to the picture.
        EXPECT_EQ(run.out, Shell("\"$CLI\" convert --seed 1 --block " + std::to_string(c.block) + " photo.bmp").out)
            << c.options;
    }
}

TEST_F(ConvertOptions, HtmlAndDrawnFormats)
{
    const std::string sjis = Shell("\"$CLI\" convert --seed 3 --block 4 photo.jpg").out;
    // Saved for render, which draws the same text further down for the comparison with convert's
    // own drawing.
    folder.Write("art.txt", sjis);

    const ShellRun html = Shell("\"$CLI\" convert --seed 3 --block 4 --format html photo.jpg");
    EXPECT_EQ(html.exitCode, 0) << html.err;
    EXPECT_EQ(html.out.rfind("<!DOCTYPE html>\n", 0), 0U);
    EXPECT_TRUE(Has(html.out, "<meta charset=\"utf-8\">"));
    EXPECT_TRUE(Has(html.out, "font-family: \"IPAGothic\", \"MS Gothic\", monospace;"));
    const std::string lf = WithLfLineEnds(sjis);
    EXPECT_TRUE(Has(html.out, "<pre>\n" + SjisToUtf8(lf) + "</pre>\n"));
    // The size in the caption counts characters, not pixels: 64 / 4 by 48 / 4.
    EXPECT_TRUE(Has(html.out, "<p>File:photo.jpg Size:16*12 ★Velkoria</p>"));
    EXPECT_FALSE(Has(html.out, "\r"));
    EXPECT_TRUE(Has(Shell("\"$CLI\" convert --seed 3 --block 4 --format html --crlf photo.jpg").out, "<pre>\r\n"));

    // A JPEG at the export's size is the export itself, byte for byte.
    ASSERT_EQ(Shell("\"$CLI\" convert --seed 3 --block 4 --format jpg -o drawn.jpg photo.jpg").exitCode, 0);
    // art.txt carries only the characters, so --name hands over the picture's name that convert
    // knew from its argument.
    ASSERT_EQ(Shell("\"$CLI\" render --name photo.jpg -o exported.jpg art.txt").exitCode, 0);
    EXPECT_EQ(folder.Read("drawn.jpg"), folder.Read("exported.jpg"));

    const struct {
        const char* options;
        int width;
        int height;
    } sizes[] = {
        {"--format png", 1280, 960},
        {"--format png --size 300x200", 300, 200},
        {"--format jpg --size 64X640", 64, 640},
    };
    for (const auto& s : sizes) {
        // The extension .out says nothing about the format, so --format alone must decide it.
        // QImage::fromData likewise finds the format from the bytes.
        ASSERT_EQ(Shell(std::string("\"$CLI\" convert --seed 3 --block 4 -o drawn.out ") + s.options + " photo.jpg").exitCode, 0);
        const QImage image = QImage::fromData(QByteArray::fromStdString(folder.Read("drawn.out")));
        EXPECT_EQ(image.size(), QSize(s.width, s.height)) << s.options;
    }
    // --cell: the whole art at that many pixels a character, inside the export's margins.
    for (const int cell : {1, 4, 16, 33}) {
        ASSERT_EQ(Shell("\"$CLI\" convert --seed 3 --block 4 --format png --cell " + std::to_string(cell) +
                        " -o cell.png photo.jpg").exitCode, 0);
        const QImage image = QImage::fromData(QByteArray::fromStdString(folder.Read("cell.png")));
        ASSERT_FALSE(image.isNull());
        // Checks --cell by going backwards: the geometry computed from the finished image's size
        // alone must come out at the cell asked for.
        EXPECT_EQ(ComputeArtGeometry(16, 12, image.width(), image.height()).cell, cell) << image.width() << "x" << image.height();
        // The cell check alone would let through an image with needless space at the sides. This
        // bounds the width by 16 characters, a margin on either side and 2 pixels of slack; at
        // cell 33 the characters take 528.
        EXPECT_LE(image.width(), 16 * cell + 2 * ComputeArtGeometry(16, 12, image.width(), image.height()).margin + 2);
    }
    const ShellRun pdf = Shell("\"$CLI\" convert --seed 3 --block 4 --format pdf --size 640x480 photo.jpg");
    EXPECT_EQ(pdf.exitCode, 0) << pdf.err;
    EXPECT_EQ(pdf.out.rfind("%PDF-", 0), 0U);
    // 640 x 480 pixels at 96 an inch are 480 x 360 points.
    EXPECT_TRUE(std::regex_search(pdf.out, std::regex("/MediaBox \\[0 0 480(\\.0+)? 360(\\.0+)?\\]")));

    // Over 2^28 pixels: refused with a message, nothing written.
    for (const char* options : {"--size 20000x20000", "--cell 16384"}) {
        // The limit is 268435456 pixels. The first size asks for 400000000; the cell asks for at
        // least 16 * 16384 by 12 * 16384, over 51 thousand million.
        const ShellRun run = Shell(std::string("\"$CLI\" convert --seed 3 --block 4 --format png -o huge.png ") + options +
                                   " photo.jpg");
        EXPECT_EQ(run.exitCode, 1) << options;
        EXPECT_TRUE(Has(run.err, "は大きすぎます (上限 268435456 画素)")) << options << run.err;
    }
    EXPECT_TRUE(Has(Shell("\"$CLI\" convert --block 4 --format png --size 20000x20000 photo.jpg").err,
                    "画像の大きさ 20000 x 20000 は大きすぎます"));
    EXPECT_FALSE(std::filesystem::exists("huge.png"));
}

TEST_F(ConvertOptions, BatchOfFortyWithOneDamagedEqualsSingleRuns)
{
    std::filesystem::create_directories("pics/sub");
    std::filesystem::create_directories("pics/.hidden");
    std::vector<std::string> names;
    // Sizes, formats and folders vary with i: even numbers are JPEG and odd ones BMP, and every
    // third picture goes to the subfolder. Number 13 is therefore pics/p13.bmp, the one damaged
    // below.
    for (int i = 0; i < 40; ++i) {
        const int width = 30 + i;
        const int height = 20 + (i * 7) % 25;
        const std::vector<std::uint8_t> rgb = MakeRgbPixels(width, height, static_cast<std::uint64_t>(i));
        const std::string folderName = i % 3 == 0 ? "pics/sub/" : "pics/";
        const std::string name = folderName + "p" + std::to_string(i) + (i % 2 == 0 ? ".jpg" : ".bmp");
        folder.Write(name, i % 2 == 0 ? EncodeJpeg(width, height, rgb, {}) : EncodeBmp24(width, height, rgb));
        names.push_back(name);
    }
    const std::string damaged = "pics/p13.bmp";
    // The first 100 bytes keep the start of the file but lose nearly all of its pixel rows.
    folder.Write(damaged, folder.Read(damaged).substr(0, 100));
    // Neither this valid picture in a hidden folder nor the text file may be picked up by -r. The
    // total of 40 in the final message would give them away, as would files under out.
    folder.Write("pics/.hidden/x.jpg", folder.Read("pics/p2.jpg"));
    folder.Write("pics/notes.txt", "not a picture");

    const ShellRun batch = Shell("\"$CLI\" convert --seed 77 --block 2 -j 4 -r pics --outdir out");
    // One failed picture is enough for status 1, though the other 39 are still converted, as the
    // loop below checks.
    EXPECT_EQ(batch.exitCode, 1);
    EXPECT_TRUE(Has(batch.err, "tessarune-cli: " + damaged + ": ビットマップイメージが不正です")) << batch.err;
    EXPECT_TRUE(Has(batch.err, "tessarune-cli: 1 / 40 枚の画像を変換できませんでした")) << batch.err;
    EXPECT_FALSE(Has(batch.err, "\r")) << "no progress line when standard error is not a terminal";
    for (const std::string& name : names) {
        // Takes off the 5 characters of "pics/" and the 4 of the extension, so pics/sub/p3.bmp
        // becomes sub/p3.txt. The output keeps the path below the folder given to -r.
        const std::string relative = name.substr(5, name.size() - 5 - 4) + ".txt";
        if (name == damaged) {
            EXPECT_FALSE(std::filesystem::exists("out/" + relative));
            continue;
        }
        // The batch seed is made from the bare file name with its extension, so p3.bmp counts and
        // pics/sub/ does not. Hashing the whole path would give other art.
        const std::string file = name.substr(name.rfind('/') + 1);
        const ShellRun single = Shell("\"$CLI\" convert --block 2 --seed " +
                                      std::to_string(DocumentedBatchSeed(77, file)) + " " + name);
        ASSERT_EQ(single.exitCode, 0) << name;
        EXPECT_EQ(folder.Read("out/" + relative), single.out) << name;
    }
    EXPECT_FALSE(std::filesystem::exists("out/.hidden"));
    EXPECT_FALSE(std::filesystem::exists("out/notes.txt"));

    // One worker or many, beside the pictures or in the out folder: the same bytes.
    const ShellRun serial = Shell("\"$CLI\" convert --seed 77 --block 2 -j 1 pics/p2.jpg pics/p4.jpg pics/sub/p3.bmp");
    EXPECT_EQ(serial.exitCode, 0) << serial.err;
    // With no --outdir the texts land beside their pictures. They still equal the first batch's,
    // since a picture's seed depends on neither the worker count nor the output folder.
    EXPECT_EQ(folder.Read("pics/p2.txt"), folder.Read("out/p2.txt"));
    EXPECT_EQ(folder.Read("pics/sub/p3.txt"), folder.Read("out/sub/p3.txt"));
    // Two pictures that would write the same file: the second is refused, the first written.
    folder.Write("pics/p2.bmp", folder.Read("pics/p1.bmp"));
    // Both names lose their extension and lead to clash/p2.txt. The one named first on the command
    // line keeps the output, even with workers running side by side.
    const ShellRun clash = Shell("\"$CLI\" convert --seed 77 --block 2 --outdir clash pics/p2.jpg pics/p2.bmp");
    EXPECT_EQ(clash.exitCode, 1);
    EXPECT_TRUE(Has(clash.err, "tessarune-cli: pics/p2.bmp: ファイル clash/p2.txt は他の画像の出力と重なります")) << clash.err;
    EXPECT_EQ(folder.Read("clash/p2.txt"), folder.Read("out/p2.txt"));
}

TEST_F(ConvertOptions, BatchOverManyFoldersLeavesNothingWritableByOthers)
{
    // Each worker makes its picture's folder under out/ and saves into it while the others do
    // the same: every folder and file gets the modes the creation mask 022 gives, whatever
    // the workers do side by side. Three runs, as the moments they meet differ from run to run.
    const std::string picture = EncodeBmp24(4, 3, MakeRgbPixels(4, 3, 5));
    // One small picture in each of 200 folders makes creating folders and files most of the work,
    // which gives the four workers many chances to meet.
    for (int i = 0; i < 200; ++i) {
        std::filesystem::create_directories("in/d" + std::to_string(i));
        folder.Write("in/d" + std::to_string(i) + "/p.bmp", picture);
    }
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        // The folders must be missing at the start of each run, or nothing would be created and
        // the modes would be those of the run before.
        std::filesystem::remove_all("out");
        const ShellRun batch = Shell("umask 022; \"$CLI\" convert --seed 1 -r in --outdir out -j 4 --block 1");
        ASSERT_EQ(batch.exitCode, 0) << batch.err;
        int entries = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator("out")) {
            struct stat st {};
            // lstat looks at the entry itself, so a symbolic link would not pass under its
            // target's mode.
            ASSERT_EQ(::lstat(entry.path().c_str(), &st), 0);
            // The mask 022 leaves 0777 as 0755 for folders and 0666 as 0644 for files. The & 0777
            // drops the file type bits first.
            EXPECT_EQ(st.st_mode & 0777, S_ISDIR(st.st_mode) ? 0755U : 0644U) << entry.path();
            ++entries;
        }
        // 200 folders with one file each; the iterator does not count out itself. This also
        // catches a leftover temporary file or a missing output.
        EXPECT_EQ(entries, 400);
    }
}

TEST_F(ConvertOptions, ProgressLineOnlyOnATerminal)
{
    for (int i = 0; i < 6; ++i) {
        std::filesystem::copy_file("photo.jpg", "p" + std::to_string(i) + ".jpg");
    }
    // script(1) gives the command a terminal; its typescript is what the terminal showed.
    const ShellRun shown = Shell("script -qec '\"$CLI\" convert --seed 1 p0.jpg p1.jpg p2.jpg p3.jpg p4.jpg p5.jpg' /dev/null");
    EXPECT_EQ(shown.exitCode, 0) << shown.err;
    // The carriage return and ESC [ K go back to the start of the line and clear it, so each count
    // replaces the one before. 6/6 is the final count.
    EXPECT_TRUE(Has(shown.out, "\r\033[K6/6  ")) << shown.out;
    EXPECT_TRUE(Has(shown.out, "pictures/s")) << shown.out;
    // The single quotes keep $CLI from the outer bash; the shell that script starts expands it
    // from the exported variable.
    const ShellRun quiet = Shell("script -qec '\"$CLI\" convert -q --seed 1 --outdir quiet p0.jpg p1.jpg p2.jpg' /dev/null");
    EXPECT_EQ(quiet.exitCode, 0);
    EXPECT_FALSE(Has(quiet.out, "3/3")) << quiet.out;
}

TEST_F(ConvertOptions, AnInterruptLeavesNoPartialFile)
{
    // A batch interrupted at different moments: every output there is whole, and no
    // temporary file of a save stays behind.
    for (int i = 0; i < 12; ++i) {
        // Twelve equal pictures, large enough at block 1 that the signal can arrive in the middle
        // of the work.
        folder.Write("q" + std::to_string(i) + ".jpg", EncodeJpeg(800, 600, MakeRgbPixels(800, 600, 9), {}));
    }
    // Stands for the size of every output: 600 rows of 800 two-byte characters and a CR LF, 961200
    // bytes. The batch gives each name its own seed, so the characters differ and only the lengths
    // can be compared.
    const std::string whole = Shell("\"$CLI\" convert --block 1 --seed 5 q0.jpg").out;
    for (const int delayMs : {50, 200, 600}) {
        // Bash starts a background command in a script with SIGINT ignored, so the signal takes
        // effect only because the program sets its own handling. The outputs go to files, which
        // leaves the echoed status alone on standard output for stoi.
        const ShellRun run = Shell("\"$CLI\" convert --block 1 --seed 5 -j 2 --outdir out q*.jpg & pid=$!; sleep " +
                                   std::to_string(delayMs / 1000.0) + "; kill -INT $pid; wait $pid; echo $?");
        const int status = std::stoi(run.out);
        // 130 is 128 + 2, the shell's way of showing SIGINT; 0 means that the batch ended before
        // the signal came. The timing allows either.
        EXPECT_TRUE(status == 130 || status == 0) << status;
        // An early interrupt can come before the output folder is made, which is just as good an
        // outcome.
        if (std::filesystem::exists("out")) {
            for (const auto& entry : std::filesystem::directory_iterator("out")) {
                const std::string name = entry.path().filename().string();
                EXPECT_NE(name[0], '.') << "a save's temporary file stayed: " << name;
                EXPECT_EQ(std::filesystem::file_size(entry.path()), whole.size()) << name;
            }
            // Removed so that the next delay is judged by its own files alone.
            std::filesystem::remove_all("out");
        }
    }
    // One picture to a file: the same.
    const ShellRun single = Shell("\"$CLI\" convert --block 1 --seed 5 -o art.txt q0.jpg & pid=$!; sleep 0.05; "
                                  "kill -INT $pid; wait $pid; echo $?");
    // The output is either missing or complete. The content can be compared here, as a single
    // picture uses seed 5 unchanged, like the reference run.
    EXPECT_TRUE(!std::filesystem::exists("art.txt") || folder.Read("art.txt") == whole);
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        EXPECT_NE(entry.path().filename().string().rfind(".art.txt", 0), 0U) << entry.path();
    }
}

TEST(ConvertCompletion, OffersEveryOptionTheUsageLists)
{
    std::ifstream file(std::string(TESSARUNE_SOURCE_DIR) + "/data/completion/tessarune-cli.bash");
    const std::string completion((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(completion.empty());
    for (const char* command : {"convert", "measure", "build-table", "trim", "render"}) {
        EXPECT_TRUE(Has(completion, command)) << command;
        // The help text is the list of options to check, so an option added to the help must also
        // be added to the completion file for this test to pass.
        const std::string help = Shell(std::string("\"$CLI\" ") + command + " --help").out;
        // "  -j, --jobs N": the alias and the name.
        const std::regex optionLine("(^|\n)  (-[a-z]), (--[a-z0-9-]+)|(^|\n)  (--?[a-z0-9-]+)");
        std::string listed;
        for (std::sregex_iterator it(help.begin(), help.end(), optionLine), end; it != end; ++it) {
            // Group 2 is the short alias, 3 the long name beside it and 5 an option standing
            // alone; groups 1 and 4 hold only the line start. A line matches one of the two forms,
            // so the groups of the other are skipped.
            for (const int group : {2, 3, 5}) {
                if (!(*it)[group].matched) {
                    continue;
                }
                const std::string name = (*it)[group].str();
                // The name must stand between blanks, quotes or a line end, so a longer option
                // that contains it does not count. Names consist of letters, digits and hyphens,
                // so they need no escaping in the pattern.
                EXPECT_TRUE(std::regex_search(completion, std::regex("[ \"]" + name + "[ \"\n]"))) << command << " " << name;
                listed += name + " ";
            }
        }
        // If the pattern stopped matching the help's layout, the loop would check nothing and
        // pass; finding --help shows that it still reads the list.
        EXPECT_TRUE(Has(listed, "--help")) << command;
    }
}

TEST_F(ConvertOptions, FullContrastMixesTheRowsAroundAGapWhereTheTableMappingLendsOne)
{
    // Rows 0 (the full-width space) and 10 (■) hold characters, 1..9 none. A flat grey of
    // tone 128 asks for row 5: the table's mapping lends it the lighter of the two equally
    // near rows, the space, for every block; full mixes the two half and half.
    std::string table = "0,\x81\x40,,,,,,,,\r\n";
    // These rows are present but have nine empty cells, so the gap lies in the characters and not
    // in the row numbers.
    for (int r = 1; r < 10; ++r) {
        table += std::to_string(r) + ",,,,,,,,,\r\n";
    }
    table += "10,\x81\xa1,,,,,,,,\r\n";
    folder.Write("gap.dll", table);
    // 40 x 8 pixels at block 2 make 20 x 4 = 80 characters, all from the same tone.
    folder.Write("grey.bmp", EncodeBmp24(40, 8, std::vector<std::uint8_t>(40 * 8 * 3, 128)));
    // No --seed is given, so the checks must hold without one. Each filled row offers a single
    // character, which leaves no choice within a row.
    const std::string base = "\"$CLI\" convert --set gap.dll --block 2 --encoding sjis";
    const ShellRun byTable = Shell(base + " grey.bmp");
    ASSERT_EQ(byTable.exitCode, 0) << byTable.err;
    const ShellRun full = Shell(base + " --contrast full grey.bmp");
    ASSERT_EQ(full.exitCode, 0) << full.err;
    // Leaving --contrast out means table, so both runs must give the same bytes.
    EXPECT_EQ(Shell(base + " --contrast table grey.bmp").out, byTable.out);
    // Counts a two-byte character. Line ends are taken out and the text is read in steps of 2, so
    // the second byte of one character and the first of the next are never taken for a pair. This
    // needs art made wholly of two-byte characters, as the gap set gives.
    const auto count = [](const std::string& art, const char* character) {
        std::string characters;
        for (const char c : art) {
            if (c != '\r' && c != '\n') {
                characters += c;
            }
        }
        std::size_t n = 0;
        for (std::size_t i = 0; i + 1 < characters.size(); i += 2) {
            n += characters.compare(i, 2, character) == 0 ? 1 : 0;
        }
        return n;
    };
    EXPECT_EQ(count(byTable.out, "\x81\xa1"), 0U);
    EXPECT_EQ(count(byTable.out, "\x81\x40"), 80U);
    // Exactly half of the 80, so full contrast must balance the two rows over the picture; a
    // separate random draw for each block would seldom hit 40.
    EXPECT_EQ(count(full.out, "\x81\xa1"), 40U);
    EXPECT_EQ(count(full.out, "\x81\x40"), 40U);
}

// --bold draws the same grid with more ink in every drawn format, asks a page for bold, and
// makes the fine rule pick by the inks of the bold drawing (kept in their own file); the
// standard rule picks by the table alone, so its text does not change.
TEST_F(ConvertOptions, BoldDrawsDarkerAndTheFineRulePicksByBoldInk)
{
    // The measured inks go to a cache inside the scratch folder, so the runs neither use nor
    // change the user's own cache.
    const std::string base = "XDG_CACHE_HOME=\"$PWD/cache\" \"$CLI\" convert --seed 3 --block 4 ";
    // Returns the image size and the sum of 255 - grey over its pixels, so white adds 0 and black
    // 255. Rows are read through constScanLine because of their padding.
    const auto darkness = [this](const std::string& file) {
        const QImage image = QImage::fromData(QByteArray::fromStdString(folder.Read(file))).convertToFormat(QImage::Format_Grayscale8);
        long long sum = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                sum += 255 - image.constScanLine(y)[x];
            }
        }
        return std::pair{image.size(), sum};
    };
    for (const char* format : {"png", "jpg"}) {
        const std::string ext = format;
        ASSERT_EQ(Shell(base + "--format " + ext + " -o regular." + ext + " photo.bmp").exitCode, 0);
        const ShellRun bold = Shell(base + "--bold --format " + ext + " -o bold." + ext + " photo.bmp");
        ASSERT_EQ(bold.exitCode, 0) << bold.err;
        const auto [regularSize, regularInk] = darkness("regular." + ext);
        const auto [boldSize, boldInk] = darkness("bold." + ext);
        // The sums can only be compared when both images have the same size, so that is checked as
        // well.
        EXPECT_EQ(boldSize, regularSize) << format;
        // Bold must have over 25 % more ink, which small differences from smoothing or JPEG would
        // not reach. Multiplying before dividing keeps the integer limit exact to the unit.
        EXPECT_GT(boldInk, regularInk * 5 / 4) << format;
    }
    EXPECT_TRUE(Has(Shell(base + "--bold --format html photo.bmp").out, "line-height: 1; font-weight: bold; }"));
    EXPECT_FALSE(Has(Shell(base + "--format html photo.bmp").out, "font-weight"));

    EXPECT_EQ(Shell(base + "--bold photo.bmp").out, Shell(base + "photo.bmp").out);
    const ShellRun fine = Shell(base + "--pick fine photo.bmp");
    const ShellRun fineBold = Shell(base + "--pick fine --bold photo.bmp");
    ASSERT_EQ(fineBold.exitCode, 0) << fineBold.err;
    EXPECT_NE(fineBold.out, fine.out);
    // The bold inks have a file of their own, so a bold run and a regular one do not overwrite
    // each other's measurements.
    EXPECT_FALSE(folder.Read("cache/tessarune/glyph-ink-bold").empty());

    // One text is drawn twice by render, so the difference in ink comes from --bold alone and not
    // from other characters.
    ASSERT_EQ(Shell(base + "-o art.txt photo.bmp").exitCode, 0);
    ASSERT_EQ(Shell("\"$CLI\" render -o regular.jpg art.txt").exitCode, 0);
    ASSERT_EQ(Shell("\"$CLI\" render --bold -o bold.jpg art.txt").exitCode, 0);
    EXPECT_GT(darkness("bold.jpg").second, darkness("regular.jpg").second * 5 / 4);
}
