// tessarune-cli convert as a person runs it again and again: rows that line up in a terminal,
// batches run a second time, folders that cannot be read, and the messages of pictures and
// names that cannot be converted.

#include "cli/CliFixtures.h"
#include "support/PictureFixtures.h"
#include "support/TempFolder.h"

#include <QImage>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The cells each line takes as glibc's wcswidth counts them in a UTF-8 locale (characters of
// ambiguous width one cell, as most Linux terminals draw them); -1 for a line that is not
// valid UTF-8 or holds a character that is not printable.
std::vector<int> LineWidths(const std::string& utf8)
{
    const std::string saved = std::setlocale(LC_CTYPE, nullptr);
    std::setlocale(LC_CTYPE, "C.UTF-8");
    std::vector<int> widths;
    std::size_t at = 0;
    while (at < utf8.size()) {
        const std::size_t end = utf8.find('\n', at);
        const std::string line = utf8.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? utf8.size() : end + 1;
        std::wstring wide(line.size() + 1, L'\0');
        const std::size_t n = std::mbstowcs(wide.data(), line.c_str(), wide.size());
        widths.push_back(n == static_cast<std::size_t>(-1) ? -1 : ::wcswidth(wide.c_str(), n));
    }
    std::setlocale(LC_CTYPE, saved.c_str());
    return widths;
}

// Runs the command on a pseudo-terminal of 80 x 24 cells in the C.UTF-8 locale; the terminal
// passes the bytes through as written.
ShellRun OnUtf8Terminal(const std::string& command)
{
    const std::string inner = "stty cols 80 rows 24 -onlcr; env LC_ALL=C.UTF-8 " + command;
    std::string quoted;
    for (const char c : inner) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return Shell("script -qec '" + quoted + "' /dev/null");
}

std::string Md5(const std::string& path)
{
    return Shell("md5sum < '" + path + "'").out;
}

// Every regular file under the folder, by path, with its checksum.
std::map<std::string, std::string> FilesUnder(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            files[entry.path().string()] = Md5(entry.path().string());
        }
    }
    return files;
}

std::string StripesPng(int width, int height)
{
    std::vector<int> tones;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            tones.push_back((x * 255 / width + (y / 8) * 40) % 256);
        }
    }
    return EncodeQtPicture(GreyImage(width, height, tones), "png");
}

// A valid 4 x 4 TIFF of one 64-bit floating point sample a pixel, which Qt's reader does not
// read.
std::string Float64Tiff()
{
    std::string strip;
    const unsigned char half[8] = {0, 0, 0, 0, 0, 0, 0xE0, 0x3F};  // 0.5, little-endian
    for (int i = 0; i < 16; ++i) {
        strip.append(reinterpret_cast<const char*>(half), 8);
    }
    return HandMadeTiff({{256, 3, 4}, {257, 3, 4}, {258, 3, 64}, {259, 3, 1}, {262, 3, 1},
                         {273, 4, 8 + 2 + 10 * 12 + 4}, {277, 3, 1}, {278, 3, 4}, {279, 4, 128}, {339, 3, 3}},
                        strip);
}

}  // namespace

