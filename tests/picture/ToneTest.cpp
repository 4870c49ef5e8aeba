// The tone of a pixel and of whole rows: PixelTone, FastTone, the row kernels under the
// kernel each run chooses (TESSARUNE_SIMD), and the pictures' pixels and regions they read.

#include "picture/FastTone.h"
#include "picture/SourcePicture.h"
#include "picture/Tone.h"
#include "picture/ToneRows.h"
#include "platform/PlatformError.h"

#include "support/PictureFixtures.h"
#include "support/ErrorMessage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <random>
#include <vector>

namespace {

// Puts red in the low byte, green in the second and blue in the third, the order
// SourcePicture::Pixel returns, so r=0x11, g=0x22, b=0x33 gives 0x332211. Nothing is masked, so
// each argument must be 0 to 255 or it spills into the next channel.
std::int32_t Color(int r, int g, int b)
{
    return (b << 16) | (g << 8) | r;
}

}  // namespace

TEST(PixelTone, WorkedValues)
{
    EXPECT_EQ(PixelTone(Color(255, 255, 255)), 255);
    EXPECT_EQ(PixelTone(Color(0, 0, 0)), 0);
    // The tones of the three pure colours add up to 72 + 153 + 29 = 254, one short of white's 255,
    // so a tone cannot be had by adding per-channel results that were already cut to whole
    // numbers.
    EXPECT_EQ(PixelTone(Color(255, 0, 0)), 72);
    EXPECT_EQ(PixelTone(Color(0, 255, 0)), 153);
    EXPECT_EQ(PixelTone(Color(0, 0, 255)), 29);
    // A grey must keep its own level; the RegionTone test below relies on this when it compares
    // means directly with the grey levels it put in.
    for (int g = 0; g < 256; ++g) {
        EXPECT_EQ(PixelTone(Color(g, g, g)), g) << "grey " << g;
    }
}

