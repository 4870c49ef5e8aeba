/*
 * Checks the picture files made from text art, mostly by reading them back. ArtGrid supplies the
 * art, ArtPictureFile turns it and a set of options into bytes, and the tests decode those or
 * compare them with a picture made directly. The tests that draw call EnsureGuiApplication first,
 * because Qt needs a QGuiApplication before it can paint text.
 */
#include "document/ArtPictures.h"
#include "document/JpegExport.h"
#include "platform/FontSubstitution.h"
#include "support/ArtGrid.h"
#include "support/ErrorMessage.h"
#include "support/GuiApplication.h"

#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

QImage Decoded(const std::string& bytes)
{
    // Bytes that cannot be decoded give a null image of size 0 x 0, so a size check fails on them
    // instead of crashing.
    return QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()));
}

// Rows [from, to) of the picture hold a pixel darker than mid grey.
bool HasInk(const QImage& image, int from, int to)
{
    for (int y = from; y < to; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Smoothing of grey 128 or lighter does not count as ink.
            if (qGray(image.pixel(x, y)) < 128) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

// The export button's own choice gives the export's bytes exactly.
TEST(ArtPictures, TheExportsOwnChoiceGivesTheExportsBytes)
{
    EnsureGuiApplication();
    const Document art = ArtGrid(8, 5);
    const std::string exported = EncodeJpeg(RenderArtPicture(art, kMsGothic, "cat.txt"));
    EXPECT_EQ(ArtPictureFile(art, ArtPictureOptions {}, kMsGothic, "cat.txt", "Tessarune"), exported);
}

TEST(ArtPictures, EachKindAtTheChosenSize)
{
    EnsureGuiApplication();
    const Document art = ArtGrid(8, 5);
    const struct {
        ArtPictureKind kind;
        std::string magic;
    } cases[] = {
        {ArtPictureKind::Jpeg, "\xff\xd8\xff"},
        {ArtPictureKind::Png, "\x89PNG\r\n\x1a\n"},
        {ArtPictureKind::Pdf, "%PDF-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.magic);
        const std::string bytes = ArtPictureFile(art, {480, 192, c.kind, true}, kMsGothic, "cat.txt", "Tessarune");
        ASSERT_EQ(bytes.substr(0, c.magic.size()), c.magic);
        if (c.kind == ArtPictureKind::Pdf) {
            // 480 x 192 pixels at 96 an inch: 5 x 2 inches, 360 x 144 points.
            const QRegularExpression box(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"));
            // Latin-1 maps each byte to one character, so the pattern can search binary data;
            // passing the size carries the search past NUL bytes.
            const auto found = box.match(QString::fromLatin1(bytes.data(), static_cast<int>(bytes.size())));
            ASSERT_TRUE(found.hasMatch());
            EXPECT_DOUBLE_EQ(found.captured(1).toDouble(), 360.0);
            EXPECT_DOUBLE_EQ(found.captured(2).toDouble(), 144.0);
        } else {
            EXPECT_EQ(Decoded(bytes).size(), QSize(480, 192));
        }
    }
}

// Without the caption the grid is the same and the caption's line stays white.
TEST(ArtPictures, TheCaptionCanBeLeftOut)
{
    EnsureGuiApplication();
    const Document art = ArtGrid(8, 5);
    const int width = 640;
    const int height = 480;
    const ArtGridArea area = ComputeArtGridArea(8, 5, width, height);
    // First row below the grid. The margin is 11, leaving 618 x 458 for 8 x 5 cells of 77; the
    // grid is 385 high from row 47 and ends at 432, with 48 rows below it.
    const int gridEnd = area.top + area.height;
    const QImage with = DrawArtPicture(art, width, height, kMsGothic, "cat.txt", true);
    const QImage without = DrawArtPicture(art, width, height, kMsGothic, "cat.txt", false);
    // Shows that HasInk can see a caption here; without this the next check could pass for the
    // wrong reason.
    EXPECT_TRUE(HasInk(with, gridEnd, height));
    EXPECT_FALSE(HasInk(without, gridEnd, height));
    // The caption's top edge is smoothed into the grid's last pixel row.
    EXPECT_EQ(with.copy(0, 0, width, gridEnd - 1), without.copy(0, 0, width, gridEnd - 1));
    // Rules out that the two equal grids were both blank.
    EXPECT_TRUE(HasInk(without, area.top, gridEnd));
    // The same holds for the PNG file, whose pixels are the bitmap's.
    EXPECT_EQ(Decoded(ArtPictureFile(art, {width, height, ArtPictureKind::Png, false}, kMsGothic, "cat.txt", "T"))
                  .convertToFormat(QImage::Format_RGB888),
              without);
}

TEST(ArtPictures, SizesOutsideTheLimitAreRefusedWithTheirMessage)
{
    EnsureGuiApplication();
    const Document art = ArtGrid(2, 2);
    // 0 and -100 pixels are below the limit, so the product alone would not refuse the first two.
    // 16385 x 16384 is 268451840, one column of 16384 pixels over it.
    const struct {
        int width;
        int height;
    } cases[] = {{0, 100}, {100, -1}, {16385, 16384}};
    for (const auto& c : cases) {
        for (const auto kind : {ArtPictureKind::Jpeg, ArtPictureKind::Pdf}) {
            EXPECT_EQ(MessageOf([&]() { ArtPictureFile(art, {c.width, c.height, kind, true}, kMsGothic, "a", "T"); }),
                      "画像の大きさ " + std::to_string(c.width) + " x " + std::to_string(c.height) +
                          " は大きすぎます (上限 268435456 画素)");
        }
    }
}

TEST(ArtPictures, FileNamesFollowTheExportsRule)
{
    // The panel's extension gives way to _P and the kind's own; a name without one, such as
    // Panel17, is kept whole. The comparison is case-sensitive, so Jpg needs its capital.
    const struct {
        const char* panel;
        ArtPictureKind kind;
        const char* name;
    } cases[] = {
        {"cat.bmp", ArtPictureKind::Jpeg, "cat_P.Jpg"},
        {"cat.bmp", ArtPictureKind::Png, "cat_P.png"},
        {"art01.txt", ArtPictureKind::Pdf, "art01_P.pdf"},
        {"Panel17", ArtPictureKind::Png, "Panel17_P.png"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ArtPictureFileName(c.panel, c.kind), c.name);
    }
}