TEST(ConvertRerun, UtfEightRowsTakeTheSameCellsInEveryTerminal)
{
    TempFolder folder;
    ::setenv("XDG_CACHE_HOME", (folder.Path() + "/cache").c_str(), 1);
    fs::copy_file(std::string(TESSARUNE_SOURCE_DIR) + "/data/MSG.dll", "MSG.dll");
    folder.Write("noise.jpg", EncodeJpeg(150, 110, MakeRgbPixels(150, 110, 5), {}));
    folder.Write("stripes.png", StripesPng(180, 120));
    folder.Write("dark.bmp", EncodeBmp24(90, 90, MakeRgbPixels(90, 90, 9)));
    for (const char* picture : {"noise.jpg", "stripes.png", "dark.bmp"}) {
        for (const char* pick : {"standard", "fine"}) {
            const std::string command = std::string("\"$CLI\" convert --seed 7 --pick ") + pick + " --columns 30 ";
            const std::string what = std::string(picture) + " " + pick;
            // Fitted on a terminal, and converted to UTF-8 into a pipe: every row 2 cells a
            // character, as many as the art has columns.
            for (const ShellRun& run : {OnUtf8Terminal(command + picture), Shell(command + "--encoding utf-8 " + picture)}) {
                ASSERT_EQ(run.exitCode, 0) << what << run.err << run.out;
                const std::vector<int> widths = LineWidths(run.out);
                ASSERT_GT(widths.size(), 3U) << what;
                for (std::size_t i = 0; i < widths.size(); ++i) {
                    EXPECT_EQ(widths[i], 2 * 30) << what << " line " << i;
                }
            }
            // --ambiguous-wide keeps the whole table: the default table's Greek, Cyrillic and
            // box drawing show, so the rows come out short where glibc counts one cell.
            const ShellRun kept = Shell(command + "--encoding utf-8 --ambiguous-wide " + picture);
            ASSERT_EQ(kept.exitCode, 0) << kept.err;
            int shortRows = 0;
            for (const int width : LineWidths(kept.out)) {
                shortRows += width > 0 && width < 60 ? 1 : 0;
            }
            EXPECT_GT(shortRows, 0) << what;
        }
    }
    // Shift-JIS keeps the whole table, byte for byte what the window's bytes are with and
    // without the new option.
    const std::string sjis = Shell("\"$CLI\" convert --seed 7 --columns 30 noise.jpg").out;
    EXPECT_EQ(Shell("\"$CLI\" convert --seed 7 --columns 30 --ambiguous-wide noise.jpg").out, sjis);
    EXPECT_EQ(Shell("\"$CLI\" convert --seed 7 --columns 30 --encoding utf-8 --ambiguous-wide noise.jpg | "
                    "iconv -f UTF-8 -t CP932 | sed 's/$/\\r/'").out,
              sjis);
    ::unsetenv("XDG_CACHE_HOME");
}

