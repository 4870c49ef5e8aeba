// Picture files as people have them: phone photos with an EXIF orientation, files whose
// extension does not say what they hold, JPEG files cut short or missing their end marker,
// and JPEG kinds the decoder refuses. Each file goes through the command line (the real
// binary, converting while it decodes) and through the window's loading (LoadSourceImage).

#include "picture/JpegDecoder.h"
#include "picture/SourceImageLoader.h"
#include "support/BoundedProcess.h"
#include "support/TempFolder.h"

#include "cli/CliFixtures.h"
#include "support/PictureFixtures.h"
#include "support/BadInputs.h"
#include "support/BmpBuilder.h"
#include "support/ErrorMessage.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QTransform>

#include <gtest/gtest.h>

#include <jerror.h>

#include <algorithm>
#include <functional>
#include <stdexcept>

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

// EXIF's TIFF structure whose first image directory holds a date tag and then the
// orientation, in either byte order.
std::string ExifTiff(int orientation, bool bigEndian)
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
    return tiff;
}

// The JPEG with an APP1 EXIF segment right after its start marker (ExifTiff).
std::string WithExifOrientation(const std::string& jpeg, int orientation, bool bigEndian)
{
    const std::string data = std::string("Exif\0\0", 6) + ExifTiff(orientation, bigEndian);
    std::string segment = "\xFF\xE1";
    Put16(segment, static_cast<unsigned>(data.size() + 2), true);
    return jpeg.substr(0, 2) + segment + data + jpeg.substr(2);
}

// A simple WebP (one image chunk) made an extended one with an "EXIF" chunk after the image,
// as cameras and phones write it; `prefixed` starts the chunk with "Exif" 0 0 as some do.
std::string WebpWithExif(const std::string& webp, int width, int height, int orientation, bool prefixed)
{
    std::string chunks = "VP8X";
    Put32(chunks, 10, false);
    chunks += std::string("\x08\0\0\0", 4);  // the EXIF flag
    for (const int side : {width - 1, height - 1}) {
        chunks += static_cast<char>(side & 0xFF);
        chunks += static_cast<char>((side >> 8) & 0xFF);
        chunks += static_cast<char>((side >> 16) & 0xFF);
    }
    chunks += webp.substr(12);
    std::string exif = (prefixed ? std::string("Exif\0\0", 6) : std::string()) + ExifTiff(orientation, orientation % 2 == 1);
    chunks += "EXIF";
    Put32(chunks, static_cast<unsigned>(exif.size()), false);
    chunks += exif;
    if (exif.size() % 2 == 1) {
        chunks += '\0';
    }
    std::string riff = "RIFF";
    Put32(riff, static_cast<unsigned>(chunks.size() + 4), false);
    return riff + "WEBP" + chunks;
}

// A TIFF whose orientation tag shows the stored picture as the EXIF orientation does
// (Qt's writer stores the tag for the transformation asked for).
std::string TiffWithOrientation(const QImage& image, int orientation)
{
    static const QImageIOHandler::Transformations kFor[9] = {
        QImageIOHandler::TransformationNone,           QImageIOHandler::TransformationNone,
        QImageIOHandler::TransformationMirror,         QImageIOHandler::TransformationRotate180,
        QImageIOHandler::TransformationFlip,           QImageIOHandler::TransformationMirrorAndRotate90,
        QImageIOHandler::TransformationRotate90,       QImageIOHandler::TransformationFlipAndRotate90,
        QImageIOHandler::TransformationRotate270};
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "tiff");
    writer.setTransformation(kFor[orientation]);
    if (!writer.write(image)) {
        throw std::runtime_error("cannot write a TIFF");
    }
    return buffer.data().toStdString();
}

// A 32-bit bitmap with a version 5 header: the pixels 0xAARRGGBB, with bit fields (and the
// alpha mask 0xFF000000) or without (the fourth byte then stands as alpha).
std::string Bmp32V5(int width, int height, const std::function<std::uint32_t(int, int)>& argb, bool bitFields)
{
    BmpLayout layout;
    layout.width = width;
    layout.height = height;
    layout.bitCount = 32;
    layout.infoHeaderSize = 124;
    layout.pixels = PackRows(width, height, 32, argb);
    std::string bytes = BuildBmp(layout);
    if (bitFields) {
        bytes[30] = 3;
        std::string masks;
        for (const unsigned mask : {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u}) {
            Put32(masks, mask, false);
        }
        bytes.replace(54, 16, masks);
    }
    return bytes;
}

