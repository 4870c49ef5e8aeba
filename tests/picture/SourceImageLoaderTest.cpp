#include "picture/JpegDecoder.h"
#include "picture/SourceImageLoader.h"
#include "platform/PlatformError.h"
#include "support/TempFolder.h"

#include "support/PictureFixtures.h"
#include "support/BadInputs.h"
#include "support/ErrorMessage.h"

#include <QBuffer>
#include <QImageWriter>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

// libjpeg's message code and the reason the program gives for it.
std::string JpegError(int code, const std::string& reason)
{
    return "JPEG エラー #" + std::to_string(code) + ": " + reason;
}

const char* const kCut = "ファイルが途中で切れています";
const char* const kDataEnds = "画像データが途中で終わっています";

void ExpectPixels(const SourcePicture& picture, int width, int height, const std::vector<std::uint8_t>& rgb,
                  const std::string& what)
{
    ASSERT_EQ(picture.Width(), width) << what;
    ASSERT_EQ(picture.Height(), height) << what;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
            const std::int32_t expected = (rgb[at + 2] << 16) | (rgb[at + 1] << 8) | rgb[at];
            ASSERT_EQ(picture.Pixel(x, y), expected) << what << " at " << x << "," << y;
        }
    }
}


void PutLe(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

}  // namespace

TEST(LoadSourceImage, DecoderChosenByTheNameRules)
{
    TempFolder folder;
    const std::vector<std::uint8_t> rgb = MakeRgbPixels(6, 4, 1);
    const std::string jpeg = EncodeJpeg(6, 4, rgb, {});
    for (const char* name : {"photo.JPG", "photo.jpeg", "jpg", "JPEG"}) {
        folder.Write(name, jpeg);
        EXPECT_TRUE(TakesJpegDecoder(name)) << name;
        const SourcePicture picture = LoadSourceImage(name);
        EXPECT_EQ(picture.Kind(), PictureKind::Bitmap) << name;
        EXPECT_TRUE(picture.IsBitmap()) << name;
        EXPECT_EQ(picture.Width(), 6);
    }
    // A dot earlier in the name or in a folder does not keep a JPEG from its decoder.
    std::filesystem::create_directory("old.photos");
    for (const char* name : {"a.b.jpg", "photo.2024.JPEG", "old.photos/cat.jpg", "old.photos/cat.Jpg"}) {
        folder.Write(name, jpeg);
        EXPECT_TRUE(TakesJpegDecoder(name)) << name;
        const SourcePicture picture = LoadSourceImage(name);
        EXPECT_TRUE(picture.IsBitmap()) << name;
        EXPECT_EQ(picture.Pixel(1, 1), LoadSourceImage("photo.jpeg").Pixel(1, 1)) << name;
    }
    EXPECT_FALSE(TakesJpegDecoder("photo.jpg.bmp"));
    EXPECT_FALSE(TakesJpegDecoder("photo.jpgx"));

    // The first bytes come before the name: JPEG data named .bmp, .xcf or nothing is a JPEG.
    for (const char* name : {"photo.jpg.bmp", "x.xcf", "noname"}) {
        folder.Write(name, jpeg);
        EXPECT_EQ(LoadSourceImage(name).Image(), LoadSourceImage("photo.jpeg").Image()) << name;
    }
    // Bytes of no known picture go by the last extension.
    folder.Write("text.bmp", "no picture");
    EXPECT_EQ(MessageOf([] { LoadSourceImage("text.bmp"); }), "ビットマップイメージが不正です");
    folder.Write("x.xcf", "gimp xcf v011");
    EXPECT_EQ(MessageOf([] { LoadSourceImage("x.xcf"); }), "拡張子 .xcf の画像形式は処理できません");
    folder.Write("noname", "no picture");
    EXPECT_EQ(MessageOf([] { LoadSourceImage("noname"); }), "拡張子 . の画像形式は処理できません");
    EXPECT_EQ(MessageOf([] { LoadSourceImage("missing.bmp"); }), "ファイル missing.bmp は開けません");
    EXPECT_EQ(MessageOf([] { LoadSourceImage("missing.jpg"); }), "ファイル missing.jpg は開けません");
}

