// Picture files as people have them: phone photos with an EXIF orientation, files whose
// extension does not say what they hold, JPEG files cut short or missing their end marker,
// and JPEG kinds the decoder refuses. Each file goes through the command line (the real
// binary, converting while it decodes) and through the window's loading (LoadSourceImage).

#include "convert/JpegDecoder.h"
#include "convert/SourceImageLoader.h"
#include "support/BoundedProcess.h"
#include "support/TempFolder.h"

#include "convert/CliFixtures.h"
#include "convert/PictureFixtures.h"
#include "support/ErrorMessage.h"

#include <QImage>
#include <QTransform>

#include <gtest/gtest.h>

#include <jerror.h>

#include <algorithm>

#include <string>
#include <vector>

namespace {

constexpr int kWidth = 48;
constexpr int kHeight = 32;

// A picture whose corners all differ: red grows to the right, green downwards, blue along
// one diagonal, so any turn or mirror changes the art.
std::vector<std::uint8_t> AsymmetricPixels()
{
    std::vector<std::uint8_t> rgb;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            rgb.push_back(static_cast<std::uint8_t>(x * 255 / (kWidth - 1)));
            rgb.push_back(static_cast<std::uint8_t>(y * 255 / (kHeight - 1)));
            rgb.push_back(static_cast<std::uint8_t>((x + 2 * y) * 255 / (kWidth + 2 * kHeight)));
        }
    }
    return rgb;
}

void Put16(std::string& out, unsigned value, bool bigEndian)
{
    const char lo = static_cast<char>(value & 0xFF);
    const char hi = static_cast<char>((value >> 8) & 0xFF);
    out += bigEndian ? hi : lo;
    out += bigEndian ? lo : hi;
}

void Put32(std::string& out, unsigned value, bool bigEndian)
{
    if (bigEndian) {
        Put16(out, value >> 16, true);
        Put16(out, value & 0xFFFF, true);
    } else {
        Put16(out, value & 0xFFFF, false);
        Put16(out, value >> 16, false);
    }
}

// The JPEG with an APP1 EXIF segment right after its start marker whose first image
// directory holds a date tag and then the orientation, in either byte order.
std::string WithExifOrientation(const std::string& jpeg, int orientation, bool bigEndian)
{
    std::string tiff = bigEndian ? "MM" : "II";
    Put16(tiff, 42, bigEndian);
    Put32(tiff, 8, bigEndian);
    Put16(tiff, 2, bigEndian);  // two entries
    // 0x0132 DateTime, ASCII, 20 bytes at offset 38 (after this directory).
    Put16(tiff, 0x0132, bigEndian);
    Put16(tiff, 2, bigEndian);
    Put32(tiff, 20, bigEndian);
    Put32(tiff, 38, bigEndian);
    // 0x0112 Orientation, SHORT, one value.
    Put16(tiff, 0x0112, bigEndian);
    Put16(tiff, 3, bigEndian);
    Put32(tiff, 1, bigEndian);
    Put16(tiff, static_cast<unsigned>(orientation), bigEndian);
    Put16(tiff, 0, bigEndian);
    Put32(tiff, 0, bigEndian);  // no next directory
    tiff += std::string("2024:05:01 12:00:00", 20);
    const std::string data = std::string("Exif\0\0", 6) + tiff;
    std::string segment = "\xFF\xE1";
    Put16(segment, static_cast<unsigned>(data.size() + 2), true);
    return jpeg.substr(0, 2) + segment + data + jpeg.substr(2);
}

// The stored picture as an EXIF orientation shows it, made with Qt's own turns and mirrors.
QImage ShownAs(const QImage& stored, int orientation)
{
    const QTransform quarter = QTransform().rotate(90);
    const QTransform threeQuarters = QTransform().rotate(270);
    switch (orientation) {
    case 2: return stored.mirrored(true, false);
    case 3: return stored.mirrored(true, true);
    case 4: return stored.mirrored(false, true);
    case 5: return stored.transformed(quarter).mirrored(true, false);
    case 6: return stored.transformed(quarter);
    case 7: return stored.transformed(threeQuarters).mirrored(true, false);
    case 8: return stored.transformed(threeQuarters);
    default: return stored;
    }
}

