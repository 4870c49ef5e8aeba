// Pictures that come as streams (a named FIFO, /dev/stdin, <(...), standard input) and the
// pixel limit that --max-pixels lowers, through the real tessarune-cli as a shell user runs
// it, and the stream reading the window uses, which must never hang.

#include "picture/PictureStream.h"
#include "picture/PixelLimit.h"
#include "picture/SourceImageLoader.h"
#include "picture/SourcePicture.h"
#include "document/SettingsFile.h"
#include "platform/PlatformError.h"
#include "support/BoundedProcess.h"
#include "support/ErrorMessage.h"
#include "support/TempFolder.h"

#include "cli/CliFixtures.h"
#include "support/PictureFixtures.h"

#include <QImage>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kWidth = 48;
constexpr int kHeight = 32;

QImage Colours()
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            image.setPixel(x, y, qRgb(x * 5, y * 8, (x * y) % 256));
        }
    }
    return image;
}

// Writes the bytes into the FIFO from a thread of its own, as another program would.
class FifoWriter {
public:
    FifoWriter(const std::string& fifo, std::string bytes)
        : m_thread([fifo, bytes = std::move(bytes)] {
              const int fd = ::open(fifo.c_str(), O_WRONLY);
              if (fd >= 0) {
                  for (std::size_t done = 0; done < bytes.size();) {
                      const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
                      if (n <= 0) {
                          break;
                      }
                      done += static_cast<std::size_t>(n);
                  }
                  ::close(fd);
              }
          })
    {
    }
    ~FifoWriter() { m_thread.join(); }

private:
    std::thread m_thread;
};

}  // namespace

TEST(PictureStreams, FifosAndStandardInputConvertAsTheirFileDoes)
{
    TempFolder folder;
    folder.Write("MSG.dll", SampleSetFileBytes());
    folder.Write("photo.png", EncodeQtPicture(Colours(), "png"));
    folder.Write("photo.jpg", EncodeJpeg(kWidth, kHeight, MakeRgbPixels(kWidth, kHeight, 3), {}));
    ASSERT_EQ(::mkfifo("png-named.jpg", 0600), 0);
    ASSERT_EQ(::mkfifo("stream", 0600), 0);
    const std::string art = RunCli("convert --seed 4 --block 4 photo.png").out;
    const std::string jpegArt = RunCli("convert --seed 4 --block 4 photo.jpg").out;
    ASSERT_FALSE(art.empty());
    struct Case {
        const char* command;
        const std::string* expected;
    };
    for (const Case& c : {
             Case {"\"$CLI\" convert --seed 4 --block 4 /dev/stdin < photo.png", &art},
             Case {"cat photo.png | \"$CLI\" convert --seed 4 --block 4 /dev/stdin", &art},
             Case {"\"$CLI\" convert --seed 4 --block 4 <(cat photo.png)", &art},
             Case {"\"$CLI\" convert --seed 4 --block 4 <(cat photo.jpg)", &jpegArt},
             // The FIFO's bytes, not its name, choose the reader; the writer starts later.
             Case {"(sleep 1; cat photo.png > png-named.jpg) & \"$CLI\" convert --seed 4 --block 4 png-named.jpg", &art},
             Case {"cat photo.jpg > stream & \"$CLI\" convert --seed 4 --columns 12 stream", &jpegArt},
             // In a batch the FIFO is read by its worker and its art written beside it.
             Case {"cat photo.png > stream & \"$CLI\" convert -q --seed 4 --block 4 stream photo.jpg --outdir out && "
                   "cat out/stream.txt",
                   nullptr},
         }) {
        SCOPED_TRACE(c.command);
        const ShellRun run = Shell(c.command);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");
        if (c.expected != nullptr) {
            EXPECT_EQ(run.out, *c.expected);
        } else {
            EXPECT_EQ(run.out.size(), art.size());
        }
    }
}

TEST(PictureStreams, AnEndlessStreamIsRefusedAtTheByteLimit)
{
    TempFolder folder;
    folder.Write("MSG.dll", SampleSetFileBytes());
    // --max-pixels 1: 8 bytes + 16 MiB.
    for (const auto& [command, message] : std::vector<std::pair<std::string, std::string>> {
             {"\"$CLI\" convert --max-pixels 1 /dev/zero", "ファイル /dev/zero のデータは大きすぎます (上限 16777224 バイト)"},
             {"\"$CLI\" convert --max-pixels 1 - < /dev/zero", "標準入力のデータは大きすぎます (上限 16777224 バイト)"},
         }) {
        SCOPED_TRACE(command);
        const ShellRun run = Shell(command);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, "tessarune-cli: " + message + "\n");
        EXPECT_EQ(run.out, "");
    }
}