TEST(ConvertRerun, ABatchRunAgainConvertsTheSamePicturesAndKeepsItsFiles)
{
    TempFolder folder;
    folder.Write("MSG.dll", SampleSetFileBytes());
    fs::create_directories("photos/sub");
    folder.Write("photos/rocket.jpg", EncodeJpeg(64, 48, MakeRgbPixels(64, 48, 1), {}));
    folder.Write("photos/sub/cat.png", StripesPng(40, 40));
    folder.Write("photos/sub/cat.txt", "a cat's notes");  // its own outputs are named after it too
    // A picture whose name only looks like an output, with no picture of its own beside it.
    folder.Write("photos/alone_P.png", StripesPng(30, 30));

    struct Case {
        const char* command;
        int status;
        std::vector<std::string> messages;  // each on standard error
        std::set<std::string> written;      // files new or changed since the step before
    };
    const Case cases[] = {
        {"convert -q -r -f --format png photos", 0, {},
         {"photos/rocket_P.png", "photos/sub/cat_P.png", "photos/alone_P_P.png"}},
        // Run again: the same three pictures, replaced, and no NAME_P_P.png of its own outputs.
        {"convert -q -r -f --format png photos", 0, {},
         {"photos/rocket_P.png", "photos/sub/cat_P.png", "photos/alone_P_P.png"}},
        {"convert -q -r --outdir photos/art photos", 0, {},
         {"photos/art/rocket.txt", "photos/art/sub/cat.txt", "photos/art/alone_P.txt"}},
        // Twice with --outdir inside the folder: nothing under it is taken as a picture; kept
        // files are counted apart from the failures, and nothing changes.
        {"convert -q -r --outdir photos/art photos", 1,
         {"ファイル photos/art/rocket.txt は既にあります。置き換えるには --force を付けてください",
          "3 枚の画像は出力が既にあるため変換しませんでした"},
         {}},
        {"convert -r -u --outdir photos/art photos", 0, {"3 枚の画像は出力が最新のため変換しませんでした"}, {}},
        {"touch -d '+1 min' photos/rocket.jpg && \"$CLI\" convert -q -r -u --outdir photos/art photos", 0, {},
         {"photos/rocket.jpg", "photos/art/rocket.txt"}},
        {"convert -q -r -u -f photos", 2, {"--force and --update cannot be given together"}, {}},
    };
    std::map<std::string, std::string> before = FilesUnder("photos");
    for (const Case& c : cases) {
        const std::string line = std::string(c.command).rfind("convert", 0) == 0
                                     ? std::string("\"$CLI\" ") + c.command
                                     : std::string(c.command);
        const ShellRun run = Shell(line);
        EXPECT_EQ(run.exitCode, c.status) << c.command << "\n" << run.err;
        for (const std::string& message : c.messages) {
            EXPECT_NE(run.err.find(message), std::string::npos) << c.command << "\n" << run.err;
        }
        EXPECT_EQ(run.err.find("変換できませんでした"), std::string::npos) << c.command << "\n" << run.err;
        const std::map<std::string, std::string> after = FilesUnder("photos");
        std::set<std::string> changed;
        for (const auto& [path, sum] : after) {
            const auto was = before.find(path);
            if (was == before.end() || was->second != sum || std::string(c.command).find("-f ") != std::string::npos) {
                changed.insert(path);
            }
        }
        // A forced run writes the same art again (the seed is the clock's), so its files are
        // taken as written; every other step must leave the others' checksums alone.
        std::set<std::string> expected(c.written.begin(), c.written.end());
        if (std::string(c.command).find("-f ") != std::string::npos) {
            for (const auto& [path, sum] : after) {
                if (c.written.count(path) == 0) {
                    EXPECT_EQ(before.count(path), 1U) << c.command << " wrote " << path;
                    EXPECT_EQ(before[path], sum) << c.command << " changed " << path;
                }
            }
            for (const std::string& path : c.written) {
                EXPECT_EQ(after.count(path), 1U) << c.command << " did not write " << path;
            }
        } else {
            for (const std::string& path : changed) {
                EXPECT_EQ(expected.count(path), 1U) << c.command << " wrote " << path;
            }
            for (const std::string& path : expected) {
                if (path != "photos/rocket.jpg") {
                    EXPECT_EQ(changed.count(path), 1U) << c.command << " did not write " << path;
                }
            }
        }
        before = after;
    }
}

