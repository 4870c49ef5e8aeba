// tessarune-cli convert as a person runs it in a terminal: a pseudo-terminal made by
// script(1), sized with stty, against the same run into a pipe; its options as typed; its
// standard error; and file names that are not UTF-8.

#include "cli/CliFixtures.h"
#include "support/PictureFixtures.h"
#include "platform/ShiftJis.h"
#include "support/TempFolder.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace {

// The command line run on a terminal of cols x rows cells, in the locale given. The terminal
// passes bytes through as they are written (-onlcr), so what it shows is what was written.
ShellRun OnTerminal(int cols, int rows, const std::string& locale, const std::string& command)
{
    const std::string inner = "stty cols " + std::to_string(cols) + " rows " + std::to_string(rows) +
                              " -onlcr; env LC_ALL=" + locale + " " + command;
    std::string quoted;
    for (const char c : inner) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return Shell("script -qec '" + quoted + "' /dev/null");
}

void WritePictures(const TempFolder& folder)
{
    folder.Write("MSG.dll", SampleSetFileBytes());
    folder.Write("photo.jpg", EncodeJpeg(160, 120, MakeRgbPixels(160, 120, 4), {}));
}

// An 8 x 6 grey TIFF, uncompressed, with a tag of the private range that libtiff does not
// know: it warns and reads on.
std::string TiffWithUnknownTag()
{
    std::string strip;
    for (int i = 0; i < 48; ++i) {
        strip += static_cast<char>(i * 5);
    }
    return HandMadeTiff({{256, 3, 8}, {257, 3, 6}, {258, 3, 8}, {259, 3, 1}, {262, 3, 1},
                         {273, 4, 8 + 2 + 10 * 12 + 4}, {277, 3, 1}, {278, 3, 6}, {279, 4, 48}, {65000, 3, 7}},
                        strip);
}

int Lines(const std::string& text)
{
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

}  // namespace

TEST(CliTerminal, UtfEightWithLineFeedsOnlyForAUtfEightTerminal)
{
    TempFolder folder;
    WritePictures(folder);
    const std::string saved = Shell("\"$CLI\" convert --seed 2 --columns 12 photo.jpg").out;
    ASSERT_FALSE(saved.empty());
    const std::string utf8 = WithLfLineEnds(SjisToUtf8(saved));
    const struct {
        const char* locale;
        const char* options;
        std::string shown;
    } cases[] = {
        {"C.UTF-8", "", utf8},
        {"C.UTF-8", "--crlf", SjisToUtf8(saved)},
        {"C.UTF-8", "--encoding sjis", saved},
        {"C", "", saved},
        // A UTF-8 locale that this system has no data for still names the terminal's encoding.
        {"xx_YY.UTF-8", "", utf8},
        {"POSIX", "--lf", WithLfLineEnds(saved)},
        // A pipe or a file on the way keeps the bytes the window reads.
        {"C.UTF-8", "| cat", saved},
        {"C.UTF-8", "-o art.txt && cat art.txt", saved},
    };
    for (const auto& c : cases) {
        const std::string command = "\"$CLI\" convert --seed 2 --columns 12 photo.jpg " + std::string(c.options);
        const ShellRun run = OnTerminal(80, 24, c.locale, command);
        EXPECT_EQ(run.exitCode, 0) << c.locale << " " << c.options << "\n" << run.out;
        EXPECT_EQ(run.out, c.shown) << c.locale << " " << c.options;
    }
    EXPECT_EQ(folder.Read("art.txt"), saved);
}