// The window's reading: a FIFO nobody writes to ends with its message after the seconds
// given, a cancel while waiting stops at once, a writer's bytes are the picture.
TEST(PictureStreams, TheWindowsWaitForAStreamIsBounded)
{
    TempFolder folder;
    ASSERT_EQ(::mkfifo("nobody.png", 0600), 0);
    const StreamWaiting oneSecond {1, {}};
    EXPECT_EQ(MessageOf([&] { LoadPictureOrStream("nobody.png", true, oneSecond); }),
              "ファイル nobody.png から 1 秒間データが届きません。書き込む側を動かしてから選び直してください");

    int calls = 0;
    const StreamWaiting cancelled {60, [&calls] {
                                       if (++calls == 3) {
                                           throw std::runtime_error("cancelled");
                                       }
                                   }};
    EXPECT_THROW(LoadPictureOrStream("nobody.png", true, cancelled), std::runtime_error);
    EXPECT_EQ(calls, 3);

    const std::string png = EncodeQtPicture(Colours(), "png");
    folder.Write("photo.png", png);
    {
        const FifoWriter writer("nobody.png", png);
        EXPECT_EQ(LoadPictureOrStream("nobody.png", true, {5, {}}).Image(), LoadSourceImage("photo.png").Image());
    }
    // A writer that opens and closes without a byte: an empty picture, the reader's message.
    {
        const FifoWriter writer("nobody.png", "");
        EXPECT_EQ(MessageOf([&] { LoadPictureOrStream("nobody.png", true, {5, {}}); }), "画像イメージが不正です");
    }
}

TEST(PixelLimit, MaxPixelsRefusesEveryKindOverItWithItsSize)
{
    TempFolder folder;
    folder.Write("MSG.dll", SampleSetFileBytes());
    const QImage colours = Colours();
    folder.Write("p.jpg", EncodeJpeg(kWidth, kHeight, MakeRgbPixels(kWidth, kHeight, 5), {}));
    folder.Write("p.bmp", EncodeBmp24(kWidth, kHeight, MakeRgbPixels(kWidth, kHeight, 5)));
    for (const char* format : {"png", "webp", "tiff", "pgm"}) {
        folder.Write(std::string("p.") + format, EncodeQtPicture(colours, format));
    }
    std::vector<std::uint8_t> indices(kWidth * kHeight);
    for (std::size_t i = 0; i < indices.size(); ++i) {
        indices[i] = static_cast<std::uint8_t>(i % 4);
    }
    folder.Write("p.gif", EncodeGif(kWidth, kHeight, indices, {0x000000, 0x555555, 0xAAAAAA, 0xFFFFFF}));
    for (const char* name : {"p.jpg", "p.bmp", "p.png", "p.gif", "p.webp", "p.tiff", "p.pgm"}) {
        SCOPED_TRACE(name);
        const std::string art = RunCli(std::string("convert --seed 2 --block 4 ") + name).out;
        ASSERT_FALSE(art.empty());
        // 48 x 32 = 1536 pixels: at the limit it converts as without it, one below it is refused.
        const BoundedResult atLimit = RunCli(std::string("convert --seed 2 --block 4 --max-pixels 1536 ") + name);
        EXPECT_EQ(atLimit.exitCode, 0) << atLimit.err;
        EXPECT_EQ(atLimit.out, art);
        const BoundedResult over = RunCli(std::string("convert --seed 2 --block 4 --max-pixels 1535 ") + name);
        EXPECT_EQ(over.exitCode, 1);
        EXPECT_EQ(over.err, "tessarune-cli: " + std::string(name) + ": 画像の大きさ 48 x 32 は大きすぎます (上限 1535 画素)\n");
        EXPECT_EQ(over.out, "");
    }
    EXPECT_EQ(RunCli("convert --max-pixels 268435457 p.png").exitCode, 2);
    EXPECT_EQ(RunCli("convert --max-pixels 0 p.png").exitCode, 2);
}