TEST(LoadSourceImage, BitmapsOfEachLayout)
{
    TempFolder folder;
    const std::vector<std::uint8_t> rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30, 200, 100, 50, 1, 2, 3};
    folder.Write("bottomup.bmp", EncodeBmp24(3, 2, rgb));
    ExpectPixels(LoadSourceImage("bottomup.bmp"), 3, 2, rgb, "24-bit");
    folder.Write("topdown.bmp", EncodeBmp24(3, 2, rgb, true));
    ExpectPixels(LoadSourceImage("topdown.bmp"), 3, 2, rgb, "24-bit top-down");

    folder.Write("palette.bmp", EncodeBmp8(3, 2, {0, 1, 2, 3, 4, 5},
                                           {0xFF0000, 0x00FF00, 0x0000FF, 0x0A141E, 0xC86432, 0x010203}));
    ExpectPixels(LoadSourceImage("palette.bmp"), 3, 2, rgb, "8-bit palette");

    // Run-length encoded 8-bit, 4 x 2: bottom row "1 1 1 0", top row "2 2 3 3", end.
    std::string rle = EncodeBmp8(4, 2, std::vector<std::uint8_t>(8, 0), {0x000000, 0xFFFFFF, 0xFF0000, 0x0000FF});
    rle.resize(54 + 16);
    const char runs[] = {3, 1, 1, 0, 0, 0, 2, 2, 2, 3, 0, 0, 0, 1};
    rle.append(runs, sizeof runs);
    rle[30] = 1;  // compression: RLE8
    folder.Write("rle.bmp", rle);
    const SourcePicture picture = LoadSourceImage("rle.bmp");
    EXPECT_EQ(picture.Pixel(0, 1), 0xFFFFFF);
    EXPECT_EQ(picture.Pixel(3, 1), 0x000000);
    EXPECT_EQ(picture.Pixel(1, 0), 0x0000FF);
    EXPECT_EQ(picture.Pixel(2, 0), 0xFF0000);
    folder.Write("rle-cut.bmp", rle.substr(0, rle.size() - 6));
    EXPECT_EQ(MessageOf([] { LoadSourceImage("rle-cut.bmp"); }), "ビットマップイメージが不正です");
}

TEST(LoadSourceImage, DamagedBitmapsAreRefused)
{
    TempFolder folder;
    const std::string good = EncodeBmp24(30, 20, MakeRgbPixels(30, 20, 2));
    std::string zeroWidth = good;
    zeroWidth[18] = zeroWidth[19] = zeroWidth[20] = zeroWidth[21] = 0;
    // A header claiming 60000 x 60000 pixels in a file of a few bytes, and one within the
    // pixel limit whose rows the file does not hold.
    std::string huge = good.substr(0, 54);
    huge[18] = '\x60', huge[19] = '\xEA', huge[20] = 0, huge[21] = 0;
    huge[22] = '\x60', huge[23] = '\xEA', huge[24] = 0, huge[25] = 0;
    std::string claimsMore = good;
    claimsMore[22] = '\x10', claimsMore[23] = '\x27';  // 30 x 10000
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"cut.bmp", good.substr(0, good.size() - 100)},
        {"header.bmp", good.substr(0, 40)},
        {"empty.bmp", ""},
        {"zero.bmp", zeroWidth},
        {"claims.bmp", claimsMore},
        {"text.bmp", "BM this is not a bitmap at all, only text"},
    };
    for (const auto& c : cases) {
        folder.Write(c.name, c.bytes);
        EXPECT_EQ(MessageOf([&] { LoadSourceImage(c.name); }), "ビットマップイメージが不正です") << c.name;
    }
    // Over the pixel limit the size is what is wrong, and the message says so.
    folder.Write("huge.bmp", huge);
    EXPECT_EQ(MessageOf([&] { LoadSourceImage("huge.bmp"); }),
              "画像の大きさ 60000 x 60000 は大きすぎます (上限 268435456 画素)");
}