std::string BmpOf(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    std::vector<std::uint8_t> bytes;
    for (int y = 0; y < rgb.height(); ++y) {
        const uchar* row = rgb.constScanLine(y);
        bytes.insert(bytes.end(), row, row + rgb.width() * 3);
    }
    return EncodeBmp24(rgb.width(), rgb.height(), bytes);
}

std::string JpegMessage(int code, const std::string& reason)
{
    return "JPEG エラー #" + std::to_string(code) + ": " + reason;
}

// The byte of the first frame header's marker (C0 for baseline), and its precision byte.
std::size_t FrameMarkerAt(const std::string& jpeg)
{
    for (std::size_t i = 2; i + 1 < jpeg.size(); ++i) {
        if (jpeg[i] == '\xFF' && (jpeg[i + 1] == '\xC0' || jpeg[i + 1] == '\xC2')) {
            return i + 1;
        }
    }
    return std::string::npos;
}

struct FileCase {
    std::string name;
    std::string bytes;
    std::string sameArtAs;  // a file whose art this one must give, or ""
    std::string message;    // else the error it must give
};

}  // namespace

TEST(PicturesAsTheyCome, EachFileConvertsAsShownOrSaysWhy)
{
    TempFolder folder;
    folder.Write("MSG.dll", SampleSetFileBytes());
    const std::string plain = EncodeJpeg(kWidth, kHeight, AsymmetricPixels(), {});
    const std::string progressive = EncodeJpeg(kWidth, kHeight, AsymmetricPixels(), {.progressive = true});
    folder.Write("plain.jpg", plain);
    folder.Write("progressive.jpg", progressive);
    const QImage stored = LoadSourceImage("plain.jpg").Image();
    ASSERT_EQ(stored.size(), QSize(kWidth, kHeight));

    std::vector<FileCase> cases;
    for (int orientation = 1; orientation <= 8; ++orientation) {
        const std::string name = "orient" + std::to_string(orientation);
        folder.Write(name + "-shown.bmp", BmpOf(ShownAs(stored, orientation)));
        cases.push_back({name + ".jpg", WithExifOrientation(plain, orientation, orientation % 2 == 0), name + "-shown.bmp", ""});
    }
    // A value out of range is no orientation.
    cases.push_back({"orient9.jpg", WithExifOrientation(plain, 9, false), "plain.jpg", ""});

    QImage withAlpha(kWidth, kHeight, QImage::Format_RGB32);
    withAlpha.fill(qRgb(10, 200, 90));
    withAlpha.setPixel(3, 5, qRgb(250, 0, 0));
    folder.Write("real.png", EncodeQtPicture(withAlpha, "png"));
    cases.push_back({"png-named.jpg", EncodeQtPicture(withAlpha, "png"), "real.png", ""});
    cases.push_back({"photo", plain, "plain.jpg", ""});
    cases.push_back({"jpeg-named.bmp", plain, "plain.jpg", ""});

    // Nothing missing but the 2-byte end marker: a mend, every row is there.
    ASSERT_EQ(plain.substr(plain.size() - 2), "\xFF\xD9");
    cases.push_back({"no-end-marker.jpg", plain.substr(0, plain.size() - 2), "plain.jpg", ""});
    const std::string cut = JpegMessage(JERR_INPUT_EOF, "ファイルが途中で切れています");
    cases.push_back({"cut.jpg", plain.substr(0, plain.size() / 2), "", cut});
    cases.push_back({"cut-before-end-marker.jpg", plain.substr(0, plain.size() - 40), "", cut});
    // A progressive file whose last scan lacks the marker cannot be told from one that lost
    // scans, so it stays refused.
    cases.push_back({"progressive-no-end-marker.jpg", progressive.substr(0, progressive.size() - 2), "", cut});
    cases.push_back({"empty.jpg", "", "", cut});

    std::string twelveBit = plain;
    twelveBit[FrameMarkerAt(plain) + 3] = 12;
    cases.push_back({"12bit.jpg", twelveBit, "",
                     JpegMessage(JERR_BAD_PRECISION, "8 ビット以外の精度 (12 ビットなど) の JPEG は処理できません")});
    std::string lossless = plain;
    lossless[FrameMarkerAt(plain)] = '\xC3';
    cases.push_back({"lossless.jpg", lossless, "",
                     JpegMessage(JERR_SOF_UNSUPPORTED, "この方式 (ロスレス、階層型など) の JPEG は処理できません")});
    cases.push_back({"text.jpg", "a text, no picture\n", "", JpegMessage(JERR_NO_SOI, "JPEG ファイルではありません")});

    for (const FileCase& c : cases) {
        folder.Write(c.name, c.bytes);
    }
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The window's loading.
        if (c.message.empty()) {
            EXPECT_EQ(LoadSourceImage(c.name).Image().convertToFormat(QImage::Format_RGB888),
                      LoadSourceImage(c.sameArtAs).Image().convertToFormat(QImage::Format_RGB888));
        } else {
            EXPECT_EQ(MessageOf([&] { LoadSourceImage(c.name); }), c.message);
        }
        // The command line, by block size and by a column limit (which needs the shown size).
        for (const std::string size : {"--block 4", "--columns 10"}) {
            const BoundedResult run = RunCli("convert --seed 7 " + size + " " + c.name);
            if (c.message.empty()) {
                ASSERT_EQ(run.exitCode, 0) << run.err;
                EXPECT_EQ(run.err, "");
                EXPECT_EQ(run.out, RunCli("convert --seed 7 " + size + " " + c.sameArtAs).out) << size;
            } else {
                EXPECT_EQ(run.exitCode, 1);
                EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
                EXPECT_EQ(run.out, "");
            }
        }
    }

    // The shape of the art: a quarter turn swaps columns and rows (48 x 32 at 4 pixels a
    // block: 12 x 8 stored, 8 x 12 shown).
    const auto shape = [](const std::string& art) {
        const std::size_t rows = static_cast<std::size_t>(std::count(art.begin(), art.end(), '\n'));
        return std::make_pair(rows == 0 ? 0 : art.find("\r\n") / 2, rows);
    };
    EXPECT_EQ(shape(RunCli("convert --block 4 orient1.jpg").out), std::make_pair(std::size_t {12}, std::size_t {8}));
    EXPECT_EQ(shape(RunCli("convert --block 4 orient6.jpg").out), std::make_pair(std::size_t {8}, std::size_t {12}));
}

TEST(PicturesAsTheyCome, NoAutoOrientConvertsTheRowsAsStored)
{
    TempFolder folder;
    folder.Write("MSG.dll", SampleSetFileBytes());
    const std::string plain = EncodeJpeg(kWidth, kHeight, AsymmetricPixels(), {});
    folder.Write("plain.jpg", plain);
    const std::string expected = RunCli("convert --seed 3 --block 4 plain.jpg").out;
    for (const int orientation : {2, 3, 6, 8}) {
        const std::string name = "o" + std::to_string(orientation) + ".jpg";
        folder.Write(name, WithExifOrientation(plain, orientation, false));
        const BoundedResult run = RunCli("convert --no-auto-orient --seed 3 --block 4 " + name);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, expected) << name;
        EXPECT_NE(RunCli("convert --seed 3 --block 4 " + name).out, expected) << name;
        EXPECT_EQ(LoadSourceImage(name, name, false).Image(), LoadSourceImage("plain.jpg").Image()) << name;
    }
}