// A 16000 x 16000 one-bit PNG of a few kilobytes unpacks to 768 MB of colour: with a lowered
// limit it is refused from its header, well inside the 1 GiB the run may take.
TEST(PixelLimit, ABombUnderALoweredLimitIsRefusedBeforeItsMemory)
{
    TempFolder folder;
    folder.Write("MSG.dll", SampleSetFileBytes());
    QImage bomb(16000, 16000, QImage::Format_Mono);
    bomb.fill(0);
    folder.Write("bomb.png", EncodeQtPicture(bomb, "png"));
    const BoundedResult run = RunCliBounded({"convert", "--max-pixels", "1000000", "-o", "art.txt", "bomb.png"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "tessarune-cli: bomb.png: 画像の大きさ 16000 x 16000 は大きすぎます (上限 1000000 画素)\n");
    EXPECT_FALSE(std::filesystem::exists("art.txt"));
}

// The settings file's picture lines: both empty (the default) add nothing, so a settings file
// keeps its 19 bytes; what they hold is read strictly, anything else meaning the default.
TEST(PixelLimit, SettingsLinesKeepOldFilesAndReadStrictly)
{
    SettingsValues values;
    values.setFileName = "MSG.dll";
    EXPECT_EQ(SettingsFileLines(values).Text(), std::string("MSG.dll\r\n0\r\n0\r\n\r\n\r\n"));
    values.maxPixelsLine = "1000000";
    EXPECT_EQ(SettingsFileLines(values).Text(), std::string("MSG.dll\r\n0\r\n0\r\n\r\n\r\n\r\n1000000\r\n"));
    values.autoOrientLine = "0";
    values.maxPixelsLine.clear();
    EXPECT_EQ(SettingsFileLines(values).Text(), std::string("MSG.dll\r\n0\r\n0\r\n\r\n\r\n0\r\n\r\n"));
    // Full contrast is line 7; the picture lines before it are written, empty or not.
    values.contrastChoice = 1;
    EXPECT_EQ(SettingsFileLines(values).Text(), std::string("MSG.dll\r\n0\r\n0\r\n\r\n\r\n0\r\n\r\n1\r\n"));
    values.autoOrientLine.clear();
    EXPECT_EQ(SettingsFileLines(values).Text(), std::string("MSG.dll\r\n0\r\n0\r\n\r\n\r\n\r\n\r\n1\r\n"));
    for (const auto& [text, choice] : std::vector<std::pair<std::string, int>> {
             {"MSG.dll\r\n0\r\n0\r\n\r\n\r\n\r\n\r\n1\r\n", 1}, {"MSG.dll\r\n0\r\n0\r\n\r\n\r\n", 0},
             {"MSG.dll\r\n0\r\n0\r\n\r\n\r\n\r\n\r\n2\r\n", 0}, {"MSG.dll\r\n0\r\n0\r\n\r\n\r\n\r\n\r\nfull\r\n", 0}}) {
        Document settings;
        settings.SetText(text);
        EXPECT_EQ(SettingsContrastChoice(settings), choice) << text;
    }
    // The bold weight is line 8, after an empty contrast line when the contrast is the table's.
    values.boldArt = true;
    EXPECT_EQ(SettingsFileLines(values).Text(), std::string("MSG.dll\r\n0\r\n0\r\n\r\n\r\n\r\n\r\n1\r\n1\r\n"));
    values.contrastChoice = 0;
    EXPECT_EQ(SettingsFileLines(values).Text(), std::string("MSG.dll\r\n0\r\n0\r\n\r\n\r\n\r\n\r\n\r\n1\r\n"));
    for (const auto& [text, bold] : std::vector<std::pair<std::string, bool>> {
             {"MSG.dll\r\n0\r\n0\r\n\r\n\r\n\r\n\r\n\r\n1\r\n", true},
             {"MSG.dll\r\n0\r\n0\r\n\r\n\r\n\r\n\r\n1\r\n", false},
             {"MSG.dll\r\n0\r\n0\r\n\r\n\r\n\r\n\r\n\r\nbold\r\n", false}}) {
        Document settings;
        settings.SetText(text);
        EXPECT_EQ(SettingsBoldArt(settings), bold) << text;
    }

    const auto withLines = [](const std::string& orient, const std::string& pixels) {
        Document settings;
        settings.SetText("MSG.dll\r\n0\r\n0\r\n\r\n\r\n" + orient + "\r\n" + pixels + "\r\n");
        return settings;
    };
    for (const auto& [line, limit] : std::vector<std::pair<std::string, std::int64_t>> {
             {"", SourcePicture::kMaxPixels},  {"1000000", 1000000},           {"1", 1},
             {"268435456", SourcePicture::kMaxPixels}, {"268435457", SourcePicture::kMaxPixels},
             {"0", SourcePicture::kMaxPixels}, {"-5", SourcePicture::kMaxPixels}, {" 1000", SourcePicture::kMaxPixels},
             {"1e6", SourcePicture::kMaxPixels}, {"99999999999999", SourcePicture::kMaxPixels}}) {
        EXPECT_EQ(SettingsPixelLimit(withLines("", line)), limit) << "'" << line << "'";
    }
    EXPECT_EQ(SettingsPixelLimit(Document()), SourcePicture::kMaxPixels);
    for (const auto& [line, on] : std::vector<std::pair<std::string, bool>> {{"", true}, {"0", false}, {"1", true}, {"00", true}, {"off", true}}) {
        EXPECT_EQ(SettingsAutoOrient(withLines(line, "")), on) << "'" << line << "'";
    }
}