TEST(LoadSourceImage, DamagedJpegsAreRefused)
{
    TempFolder folder;
    const std::string good = EncodeJpeg(64, 48, MakeRgbPixels(64, 48, 4), {});
    const std::string progressive = EncodeJpeg(64, 48, MakeRgbPixels(64, 48, 4), {.progressive = true});
    folder.Write("cut.jpg", good.substr(0, good.size() / 2));
    folder.Write("cutprog.jpg", progressive.substr(0, progressive.size() * 2 / 3));
    EXPECT_EQ(MessageOf([] { LoadSourceImage("cut.jpg"); }), JpegError(JpegInputEndsEarlyCode(), kCut));
    EXPECT_EQ(MessageOf([] { LoadSourceImage("cutprog.jpg"); }), JpegError(JpegInputEndsEarlyCode(), kCut));

    // Over the pixel limit: refused after the header, before anything is allocated.
    folder.Write("huge.jpg", WithFrameSize(good, 60000, 60000));
    EXPECT_EQ(MessageOf([] { LoadSourceImage("huge.jpg"); }),
              "画像の大きさ 60000 x 60000 は大きすぎます (上限 268435456 画素)");
    // Within the limit but with no data behind the size: the data ends long before the
    // picture does (libjpeg alone would make a 16000 x 16000 grey picture of it).
    folder.Write("claims.jpg", WithFrameSize(good, 16000, 16000));
    folder.Write("claimsprog.jpg", WithFrameSize(progressive, 16000, 16000));
    EXPECT_EQ(MessageOf([] { LoadSourceImage("claims.jpg"); }), JpegError(JpegDataEndsEarlyCode(), kDataEnds));
    EXPECT_EQ(MessageOf([] { LoadSourceImage("claimsprog.jpg"); }), JpegError(JpegDataEndsEarlyCode(), kDataEnds));
    // Data cut out of the middle, the end-of-image marker kept.
    folder.Write("hole.jpg", good.substr(0, good.size() / 2) + "\xFF\xD9");
    EXPECT_EQ(MessageOf([] { LoadSourceImage("hole.jpg"); }), JpegError(JpegDataEndsEarlyCode(), kDataEnds));

    // A zero height and data that is no JPEG at all get libjpeg's own messages.
    folder.Write("zero.jpg", WithFrameSize(good, 64, 0));
    folder.Write("text.jpg", "not a jpeg");
    folder.Write("empty.jpg", "");
    for (const char* name : {"zero.jpg", "text.jpg", "empty.jpg"}) {
        const std::string message = MessageOf([&] { LoadSourceImage(name); });
        EXPECT_EQ(message.rfind("JPEG エラー #", 0), 0u) << name << ": " << message;
    }
    // The same through the general loader.
    folder.Write("a.cut.jpg", good.substr(0, good.size() / 2));
    EXPECT_EQ(MessageOf([] { LoadSourceImage("a.cut.jpg"); }), JpegError(JpegInputEndsEarlyCode(), kCut));
}

TEST(LoadSourceImage, IconsAndMetafilesAreShownOnly)
{
    TempFolder folder;
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(qRgb(10, 200, 30));
    QByteArray iconBytes;
    QBuffer buffer(&iconBytes);
    buffer.open(QIODevice::WriteOnly);
    if (!QImageWriter(&buffer, "ico").write(icon)) {
        GTEST_SKIP() << "Qt's icon plug-in is not installed";
    }
    folder.Write("a.ico", iconBytes.toStdString());
    const SourcePicture shown = LoadSourceImage("a.ico");
    EXPECT_EQ(shown.Kind(), PictureKind::Icon);
    EXPECT_FALSE(shown.IsBitmap());
    EXPECT_EQ(shown.Image().size(), QSize(16, 16));
    folder.Write("bad.ico", "not an icon");
    EXPECT_EQ(MessageOf([] { LoadSourceImage("bad.ico"); }), "アイコンイメージが不正です");

    // An enhanced metafile whose frame is 50.8 x 25.4 mm: 192 x 96 pixels at 96 dpi.
    std::string emf;
    PutLe(emf, 1, 4);
    PutLe(emf, 88, 4);
    for (const std::uint32_t v : {0u, 0u, 191u, 95u, 0u, 0u, 5080u, 2540u}) {
        PutLe(emf, v, 4);
    }
    PutLe(emf, 0x464D4520, 4);
    emf.resize(88, '\0');
    folder.Write("m.emf", emf);
    const SourcePicture metafile = LoadSourceImage("m.emf");
    EXPECT_EQ(metafile.Kind(), PictureKind::Metafile);
    EXPECT_EQ(metafile.Image().size(), QSize(192, 96));
    EXPECT_FALSE(metafile.IsBitmap());

    // A placeable Windows metafile of 1 x 0.5 inch.
    std::string wmf;
    PutLe(wmf, 0x9AC6CDD7, 4);
    for (const std::uint32_t v : {0u, 0u, 0u, 1440u, 720u, 1440u, 0u, 0u}) {
        PutLe(wmf, v, 2);
    }
    std::uint32_t checksum = 0;
    for (std::size_t i = 0; i < 20; i += 2) {
        checksum ^= static_cast<unsigned char>(wmf[i]) | (static_cast<unsigned char>(wmf[i + 1]) << 8);
    }
    PutLe(wmf, checksum, 2);
    folder.Write("p.wmf", wmf);
    EXPECT_EQ(LoadSourceImage("p.wmf").Image().size(), QSize(96, 48));
    folder.Write("bad.wmf", wmf.substr(0, 10));
    folder.Write("bad.emf", "EMF?");
    EXPECT_EQ(MessageOf([] { LoadSourceImage("bad.wmf"); }), "メタファイルが不正です");
    EXPECT_EQ(MessageOf([] { LoadSourceImage("bad.emf"); }), "メタファイルが不正です");
}