// The PNG with the size in its header replaced (and the header's checksum made again).
std::string PngClaiming(std::string png, unsigned width, unsigned height)
{
    std::string size;
    Put32(size, width, true);
    Put32(size, height, true);
    png.replace(16, 8, size);
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 12; i < 29; ++i) {
        crc ^= static_cast<unsigned char>(png[i]);
        for (int k = 0; k < 8; ++k) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    std::string check;
    Put32(check, ~crc, true);
    png.replace(29, 4, check);
    return png;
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
    // TIFF by its orientation tag, WebP by its EXIF chunk (with and without "Exif" 0 0).
    const QImage storedRgb = stored.convertToFormat(QImage::Format_RGB32);
    folder.Write("plain.webp", EncodeQtPicture(storedRgb, "webp"));
    const QImage storedWebp = LoadSourceImage("plain.webp").Image();
    for (int orientation = 1; orientation <= 8; ++orientation) {
        const std::string name = "orient" + std::to_string(orientation);
        cases.push_back({name + ".tiff", TiffWithOrientation(storedRgb, orientation), name + "-shown.bmp", ""});
        folder.Write(name + "-webp-shown.bmp", BmpOf(ShownAs(storedWebp, orientation)));
        cases.push_back({name + ".webp", WebpWithExif(EncodeQtPicture(storedRgb, "webp"), kWidth, kHeight, orientation, orientation > 4),
                         name + "-webp-shown.bmp", ""});
    }

    // A 32-bit bitmap whose header declares alpha is composed over white as the same
    // picture in PNG is, unless its alpha is 0 everywhere or 255 everywhere: then, as every
    // bitmap without declared alpha (a 40-byte header's fourth byte), its colours as stored.
    const auto colour = [&stored](int x, int y) { return stored.pixel(x, y) & 0xFFFFFFu; };
    const auto translucent = [&](int x, int y) { return colour(x, y) | static_cast<std::uint32_t>((x * 11 + y * 5) % 256) << 24; };
    QImage withAlphaPng(kWidth, kHeight, QImage::Format_ARGB32);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            withAlphaPng.setPixel(x, y, translucent(x, y));
        }
    }
    folder.Write("translucent.png", EncodeQtPicture(withAlphaPng, "png"));
    folder.Write("colours.bmp", BmpOf(stored));
    cases.push_back({"alpha-fields.bmp", Bmp32V5(kWidth, kHeight, translucent, true), "translucent.png", ""});
    cases.push_back({"alpha-v5.bmp", Bmp32V5(kWidth, kHeight, translucent, false), "translucent.png", ""});
    for (const bool fields : {true, false}) {
        const std::string kind = fields ? "fields" : "v5";
        cases.push_back({"opaque-" + kind + ".bmp", Bmp32V5(kWidth, kHeight, [&](int x, int y) { return colour(x, y) | 0xFF000000u; }, fields),
                         "colours.bmp", ""});
        cases.push_back({"clear-" + kind + ".bmp", Bmp32V5(kWidth, kHeight, colour, fields), "colours.bmp", ""});
    }
    BmpLayout fourthByte;
    fourthByte.width = kWidth;
    fourthByte.height = kHeight;
    fourthByte.bitCount = 32;
    fourthByte.pixels = PackRows(kWidth, kHeight, 32, translucent);
    cases.push_back({"fourth-byte.bmp", BuildBmp(fourthByte), "colours.bmp", ""});

    // Over the pixel limit, from every reader: the size and the limit, before the pixels.
    const std::string tooLarge = "画像の大きさ 20000 x 20000 は大きすぎます (上限 268435456 画素)";
    cases.push_back({"huge.png", PngClaiming(EncodeQtPicture(storedRgb, "png"), 20000, 20000), "", tooLarge});
    cases.push_back({"huge.jpg", WithFrameSize(plain, 20000, 20000), "", tooLarge});
    BmpLayout hugeBmp = fourthByte;
    hugeBmp.width = 20000;
    hugeBmp.height = 20000;
    cases.push_back({"huge.bmp", BuildBmp(hugeBmp), "", tooLarge});
    cases.push_back({"huge.pgm", "P5\n20000 20000\n255\n" + std::string(100, '\0'), "", tooLarge});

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

    // Composing over white matters for this picture: its colours alone give other art.
    EXPECT_NE(RunCli("convert --seed 7 --block 4 translucent.png").out, RunCli("convert --seed 7 --block 4 colours.bmp").out);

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