TEST(ConvertRerun, NamesFoldersAndPicturesThatCannotBeConverted)
{
    TempFolder folder;
    folder.Write("MSG.dll", SampleSetFileBytes());
    fs::create_directories("photos.d");
    const std::string jpeg = EncodeJpeg(64, 48, MakeRgbPixels(64, 48, 3), {});
    folder.Write("cut.jpg", jpeg.substr(0, jpeg.size() / 2));
    folder.Write("float.tif", Float64Tiff());
    folder.Write("wide.png", StripesPng(300, 1));
    folder.Write("tall.png", StripesPng(1, 300));
    struct Case {
        const char* command;
        int status;
        const char* message;  // the whole of standard error
        bool writesArt;       // art.txt is written
    };
    const Case cases[] = {
        {"convert photos.d", 1, "tessarune-cli: photos.d はフォルダです。中の画像を変換するには -r を付けてください\n", false},
        {"convert nosuch.jpg", 1, "tessarune-cli: ファイル nosuch.jpg はありません\n", false},
        {"convert -r nosuchdir", 1,
         "tessarune-cli: ファイル nosuchdir はありません\ntessarune-cli: 1 / 1 枚の画像を変換できませんでした\n", false},
        {"convert -j1 --block 2 wide.png photos.d", 1,
         "tessarune-cli: wide.png: 画像 300 x 1 はブロック 2 より小さいため、文字絵になりません\n"
         "tessarune-cli: photos.d はフォルダです。中の画像を変換するには -r を付けてください\n"
         "tessarune-cli: 2 / 2 枚の画像を変換できませんでした\n",
         false},
        {"convert - < /dev/null", 1, "tessarune-cli: 標準入力は空です\n", false},
        {"convert -o art.txt cut.jpg", 1, "tessarune-cli: cut.jpg: JPEG エラー #43", false},
        {"convert -o art.txt float.tif", 1,
         "tessarune-cli: float.tif: 標本が 64 ビット浮動小数点数の TIFF 画像は読み込めません\n", false},
        {"convert -o art.txt --block 2 wide.png", 1,
         "tessarune-cli: wide.png: 画像 300 x 1 はブロック 2 より小さいため、文字絵になりません\n", false},
        {"convert -o art.txt --block 5 tall.png", 1,
         "tessarune-cli: tall.png: 画像 1 x 300 はブロック 5 より小さいため、文字絵になりません\n", false},
        {"convert -o art.txt --columns 1 tall.png", 0, "", true},
        // --block 0 asks for no art and gets the empty file, as ever.
        {"convert -o art.txt --block 0 wide.png", 0, "", true},
        {"--help > /dev/full", 1, "tessarune-cli: 標準出力に書き込めません。ディスクの空き容量が足りません\n", false},
        {"convert --help > /dev/full", 1, "tessarune-cli: 標準出力に書き込めません。ディスクの空き容量が足りません\n", false},
        {"--version > /dev/full", 1, "tessarune-cli: 標準出力に書き込めません。ディスクの空き容量が足りません\n", false},
        {"convert --help | head -c 1 > /dev/null", 0, "", false},
    };
    for (const Case& c : cases) {
        std::error_code ignored;
        fs::remove("art.txt", ignored);
        const ShellRun run = Shell(std::string("\"$CLI\" ") + c.command);
        EXPECT_EQ(run.exitCode, c.status) << c.command << "\n" << run.err;
        EXPECT_EQ(run.err.substr(0, std::string(c.message).size()), c.message) << c.command;
        if (std::string(c.message).back() == '\n') {
            EXPECT_EQ(run.err, c.message) << c.command;
        }
        EXPECT_EQ(fs::exists("art.txt"), c.writesArt) << c.command;
    }
    EXPECT_EQ(folder.Read("art.txt"), "");  // --block 0
}

TEST(ConvertRerun, AFolderThatCannotBeReadIsNamedAndTheWalkGoesOn)
{
    TempFolder folder;
    folder.Write("MSG.dll", SampleSetFileBytes());
    for (const char* path : {"w2/a", "w2/b", "w2/c", "w2/d"}) {
        fs::create_directories(path);
        folder.Write(std::string(path) + "/p.png", StripesPng(32, 32));
    }
    // b cannot be opened at all, d lists its names but lets none be looked at.
    ::chmod("w2/b", 0);
    ::chmod("w2/d", 0444);
    ::chmod(folder.Path().c_str(), 0777);
    for (const char* path : {"w2", "w2/a", "w2/c"}) {
        ::chmod(path, 0777);
    }
    // Root reads every folder whatever its permissions, so the run is an ordinary user's.
    const std::string asUser = ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    const ShellRun probe = Shell(asUser + "ls w2/b");
    if (probe.exitCode == 0) {
        ::chmod("w2/b", 0755);
        ::chmod("w2/d", 0755);
        GTEST_SKIP() << "this user reads folders without permission, so no folder is unreadable";
    }
    const ShellRun run = Shell(asUser + "\"$CLI\" convert -q -r --outdir o w2");
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(run.err, "tessarune-cli: フォルダ w2/b は開けません (読み取りの許可がありません)\n"
                       "tessarune-cli: フォルダ w2/d は開けません (読み取りの許可がありません)\n"
                       "tessarune-cli: 2 個のフォルダを開けませんでした\n");
    EXPECT_TRUE(fs::exists("o/a/p.txt"));
    EXPECT_TRUE(fs::exists("o/c/p.txt"));
    EXPECT_FALSE(fs::exists("o/b"));
    ::chmod("w2/b", 0755);
    ::chmod("w2/d", 0755);
}
