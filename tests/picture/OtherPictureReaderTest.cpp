/*
 * Checks that pictures in formats such as PNG, WebP, TIFF and GIF load with the right pixels, and
 * that unusable files fail with the right message. Each test writes encoded bytes into a temporary
 * folder and loads them by name through LoadSourceImage. Loaded pixels are compared as single
 * integers, which Bgr builds from the expected colours. Damaged, missing and oversized files are
 * compared by the text of the error they raise.
 */
#include "picture/OtherPictureReader.h"
#include "picture/SourceImageLoader.h"
#include "support/ErrorMessage.h"
#include "support/TempFolder.h"

#include "support/PictureFixtures.h"

#include <gtest/gtest.h>

namespace {

// Copies row by row because QImage pads each line to a multiple of four bytes: at width 23 a row
// has 69 bytes of colour but takes 72. The vector must hold at least 3 x width x height bytes.
QImage RgbPicture(int width, int height, const std::vector<std::uint8_t>& rgb)
{
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        std::copy_n(rgb.begin() + 3 * width * y, 3 * width, image.scanLine(y));
    }
    return image;
}

// Red sits in the lowest byte, the order Pixel returns: Bgr(200, 100, 0) is 0x0064C8.
std::int32_t Bgr(int r, int g, int b)
{
    return static_cast<std::int32_t>(r | (g << 8) | (b << 16));
}

}  // namespace

TEST(OtherPictureReader, EachFormatGivesItsPixels)
{
    TempFolder folder;
    constexpr int kWidth = 23;
    constexpr int kHeight = 17;
    const std::vector<std::uint8_t> rgb = MakeRgbPixels(kWidth, kHeight, 4);
    const QImage picture = RgbPicture(kWidth, kHeight, rgb);
    std::vector<std::uint8_t> indices(kWidth * kHeight);
    std::vector<std::uint32_t> palette(256);
    for (std::size_t i = 0; i < indices.size(); ++i) {
        // The red byte of each pixel serves as its palette index, and through the grey palette
        // also as its tone.
        indices[i] = rgb[3 * i];
    }
    for (std::uint32_t i = 0; i < 256; ++i) {
        palette[i] = i * 0x010101;  // grey: the index is the tone
    }
    // The same converted image is both encoded and expected, so Qt's choice of grey tones does not
    // affect the result.
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    QImage indexedGrey(kWidth, kHeight, QImage::Format_RGB888);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const int g = indices[static_cast<std::size_t>(y * kWidth + x)];
            indexedGrey.setPixel(x, y, qRgb(g, g, g));
        }
    }
    // Expected pixels come from the image before encoding, so the comparison holds only for
    // encodings that lose nothing. The .TIFF and .pnm entries repeat formats under another
    // spelling of the extension.
    const struct {
        const char* name;
        std::string bytes;
        QImage expected;
    } cases[] = {
        {"p.png", EncodeQtPicture(picture, "png"), picture},
        {"p.webp", EncodeQtPicture(picture, "webp"), picture},
        {"p.TIFF", EncodeQtPicture(picture, "tiff"), picture},
        {"p.tif", EncodeQtPicture(picture, "tiff"), picture},
        {"p.ppm", EncodeQtPicture(picture, "ppm"), picture},
        {"p.pnm", EncodeQtPicture(picture, "ppm"), picture},
        {"p.pgm", EncodeQtPicture(grey, "pgm"), grey},
        // Only the first frame counts.
        {"p.gif", EncodeGif(kWidth, kHeight, indices, palette, 255), indexedGrey},
    };
    for (const auto& c : cases) {
        folder.Write(c.name, c.bytes);
        const SourcePicture loaded = LoadSourceImage(c.name);
        ASSERT_TRUE(loaded.IsBitmap()) << c.name;
        ASSERT_EQ(loaded.Width(), kWidth) << c.name;
        ASSERT_EQ(loaded.Height(), kHeight) << c.name;
        // Counting gives one failure per file instead of up to 391, one for each pixel.
        int wrong = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const QRgb want = c.expected.pixel(x, y);
                wrong += loaded.Pixel(x, y) != Bgr(qRed(want), qGreen(want), qBlue(want));
            }
        }
        EXPECT_EQ(wrong, 0) << c.name;
    }
}

TEST(OtherPictureReader, TransparencyIsComposedOverWhite)
{
    TempFolder folder;
    QImage picture(4, 1, QImage::Format_ARGB32);
    picture.setPixel(0, 0, qRgba(0, 0, 0, 0));        // transparent: white
    picture.setPixel(1, 0, qRgba(0, 0, 0, 255));      // opaque black
    picture.setPixel(2, 0, qRgba(0, 0, 0, 128));      // half: (255 x 127 + 127) div 255 = 127
    picture.setPixel(3, 0, qRgba(200, 100, 0, 51));   // 200 x 51 + 255 x 204 ...
    folder.Write("a.png", EncodeQtPicture(picture, "png"));
    const SourcePicture loaded = LoadSourceImage("a.png");
    EXPECT_EQ(loaded.Pixel(0, 0), Bgr(255, 255, 255));
    EXPECT_EQ(loaded.Pixel(1, 0), Bgr(0, 0, 0));
    EXPECT_EQ(loaded.Pixel(2, 0), Bgr(127, 127, 127));
    // Adding 127 before dividing by 255 rounds to the nearest value: red is 62347 / 255 = 244,
    // green 57247 / 255 = 224, and blue 52147 / 255 = 204.
    EXPECT_EQ(loaded.Pixel(3, 0), Bgr((200 * 51 + 255 * 204 + 127) / 255, (100 * 51 + 255 * 204 + 127) / 255, 204));
}

TEST(OtherPictureReader, DamagedAndMissingPictures)
{
    TempFolder folder;
    const std::string png = EncodeQtPicture(RgbPicture(8, 8, MakeRgbPixels(8, 8, 1)), "png");
    folder.Write("cut.png", png.substr(0, png.size() / 2));
    // Twenty bytes end inside the PNG header chunk, after the width and before the height, so not
    // even the size is complete.
    folder.Write("header.png", png.substr(0, 20));
    folder.Write("empty.gif", "");
    folder.Write("text.tiff", "not a picture at all");
    for (const char* name : {"cut.png", "header.png", "empty.gif", "text.tiff"}) {
        EXPECT_EQ(MessageOf([name] { LoadSourceImage(name); }), kInvalidPictureMessage) << name;
    }
    // A file that cannot be opened is reported by name, unlike one that opens but does not decode.
    EXPECT_EQ(MessageOf([] { LoadSourceImage("missing.png"); }), "ファイル missing.png は開けません");
    // A PGM header claiming more than 2^28 pixels is refused before its pixels.
    folder.Write("huge.pgm", "P5\n20000 20000\n255\n" + std::string(100, '\0'));
    // 20000 x 20000 is 400000000 pixels, over the limit of 268435456. Only 100 bytes of pixels
    // follow the header, so the size message shows that the limit is tested before the missing
    // data is noticed.
    EXPECT_EQ(MessageOf([] { LoadSourceImage("huge.pgm"); }),
              "画像の大きさ 20000 x 20000 は大きすぎます (上限 268435456 画素)");
}
