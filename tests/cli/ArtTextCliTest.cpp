// render, trim and build-table as a shell user runs them on the art files people have:
// Shift-JIS as the program saves it, UTF-8 as a terminal or an editor saves it, and files
// that are no art at all.

#include "cli/CliFixtures.h"
#include "support/PictureFixtures.h"
#include "platform/ShiftJis.h"
#include "support/TempFolder.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

// Art with a line shorter than the others, so that both trims keep something.
const std::string kArtUtf8 = "一二三四\n五六\n七八九十\n一二\n三四五六\n";

std::string CrLf(const std::string& lf)
{
    std::string text;
    for (const char c : lf) {
        text += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    return text;
}

}  // namespace

TEST(ArtTextCli, Utf8ArtReadsAsTheShiftJisItHolds)
{
    TempFolder folder;
    folder.Write("MSG.dll", SampleSetFileBytes());
    folder.Write("photo.bmp", EncodeBmp24(40, 30, MakeRgbPixels(40, 30, 3)));
    folder.Write("sjis.txt", Utf8ToSjis(CrLf(kArtUtf8)));
    // The program's own terminal form of a conversion, and the Shift-JIS one of the same seed.
    ASSERT_EQ(Shell("\"$CLI\" convert --seed 5 --block 3 -o own-sjis.txt photo.bmp").exitCode, 0);
    ASSERT_EQ(Shell("\"$CLI\" convert --seed 5 --block 3 --encoding utf-8 -o own-utf8.txt photo.bmp").exitCode, 0);
    const struct {
        const char* name;
        std::string bytes;
        const char* sameAs;  // the Shift-JIS file it must read as
    } cases[] = {
        {"bom-crlf.txt", "\xEF\xBB\xBF" + CrLf(kArtUtf8), "sjis.txt"},
        {"utf8-lf.txt", kArtUtf8, "sjis.txt"},
        {"bom-ascii.txt", "\xEF\xBB\xBF" "ab\r\n", "ascii.txt"},
        // What code page 932 cannot hold becomes "?", as in the text area.
        {"unheld.txt", "一😀三四\n五六\n七八九十\n一二\n三四五六\n", "unheld-sjis.txt"},
        {"own-utf8.txt", folder.Read("own-utf8.txt"), "own-sjis.txt"},
    };
    folder.Write("ascii.txt", "ab\r\n");
    folder.Write("unheld-sjis.txt", Utf8ToSjis(CrLf("一?三四\n五六\n七八九十\n一二\n三四五六\n")));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        folder.Write(c.name, c.bytes);
        for (const char* mode : {"front", "back"}) {
            const ShellRun read = Shell(std::string("\"$CLI\" trim ") + mode + " " + c.name);
            const ShellRun expected = Shell(std::string("\"$CLI\" trim ") + mode + " " + c.sameAs);
            EXPECT_EQ(read.exitCode, 0) << read.err;
            EXPECT_EQ(read.err, "");
            EXPECT_EQ(read.out, expected.out) << mode;
        }
    }
    // The terminal form renders the picture the saved form renders, byte for byte.
    ASSERT_EQ(Shell("\"$CLI\" render -o utf8.jpg own-utf8.txt && \"$CLI\" render --name own-utf8.txt -o sjis.jpg "
                    "own-sjis.txt")
                  .exitCode,
              0);
    EXPECT_EQ(folder.Read("utf8.jpg"), folder.Read("sjis.jpg"));
    // A sample in UTF-8 builds the table its Shift-JIS builds.
    folder.Write("sample-utf8.txt", "一二三");
    folder.Write("sample-sjis.txt", Utf8ToSjis("一二三"));
    ASSERT_EQ(Shell("\"$CLI\" build-table -o a.dll sample-utf8.txt && \"$CLI\" build-table -o b.dll sample-sjis.txt")
                  .exitCode,
              0);
    EXPECT_EQ(folder.Read("a.dll"), folder.Read("b.dll"));
}

