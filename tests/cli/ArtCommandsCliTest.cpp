/*
 * Runs the trim and render commands through RunCli and checks the exit code, the two output
 * streams and the files left behind. Each test creates its TempFolder before anything else,
 * because the commands name their files without a path and so depend on that folder being the
 * working directory. Rendered pictures are judged only by their pixel size, which JpegSize reads
 * from the file's header.
 */
#include "support/BoundedProcess.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// Width and height from a JPEG file's baseline frame header.
std::pair<int, int> JpegSize(const std::string& bytes)
{
    // The marker is followed by a two-byte length, one byte of precision, then height and width of
    // two bytes each. Width therefore ends at offset 8, which is why 9 bytes must be present. A
    // file without this marker, such as a progressive JPEG, gives 0 by 0.
    const auto at = bytes.find("\xFF\xC0");
    if (at == std::string::npos || at + 9 > bytes.size()) {
        return {0, 0};
    }
    // Bytes are big-endian and must be made unsigned first: where char is signed, the low byte of
    // 960 (03 C0) would turn negative and spoil the result. Here it is 3 * 256 + 192.
    auto u16 = [&bytes](size_t i) {
        return static_cast<unsigned char>(bytes[i]) << 8 | static_cast<unsigned char>(bytes[i + 1]);
    };
    // The header stores height first; the pair puts width first.
    return {u16(at + 7), u16(at + 5)};
}

// Lines of 10, 10, 4, 10, 6 and 10 bytes of double-byte characters.
const std::string kArt = "\x88\x9f\x88\xa0\x88\xa1\x88\xa2\x88\xa3\r\n"  // 亜唖娃阿哀
                         "\x88\xa4\x88\xa5\x88\xa6\x88\xa7\x88\xa8\r\n"  // 愛挨姶逢葵
                         "\x96\xe2\x96\xe2\r\n"                          // 問問
                         "\x88\xa9\x88\xaa\x88\xab\x88\xac\x88\xad\r\n"  // 茜穐悪握渥
                         "\x8e\x9a\x8e\x9a\x8e\x9a\r\n"                  // 字字字
                         "\x88\xae\x88\xaf\x88\xb0\x88\xb1\x88\xb2\r\n"; // 旭葦芦鯵梓

}  // namespace

TEST(ArtCommandsCli, TrimWritesTheTrimmedDocument)
{
    TempFolder folder;
    folder.Write("art.txt", kArt);

    const BoundedResult front = RunCli("trim front art.txt");
    EXPECT_EQ(front.exitCode, 0) << front.err;
    // Not a plain column cut: the five-character lines give their first two characters, except the
    // fourth, which is kept whole, and the line of three is absent.
    EXPECT_EQ(front.out, "\x88\x9f\x88\xa0\r\n\x88\xa4\x88\xa5\r\n\x96\xe2\x96\xe2\r\n"
                         "\x88\xa9\x88\xaa\x88\xab\x88\xac\x88\xad\r\n\x88\xae\x88\xaf\r\n");

    const BoundedResult back = RunCli("trim back -o out.txt art.txt");
    EXPECT_EQ(back.exitCode, 0) << back.err;
    EXPECT_EQ(back.out, "");
    // The counterpart keeps the last three characters of lines one, two and six and the whole line
    // of three, while lines three and four are absent.
    EXPECT_EQ(folder.Read("out.txt"), "\x88\xa1\x88\xa2\x88\xa3\r\n\x88\xa6\x88\xa7\x88\xa8\r\n"
                                      "\x8e\x9a\x8e\x9a\x8e\x9a\r\n\x88\xb0\x88\xb1\x88\xb2\r\n");
    EXPECT_EQ(folder.Read("art.txt"), kArt) << "the source file is left alone";
}

TEST(ArtCommandsCli, RenderWritesTheExportBesideTheFileOrWhereAsked)
{
    TempFolder folder;
    folder.Write("art.txt", kArt);  // 5 x 6: fewer columns than rows

    const BoundedResult named = RunCli("render art.txt");
    EXPECT_EQ(named.exitCode, 0) << named.err;
    EXPECT_EQ(named.out, "");
    // 5 columns by 6 rows gives an upright picture; the 3 by 1 art below gives one lying on its
    // side.
    EXPECT_EQ(JpegSize(folder.Read("art_P.Jpg")), (std::pair{960, 1280}));

    folder.Write("wide.txt", "\x96\xe2\x96\xe2\x96\xe2\r\n");
    // No cat.bmp exists in the folder, yet the run must succeed, so the name given is not opened
    // as a file.
    const BoundedResult chosen = RunCli("render --name cat.bmp -o picture.jpg wide.txt");
    EXPECT_EQ(chosen.exitCode, 0) << chosen.err;
    EXPECT_EQ(JpegSize(folder.Read("picture.jpg")), (std::pair{1280, 960}));
    // An empty read stands for no file: with -o given, nothing may appear under the default name.
    EXPECT_EQ(folder.Read("wide_P.Jpg"), "");
}

TEST(ArtCommandsCli, ErrorsAndUsage)
{
    TempFolder folder;
    folder.Write("art.txt", kArt);
    // Exists but holds nothing, so its row reaches the complaint about lines and not the one about
    // a file that cannot be opened.
    folder.Write("empty.txt", "");
    const struct {
        const char* args;
        // 1 is for files that cannot be read, written or drawn, 2 for a command line that is not
        // understood, 0 for help.
        int code;
        const char* message;  // in standard error, or standard output for --help
    } cases[] = {
        {"trim front missing.txt", 1, "ファイル missing.txt は開けません"},
        {"render missing.txt", 1, "ファイル missing.txt は開けません"},
        {"trim front -o no-folder/out.txt art.txt", 1, "ファイル no-folder/out.txt を作成できません。フォルダがありません"},
        {"render -o no-folder/out.jpg art.txt", 1, "ファイル no-folder/out.jpg を作成できません。フォルダがありません"},
        {"render empty.txt", 1, "empty.txt has no lines"},
        {"trim", 2, "詳しくは tessarune-cli trim --help"},
        {"trim sideways art.txt", 2, "詳しくは tessarune-cli trim --help"},
        {"trim front", 2, "詳しくは tessarune-cli trim --help"},
        {"trim front -o", 2, "詳しくは tessarune-cli trim --help"},
        {"trim front art.txt more.txt", 2, "詳しくは tessarune-cli trim --help"},
        {"trim front --fast art.txt", 2, "詳しくは tessarune-cli trim --help"},
        {"render", 2, "詳しくは tessarune-cli render --help"},
        {"render --name", 2, "詳しくは tessarune-cli render --help"},
        {"render -x art.txt", 2, "詳しくは tessarune-cli render --help"},
        {"trim --help", 0, "usage: tessarune-cli trim"},
        {"render --help", 0, "usage: tessarune-cli render"},
    };
    for (const auto& c : cases) {
        const BoundedResult result = RunCli(c.args);
        EXPECT_EQ(result.exitCode, c.code) << c.args;
        const std::string& text = c.code == 0 ? result.out : result.err;
        // Searches for a part of the text, so usage errors are held only to their closing pointer
        // to --help, not to the reason given with it.
        EXPECT_NE(text.find(c.message), std::string::npos) << c.args << ": " << text;
    }
    EXPECT_EQ(folder.Read("empty_P.Jpg"), "");
}