// Runs through all 16,777,216 colours, so equality is shown by trial and not by sampling.
TEST(FastTone, EqualsPixelToneForEveryColour)
{
    int mismatches = 0;
    for (int b = 0; b < 256; ++b) {
        for (int g = 0; g < 256; ++g) {
            for (int r = 0; r < 256; ++r) {
                if (FastTone::Of(static_cast<unsigned>(r), static_cast<unsigned>(g), static_cast<unsigned>(b)) !=
                    PixelTone(Color(r, g, b))) {
                    // Details are printed for the first four mismatches only, since a wrong
                    // constant could otherwise flood the log; counting goes on and the total is
                    // checked after the loops.
                    if (++mismatches < 5) {
                        ADD_FAILURE() << "colour r=" << r << " g=" << g << " b=" << b;
                    }
                }
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(ToneRows, RowsOfEveryLengthMatchPixelTone)
{
    // Lengths around the 16-pixel groups, with colours that include the halves the fast
    // form hands back to extended precision.
    std::mt19937 random(5);
    // 0 must write nothing, 1 and 15 are all remainder, 16 is one full group, 17 a group and one
    // pixel over, and 1000 is 62 groups and 8 over.
    for (const int count : {0, 1, 15, 16, 17, 31, 32, 33, 100, 1000}) {
        std::vector<std::uint8_t> rgb(static_cast<std::size_t>(count) * 3);
        std::vector<std::uint8_t> bgra(static_cast<std::size_t>(count) * 4);
        std::vector<int> expected(static_cast<std::size_t>(count));
        for (int x = 0; x < count; ++x) {
            int r = static_cast<int>(random() % 256);
            int g = static_cast<int>(random() % 256);
            int b = static_cast<int>(random() % 256);
            if (x % 3 == 0) {
                // 7 b + 36 g + 17 r + 10 a multiple of 60: a sum exactly on a half.
                while ((7 * b + 36 * g + 17 * r + 10) % 60 != 0) {
                    // The search always ends: 7 and 60 share no factor, so any 60 consecutive
                    // values of b contain one that fits. With r = g = 0 it stops at b = 50, as 350
                    // + 10 = 360.
                    b = (b + 1) % 256;
                }
            }
            rgb[static_cast<std::size_t>(3 * x)] = static_cast<std::uint8_t>(r);
            rgb[static_cast<std::size_t>(3 * x + 1)] = static_cast<std::uint8_t>(g);
            rgb[static_cast<std::size_t>(3 * x + 2)] = static_cast<std::uint8_t>(b);
            bgra[static_cast<std::size_t>(4 * x)] = static_cast<std::uint8_t>(b);
            bgra[static_cast<std::size_t>(4 * x + 1)] = static_cast<std::uint8_t>(g);
            bgra[static_cast<std::size_t>(4 * x + 2)] = static_cast<std::uint8_t>(r);
            // The fourth byte is random and has no part in the expected tone, so a kernel that
            // lets it leak into the sum fails.
            bgra[static_cast<std::size_t>(4 * x + 3)] = static_cast<std::uint8_t>(random() % 256);
            expected[static_cast<std::size_t>(x)] = PixelTone(Color(r, g, b));
        }
        // The same pixels with red and blue swapped, so one expected row serves all three byte
        // orders.
        std::vector<std::uint8_t> bgr(rgb.size());
        for (std::size_t i = 0; i < rgb.size(); i += 3) {
            bgr[i] = rgb[i + 2];
            bgr[i + 1] = rgb[i + 1];
            bgr[i + 2] = rgb[i];
        }
        // Each output has one byte more than the row, preset to 0xEE, to show a write past the
        // end; for a count of 0 that is the byte at index 0.
        std::vector<std::uint8_t> fromRgb(static_cast<std::size_t>(count) + 1, 0xEE);
        std::vector<std::uint8_t> fromBgr(static_cast<std::size_t>(count) + 1, 0xEE);
        std::vector<std::uint8_t> fromBgra(static_cast<std::size_t>(count) + 1, 0xEE);
        RgbRowTones(rgb.data(), count, fromRgb.data());
        BgrRowTones(bgr.data(), count, fromBgr.data());
        BgraRowTones(bgra.data(), count, fromBgra.data());
        for (int x = 0; x < count; ++x) {
            ASSERT_EQ(fromRgb[static_cast<std::size_t>(x)], expected[static_cast<std::size_t>(x)]) << count << " @" << x;
            ASSERT_EQ(fromBgr[static_cast<std::size_t>(x)], expected[static_cast<std::size_t>(x)]) << count << " @" << x;
            ASSERT_EQ(fromBgra[static_cast<std::size_t>(x)], expected[static_cast<std::size_t>(x)]) << count << " @" << x;
        }
        for (const auto* row : {&fromRgb, &fromBgr, &fromBgra}) {
            EXPECT_EQ((*row)[static_cast<std::size_t>(count)], 0xEE) << "wrote past the row";
        }
    }
}

TEST(ToneRows, ColumnSumsOfEveryLength)
{
    for (const int count : {0, 1, 7, 8, 9, 15, 16, 17, 31, 32, 33, 100}) {
        std::vector<std::uint8_t> tones(static_cast<std::size_t>(count));
        // Sums start at 1000 rather than 0, so a kernel that stores instead of adding is caught.
        // The extra last entry must stay at 1000.
        std::vector<std::uint32_t> sums(static_cast<std::size_t>(count) + 1, 1000);
        for (int x = 0; x < count; ++x) {
            // The cast wraps below zero: x = 37 gives -4, stored as 252. Since 7 is odd, no two of
            // the 100 tones are equal, so columns added in the wrong place show up.
            tones[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(255 - 7 * x);
        }
        AddToColumnSums(tones.data(), count, sums.data());
        // The second call must build on the first: column 0 ends at 1000 + 2 * 255 = 1510, which
        // also needs sums wider than a byte.
        AddToColumnSums(tones.data(), count, sums.data());
        for (int x = 0; x < count; ++x) {
            ASSERT_EQ(sums[static_cast<std::size_t>(x)], 1000U + 2U * tones[static_cast<std::size_t>(x)]) << count << " @" << x;
        }
        EXPECT_EQ(sums[static_cast<std::size_t>(count)], 1000U) << "added past the row";
    }
}

TEST(ToneKernels, ChosenByTheEnvironmentOrRefused)
{
    struct Case {
        const char* value;
        bool ssse3;
        bool avx2;
        ToneKernels kernels;
        const char* refusal;  // the start of the message, or "" for none
    };
    // Null and "" both mean no request, and the best kernel the processor has is taken. A refused
    // request still carries a usable kernel: "avx2" without AVX2 gives Ssse3 along with the
    // message. Names are matched by case, so "AVX2" is refused.
    const Case cases[] = {
        {nullptr, true, true, ToneKernels::Avx2, ""},
        {"", true, false, ToneKernels::Ssse3, ""},
        {nullptr, false, false, ToneKernels::None, ""},
        {"none", true, true, ToneKernels::None, ""},
        {"ssse3", true, true, ToneKernels::Ssse3, ""},
        {"avx2", true, true, ToneKernels::Avx2, ""},
        {"avx2", true, false, ToneKernels::Ssse3,
         "TESSARUNE_SIMD=avx2 の命令はこのプロセッサにありません。TESSARUNE_SIMD を none, ssse3 のどれか"},
        {"ssse3", false, false, ToneKernels::None,
         "TESSARUNE_SIMD=ssse3 の命令はこのプロセッサにありません。TESSARUNE_SIMD を none のどれか"},
        {"AVX2", true, true, ToneKernels::Avx2, "TESSARUNE_SIMD=AVX2 は分かりません。TESSARUNE_SIMD を none, ssse3, avx2 のどれか"},
    };
    for (const Case& c : cases) {
        const ToneKernelChoice choice = ChooseToneKernels(c.value, c.ssse3, c.avx2);
        const std::string value = c.value == nullptr ? "(unset)" : c.value;
        EXPECT_EQ(choice.kernels, c.kernels) << value << " ssse3 " << c.ssse3 << " avx2 " << c.avx2;
        // This tests only how the message starts, and an empty prefix matches any message; the
        // next check is what makes the rows with "" demand no refusal.
        EXPECT_EQ(choice.refusal.rfind(c.refusal, 0), 0U) << value << ": " << choice.refusal;
        EXPECT_EQ(choice.refusal.empty(), *c.refusal == '\0') << value;
    }
}

// The tone tests run once per kernel in the test command (TESSARUNE_SIMD set for each); a
// kernel this processor lacks skips the run rather than passing it on another kernel.
TEST(ToneKernels, TheOneThisRunAsks)
{
    const ToneKernelChoice& choice = ToneKernelsInUse();
    if (!choice.refusal.empty()) {
        GTEST_SKIP() << choice.refusal;
    }
    const char* asked = std::getenv("TESSARUNE_SIMD");
    // Without a request the kernel depends on the processor, so there is nothing fixed to compare
    // with.
    if (asked != nullptr && *asked != '\0') {
        const std::string name = asked;
        // The last branch can stand for avx2 without testing the name, because an unknown name has
        // a refusal and was skipped above.
        EXPECT_EQ(choice.kernels, name == "none"    ? ToneKernels::None
                                  : name == "ssse3" ? ToneKernels::Ssse3
                                                    : ToneKernels::Avx2);
    }
}

TEST(RegionTone, MeansAndTruncates)
{
    // The rows are 10 13 200 and 0 255 7. RegionTone takes first and last column, then first and
    // last row, both ends included.
    const SourcePicture picture(GreyImage(3, 2, {10, 13, 200, 0, 255, 7}), PictureKind::Bitmap);
    EXPECT_EQ(RegionTone(picture, 0, 0, 0, 0), 10);
    // 23 / 2 is 11.5 and must give 11, so the mean is cut, not rounded.
    EXPECT_EQ(RegionTone(picture, 0, 1, 0, 0), 11);
    EXPECT_EQ(RegionTone(picture, 0, 2, 0, 1), (10 + 13 + 200 + 0 + 255 + 7) / 6);
    EXPECT_EQ(RegionTone(picture, 1, 1, 0, 1), (13 + 255) / 2);
    // Columns 1 to 0 hold no pixels, so there is no mean, and the call must throw the division by
    // zero message.
    EXPECT_EQ(MessageOf([&] { RegionTone(picture, 1, 0, 0, 0); }), "ゼロによる除算");
}

TEST(SourcePicture, PixelsInThePlatformsColourForm)
{
    QImage rgb(2, 1, QImage::Format_RGB888);
    rgb.setPixel(0, 0, qRgb(0x11, 0x22, 0x33));
    rgb.setPixel(1, 0, qRgb(0xFF, 0x00, 0x80));
    QImage indexed(2, 1, QImage::Format_Indexed8);
    // The colour table has to be set before the pixels, as Qt ignores setPixel with an index the
    // table does not have.
    indexed.setColorTable({qRgb(0x11, 0x22, 0x33), qRgb(0xFF, 0x00, 0x80)});
    indexed.setPixel(0, 0, 0);
    indexed.setPixel(1, 0, 1);
    // The same two opaque colours in four storage formats must read alike, whatever the byte order
    // or palette underneath.
    for (const QImage& image : {rgb, rgb.convertToFormat(QImage::Format_RGB32), indexed,
                                rgb.convertToFormat(QImage::Format_ARGB32_Premultiplied)}) {
        const SourcePicture picture(image, PictureKind::Bitmap);
        EXPECT_EQ(picture.Pixel(0, 0), 0x332211) << image.format();
        EXPECT_EQ(picture.Pixel(1, 0), 0x8000FF) << image.format();
        // Column 2 is just outside the width; -1 cannot be mistaken for a colour, as those run
        // from 0 to 0xFFFFFF.
        EXPECT_EQ(picture.Pixel(2, 0), -1);
    }
    // The image is the one that was readable above; the kind alone makes Pixel and RegionTone
    // refuse, while Image still hands it out for showing.
    const SourcePicture shownOnly(rgb, PictureKind::Jpeg);
    EXPECT_FALSE(shownOnly.IsBitmap());
    EXPECT_EQ(shownOnly.Image().size(), QSize(2, 1));
    EXPECT_EQ(MessageOf([&] { shownOnly.Pixel(0, 0); }), "ビットマップを持っている時のみイメージの変更が可能です");
    EXPECT_EQ(MessageOf([&] { RegionTone(shownOnly, 0, 0, 0, 0); }), "ビットマップを持っている時のみイメージの変更が可能です");
}