TEST(CliTerminal, ArtIsFittedToTheTerminalUnlessASizeIsGiven)
{
    TempFolder folder;
    WritePictures(folder);
    // cols x rows of the terminal, and the --columns and --rows whose art it must show: a
    // character takes two cells, and one line stays for the prompt.
    const struct {
        int cols;
        int rows;
        const char* sized;
    } cases[] = {
        {80, 24, "--columns 40 --rows 23"},
        {41, 40, "--columns 20 --rows 39"},
        {200, 6, "--columns 100 --rows 5"},
        {1, 2, "--columns 1 --rows 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sized);
        const ShellRun shown = OnTerminal(c.cols, c.rows, "C", "\"$CLI\" convert --seed 3 photo.jpg");
        const ShellRun sized = Shell(std::string("\"$CLI\" convert --seed 3 ") + c.sized + " photo.jpg");
        EXPECT_EQ(shown.exitCode, 0) << shown.out;
        EXPECT_EQ(shown.out, sized.out);
        EXPECT_LE(Lines(shown.out), c.rows - 1 > 0 ? c.rows - 1 : 1);
        // --fit in a pipe fits to the terminal that standard error still is.
        const ShellRun fitted = OnTerminal(c.cols, c.rows, "C", "\"$CLI\" convert --seed 3 --fit photo.jpg | cat");
        EXPECT_EQ(fitted.out, sized.out);
    }
    // A size given wins over the terminal; --width counts cells, two a character.
    for (const char* size : {"--block 3", "--columns 7", "--rows 4", "--width 15"}) {
        const ShellRun shown = OnTerminal(30, 8, "C", std::string("\"$CLI\" convert --seed 3 ") + size + " photo.jpg");
        const ShellRun piped = Shell(std::string("\"$CLI\" convert --seed 3 ") + size + " photo.jpg");
        EXPECT_EQ(shown.out, piped.out) << size;
    }
    EXPECT_EQ(Shell("\"$CLI\" convert --seed 3 --width 15 photo.jpg").out,
              Shell("\"$CLI\" convert --seed 3 --columns 7 photo.jpg").out);
}

TEST(CliTerminal, InvertPicksAsForTheNegativePicture)
{
    TempFolder folder;
    folder.Write("MSG.dll", SampleSetFileBytes());
    std::vector<std::uint8_t> grey(3 * 48 * 36);
    std::vector<std::uint8_t> negative(grey.size());
    const std::vector<std::uint8_t> noise = MakeRgbPixels(48, 36, 11);
    for (std::size_t i = 0; i < grey.size(); i += 3) {
        for (int k = 0; k < 3; ++k) {
            grey[i + k] = noise[i];
            negative[i + k] = static_cast<std::uint8_t>(255 - noise[i]);
        }
    }
    folder.Write("grey.bmp", EncodeBmp24(48, 36, grey));
    folder.Write("negative.bmp", EncodeBmp24(48, 36, negative));
    for (const char* options : {"--block 1", "--block 2", "--block 5", "--block 4 --pick fine"}) {
        // The fine rule's measured inks are kept in the scratch folder.
        const std::string base = std::string("XDG_CACHE_HOME=\"$PWD/cache\" \"$CLI\" convert --seed 9 ") + options;
        const ShellRun inverted = Shell(base + " --invert grey.bmp");
        EXPECT_EQ(inverted.exitCode, 0) << inverted.err;
        EXPECT_EQ(inverted.out, Shell(base + " negative.bmp").out) << options;
        EXPECT_NE(inverted.out, Shell(base + " grey.bmp").out) << options;
    }
}

TEST(CliTerminal, ShortOptionsBundleAndArgumentErrorsTakeTwoLines)
{
    TempFolder folder;
    WritePictures(folder);
    folder.Write("second.jpg", EncodeJpeg(40, 30, MakeRgbPixels(40, 30, 5), {}));
    const std::string spaced = Shell("\"$CLI\" convert --seed 4 -j 1 -o - photo.jpg").out;
    for (const char* bundled : {"-j1 -o- photo.jpg", "-qj1 -o - photo.jpg", "-qj 1 photo.jpg", "--jobs=1 photo.jpg"}) {
        const ShellRun run = Shell(std::string("\"$CLI\" convert --seed 4 ") + bundled);
        EXPECT_EQ(run.exitCode, 0) << bundled << ": " << run.err;
        EXPECT_EQ(run.out, spaced) << bundled;
    }
    const ShellRun batch = Shell("\"$CLI\" convert --seed 4 -qvfj2 --outdir out photo.jpg second.jpg");
    EXPECT_EQ(batch.exitCode, 0) << batch.err;
    EXPECT_NE(batch.err.find("tessarune-cli convert: second.jpg: block size"), std::string::npos) << batch.err;
    EXPECT_TRUE(std::filesystem::exists("out/second.txt"));

    const struct {
        const char* args;
        const char* why;
    } wrong[] = {
        {"convert -qx photo.jpg", "convert: unknown option '-x'"},
        {"convert -xq photo.jpg", "convert: unknown option '-xq'"},
        {"convert -vv photo.jpg", "convert: --verbose is given twice"},
        {"convert -qj", "convert: -j needs a value"},
        {"convert -q=1 photo.jpg", "convert: unknown option '-='"},
        {"convert --quiet=1 photo.jpg", "convert: --quiet takes no value"},
        {"convert --width 1 photo.jpg", "convert: --width needs a whole number 2 .. 2000000, not '1'"},
        {"convert --width 8 --columns 3 photo.jpg", "convert: --columns and --width cannot be given together"},
        {"convert --fit --rows 3 photo.jpg", "convert: --fit and --columns, --rows or --width cannot be given together"},
        {"convert --block 3 --width 9 photo.jpg", "convert: --block and --width or --fit cannot be given together"},
        {"convert --fit photo.jpg < /dev/null", "convert: --fit needs a terminal"},
        {"trim -x front art.txt", "trim: unknown option '-x'"},
    };
    for (const auto& c : wrong) {
        const ShellRun run = Shell(std::string("\"$CLI\" ") + c.args + " 2>&1 >/dev/null | cat");
        const std::string command = std::string(c.args).substr(0, std::string(c.args).find(' '));
        EXPECT_EQ(run.out.rfind(std::string("tessarune-cli ") + c.why, 0), 0U) << c.args << "\n" << run.out;
        EXPECT_EQ(Lines(run.out), 2) << c.args << "\n" << run.out;
        EXPECT_NE(run.out.find("\n詳しくは tessarune-cli " + command + " --help\n"), std::string::npos) << run.out;
        EXPECT_EQ(Shell(std::string("\"$CLI\" ") + c.args + " > /dev/null 2>&1 < /dev/null").exitCode, 2) << c.args;
    }
    const ShellRun unknown = Shell("\"$CLI\" frob");
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_EQ(unknown.err, "tessarune-cli: unknown command 'frob'\n詳しくは tessarune-cli --help\n");
}

TEST(CliTerminal, StandardErrorCarriesOnlyTheProgramsOwnMessages)
{
    TempFolder folder;
    WritePictures(folder);
    folder.Write("art.txt", Utf8ToSjis("一二\r\n三四\r\n"));
    // A PNG whose text chunk fails its check (libpng warns and reads on) and a TIFF with a
    // tag libtiff does not know (it warns and reads on).
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(qRgb(90, 160, 30));
    std::string png = EncodeQtPicture(image, "png");
    png.insert(33, std::string("\0\0\0\x0a" "tEXtComment\0hi\0\0\0\0", 22));
    folder.Write("warns.png", png);
    folder.Write("warns.tif", TiffWithUnknownTag());
    std::filesystem::create_directory("tmp");
    const std::string quiet = "env -u XDG_RUNTIME_DIR TMPDIR=\"$PWD/tmp\" \"$CLI\" ";
    for (const char* command : {"convert --format png -o a.png photo.jpg", "convert --format pdf -o a.pdf photo.jpg",
                                "render art.txt", "convert -o warns.txt warns.png", "convert -o tif.txt warns.tif"}) {
        const ShellRun run = Shell(quiet + command);
        EXPECT_EQ(run.exitCode, 0) << command;
        EXPECT_EQ(run.err, "") << command;
    }
    // The private runtime folder made for drawing is gone afterwards.
    EXPECT_TRUE(std::filesystem::is_empty("tmp"));
    // -v lets the libraries speak.
    const ShellRun verbose = Shell("\"$CLI\" convert -v -o warns.txt warns.png");
    EXPECT_NE(verbose.err.find("libpng warning"), std::string::npos) << verbose.err;
    EXPECT_NE(verbose.err.find("tessarune-cli convert: warns.png: block size"), std::string::npos);
    EXPECT_NE(Shell("\"$CLI\" convert -v -o tif.txt warns.tif").err.find("65000"), std::string::npos);
}

TEST(CliTerminal, NamesThatAreNotUtfEightOpenAndNameTheirOutputs)
{
    TempFolder folder;
    WritePictures(folder);
    QImage image(60, 40, QImage::Format_RGB32);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 60; ++x) {
            image.setPixel(x, y, qRgb(x * 4, y * 6, (x * y) % 256));
        }
    }
    folder.Write("shot.png", EncodeQtPicture(image, "png"));
    ASSERT_EQ(Shell("cp photo.jpg $'caf\\xe9.jpg' && cp shot.png $'sh\\xf6t.png'").exitCode, 0);
    for (const char* options : {"--columns 10", "--rows 3", "--block 4", ""}) {
        for (const auto& [plain, latin1] : {std::pair<std::string, std::string>{"photo.jpg", "$'caf\\xe9.jpg'"},
                                            {"shot.png", "$'sh\\xf6t.png'"}}) {
            const std::string base = std::string("\"$CLI\" convert --seed 6 ") + options + " ";
            const ShellRun named = Shell(base + latin1);
            EXPECT_EQ(named.exitCode, 0) << options << " " << latin1 << ": " << named.err;
            EXPECT_EQ(named.out, Shell(base + plain).out) << options << " " << latin1;
        }
    }
    // Each output is named from the picture's own bytes.
    ASSERT_EQ(Shell("\"$CLI\" convert -q --seed 6 --format png $'caf\\xe9.jpg' $'sh\\xf6t.png'").exitCode, 0);
    ASSERT_EQ(Shell("\"$CLI\" convert --seed 6 -o $'caf\\xe9.txt' $'caf\\xe9.jpg' && "
                    "\"$CLI\" render $'caf\\xe9.txt'")
                  .exitCode,
              0);
    for (const char* made : {"caf\xe9_P.png", "sh\xf6t_P.png", "caf\xe9.txt", "caf\xe9_P.Jpg"}) {
        EXPECT_TRUE(std::filesystem::exists(made)) << made;
    }
}