TEST(ArtTextCli, WhatIsNoTextIsRefusedAndNothingWritten)
{
    TempFolder folder;
    const std::vector<std::uint8_t> rgb = MakeRgbPixels(16, 12, 9);
    const struct {
        const char* name;
        std::string bytes;
        bool text;
    } cases[] = {
        {"photo.jpg", EncodeJpeg(16, 12, rgb, {}), false},
        {"shot.txt", EncodeQtPicture(QImage(4, 3, QImage::Format_RGB32), "png"), false},
        {"old.txt", EncodeBmp24(16, 12, rgb), false},
        {"nul.txt", Utf8ToSjis("一二") + std::string(1, '\0') + "\r\n", false},
        // A plain PBM holds no NUL byte; its signature and its width say what it is.
        {"dots.txt", "P1\n# a cross\n3 3\n0 1 0\n1 1 1\n0 1 0\n", false},
        // Texts that start as those signatures do are still texts.
        {"bm.txt", "BM は略語です\r\n", true},
        {"p1.txt", "P1 の答え\r\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        folder.Write(c.name, c.bytes);
        const std::string refusal = std::string("tessarune-cli: ファイル ") + c.name + " は文字データではありません\n";
        const std::string stem = std::filesystem::path(c.name).stem().string();
        for (const std::string command : {"trim front -o trimmed.txt", "render", "build-table -o built.dll"}) {
            const ShellRun run = Shell("\"$CLI\" " + command + " " + c.name);
            if (c.text) {
                EXPECT_EQ(run.exitCode, 0) << command << ": " << run.err;
            } else {
                EXPECT_EQ(run.exitCode, 1) << command;
                EXPECT_EQ(run.err, refusal) << command;
                EXPECT_EQ(run.out, "");
            }
        }
        if (!c.text) {
            for (const std::string& made : {std::string("trimmed.txt"), stem + "_P.Jpg", std::string("built.dll")}) {
                EXPECT_FALSE(std::filesystem::exists(made)) << made;
            }
        }
        std::filesystem::remove(stem + "_P.Jpg");
    }
}

TEST(ArtTextCli, RenderWritesTheFormatItsOutputIsNamedFor)
{
    TempFolder folder;
    folder.Write("art.txt", Utf8ToSjis(CrLf(kArtUtf8)));
    ASSERT_EQ(Shell("\"$CLI\" render art.txt").exitCode, 0);
    const std::string exported = folder.Read("art_P.Jpg");
    const struct {
        const char* out;
        int status;
        std::string starts;  // the file's first bytes, or the message on standard error
    } cases[] = {
        {"x.jpg", 0, exported},
        {"x.JPEG", 0, exported},
        {"x.png", 0, "\x89PNG\r\n\x1A\n"},
        {"x.Pdf", 0, "%PDF-"},
        {"x.gif", 2, "ファイル x.gif の拡張子では画像の形式が決まりません。名前の終わりを .jpg、.png または .pdf にしてください"},
        {"x", 2, "ファイル x の拡張子では画像の形式が決まりません。"},
        {"x.png.txt", 2, "ファイル x.png.txt の拡張子では"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out);
        const ShellRun run = Shell(std::string("\"$CLI\" render --name art.txt -o ") + c.out + " art.txt");
        EXPECT_EQ(run.exitCode, c.status) << run.err;
        if (c.status == 0) {
            EXPECT_EQ(run.err, "");
            EXPECT_EQ(folder.Read(c.out).substr(0, c.starts.size()), c.starts);
        } else {
            // One line of why, one of where to read more.
            const std::string tail = "。名前の終わりを .jpg、.png または .pdf にしてください\n"
                                     "詳しくは tessarune-cli render --help\n";
            EXPECT_EQ(run.err.rfind("tessarune-cli render: " + c.starts, 0), 0U) << run.err;
            EXPECT_EQ(run.err.substr(run.err.size() - std::min(run.err.size(), tail.size())), tail);
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 2);
            EXPECT_FALSE(std::filesystem::exists(c.out));
        }
    }
    // Drawn as convert draws them: the export's picture, upright for an art of fewer columns
    // than rows.
    const QImage png = QImage::fromData(QByteArray::fromStdString(folder.Read("x.png")), "png");
    EXPECT_EQ(png.size(), QSize(960, 1280));
    // Standard output and devices keep the JPEG.
    const ShellRun piped = Shell("\"$CLI\" render --name art.txt -o - art.txt");
    EXPECT_EQ(piped.out, exported);
    EXPECT_EQ(Shell("\"$CLI\" render -o /dev/null art.txt").exitCode, 0);
}
