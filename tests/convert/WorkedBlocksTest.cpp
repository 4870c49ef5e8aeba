// Conversions worked out by hand: the art of a fixed seed from the generator's draws, block
// geometry of odd and large block sizes, the classifier exactly at its dead-zone edge and
// colours whose tone sum falls on a half. Every expected value below comes from the
// arithmetic in its comment, not from running the program.

#include "convert/BlockClassifier.h"
#include "convert/Conversion.h"
#include "picture/FastTone.h"
#include "picture/Tone.h"
#include "picture/ToneRows.h"
#include "table/Direction.h"

#include "support/PictureFixtures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <vector>

namespace {

SourcePicture Grey(int width, int height, const std::vector<int>& tones)
{
    return SourcePicture(GreyImage(width, height, tones), PictureKind::Bitmap);
}

std::string ConvertedText(const SourcePicture& picture, int n, const CharacterTable& table, std::uint64_t seed = 0)
{
    RandomGenerator random;
    random.Seed(seed);
    Document document;
    ConvertPicture(picture, n, table, random, document);
    return document.Text();
}

}  // namespace

TEST(WorkedArt, SeedZeroPicksTheCharactersItsDrawsName)
{
    // Rows 0 (white) .. 2 (black), class 0 only. Row 0 holds 亜唖娃阿 (four characters), row
    // 1 the single 一 (no draw), row 2 あいう (three).
    CharacterTable table;
    table.KanjiTable[0][0] = "\x88\x9f\x88\xa0\x88\xa1\x88\xa2";
    table.KanjiTable[1][0] = "\x88\xea";
    table.KanjiTable[2][0] = "\x82\xa0\x82\xa2\x82\xa4";
    table.MaxRow = 2;
    // Tone 255 is row 2 - Round(255 x 2 / 256) = 0, tone 0 row 2, tone 128 row 2 - 1 = 1.
    // Seed 0 draws (xoshiro256** from splitmix64(0), pinned in RandomVectorsTest):
    //   1st 11091344671253066420 mod 4 = 0 -> 亜
    //   2nd 13793997310169335082 mod 3 = 2 -> う
    //   (一 draws nothing)
    //   3rd  1900383378846508768 mod 3 = 1 -> い
    //   4th  7684712102626143532 mod 4 = 0 -> 亜
    //   5th 13521403990117723737 mod 4 = 1 -> 唖
    const SourcePicture picture = Grey(3, 2, {255, 0, 128, 0, 255, 255});
    EXPECT_EQ(ConvertedText(picture, 1, table),
              "\x88\x9f\x82\xa4\x88\xea\r\n"
              "\x82\xa2\x88\x9f\x88\xa0\r\n");
}

TEST(WorkedBlocks, OddBlockOfUnequalQuadrants)
{
    // N = 3: quadrant sides 3 div 2 = 1 and 3 - 1 = 2, so TL is 1 x 1, TR 2 x 1 (wide), BL
    // 1 x 2 (tall), BR 2 x 2. The fourth column lies outside every block and is never read.
    const SourcePicture picture = Grey(4, 3, {
                                                 0,   255, 255, 9,  //
                                                 100, 40,  200, 9,  //
                                                 50,  60,  80,  9,  //
                                             });
    // TL 0; TR (255 + 255) / 2 = 255; BL (100 + 50) / 2 = 75; BR (40 + 200 + 60 + 80) / 4 = 95.
    // S = 425, overall darkness 256 - 106 = 150; darknesses 256, 1, 181, 161.
    // Candidates 3(437 - 162) = 825, 3(257 - 342) = -255, 2(768 - 343) = 850,
    // 2(3 - 598) = -1190, 2(543 - 418) = 250, 2(483 - 438) = 90; threshold
    // Round((1 - 150 / 7 / 30) x 450) div 2 = Round(128.57) div 2 = 64. Largest: -1190, the
    // top-right candidate negative: class 7.
    // Row 30 - Round(425 x 30 / 256 / 4) = 30 - Round(12.45) = 18.
    EXPECT_EQ(ReadMark(ConvertedText(picture, 3, MarkedTable(30)).substr(0, 2)), (RowClass {18, 7}));
    EXPECT_EQ(ConvertedText(picture, 3, MarkedTable(30)).size(), 4u);
}

TEST(WorkedBlocks, LargeBlockMeansTruncateEachQuadrant)
{
    // N = 50 in a 51 x 51 picture (the last row and column are outside the block): quadrants
    // of 25 x 25. TL all 10 but one 34: (625 x 10 + 24) / 625 = 10. TR all 200 but one 199:
    // 124999 / 625 = 199. BL 255. BR 90. The outside pixels are 0.
    std::vector<int> tones(51 * 51, 0);
    for (int y = 0; y < 50; ++y) {
        for (int x = 0; x < 50; ++x) {
            tones[static_cast<std::size_t>(y * 51 + x)] = y < 25 ? (x < 25 ? 10 : 200) : (x < 25 ? 255 : 90);
        }
    }
    tones[24 * 51 + 24] = 34;
    tones[0 * 51 + 25] = 199;
    // S = 10 + 199 + 255 + 90 = 554, overall 256 - 138 = 118; darknesses 246, 57, 1, 166.
    // Candidates 3(247 - 223) = 72, 3(303 - 167) = 408, 2(738 - 224) = 1028,
    // 2(171 - 413) = -484, 2(3 - 469) = -932, 2(498 - 304) = 388; threshold
    // Round((1 - 118 / 7 / 30) x 354) div 2 = Round(155.09) div 2 = 77. Largest 1028: class 5.
    // Row 30 - Round(554 x 30 / 256 / 4) = 30 - Round(16.23) = 14.
    const std::string art = ConvertedText(Grey(51, 51, tones), 50, MarkedTable(30));
    EXPECT_EQ(art.size(), 4u);
    EXPECT_EQ(ReadMark(art.substr(0, 2)), (RowClass {14, 5}));
}

TEST(WorkedBlocks, CandidateEqualToTheThresholdLeavesTheDeadZone)
{
    // Overall 64, MaxRow 30: Round((1 - 64 / 7 / 30) x 192) div 2 = Round(133.49) div 2 = 66.
    // Darknesses (11, 0, 11, 0) give the left-right candidate 3 x 22 = 66, exactly the
    // threshold: outside the dead zone, class 1. One less (11, 0, 10, 0): 63, and the
    // corners 2 x 23 = 46 and 2 x 19 = 38, all inside: class 0.
    ASSERT_EQ(DirectionThreshold(64, 30), 66);
    EXPECT_EQ(ClassifyDirection(11, 0, 11, 0, 64, 30), 1);
    EXPECT_EQ(ClassifyDirection(11, 0, 10, 0, 64, 30), 0);
    const BlockClassifier classifier(30);
    EXPECT_EQ(classifier.Classify(11, 0, 11, 0, 64), 1);
    EXPECT_EQ(classifier.Classify(11, 0, 10, 0, 64), 0);

    // The same edge through a conversion. Tones 104, 115, 104, 115: S = 438, overall
    // 256 - 109 = 147, threshold Round(0.3 x 441) div 2 = 66; darknesses 152, 141, 152, 141,
    // left-right candidate 3 x 22 = 66: class 1, row 30 - Round(12.83) = 17. Tones 104, 114,
    // 104, 114: S = 436, the same threshold, candidate 3 x 20 = 60 inside: class 0.
    EXPECT_EQ(ReadMark(ConvertedText(Grey(2, 2, {104, 115, 104, 115}), 2, MarkedTable(30)).substr(0, 2)),
              (RowClass {17, 1}));
    EXPECT_EQ(ReadMark(ConvertedText(Grey(2, 2, {104, 114, 104, 114}), 2, MarkedTable(30)).substr(0, 2)),
              (RowClass {17, 0}));
    // And with N = 4, each quadrant a uniform 2 x 2.
    EXPECT_EQ(ReadMark(ConvertedText(Grey(4, 4, {104, 104, 115, 115, 104, 104, 115, 115,  //
                                                 104, 104, 115, 115, 104, 104, 115, 115}),
                                     4, MarkedTable(30))
                           .substr(0, 2)),
              (RowClass {17, 1}));
}

TEST(WorkedTones, HalfwaySumsRoundAsExtendedPrecisionGivesThem)
{
    // Tone = Round((B x 0.35 + G x 1.8) + R x 0.85) div 3 in 80-bit extended precision.
    // 20 x the exact sum is 7B + 36G + 17R, a half when that is 10 mod 20. Where the
    // extended-precision products and sums land exactly on the half (worked out with exact
    // rational arithmetic rounding each step to a 64-bit significand), ties go to the even
    // integer, and rounding away from zero would give the next tone:
    //   R 0 G 1 B 2: 2.5 -> 2 -> tone 0      R 2 G 3 B 4: 8.5 -> 8 -> 2
    //   R 10 G 0 B 0: 8.5 -> 8 -> 2          R 22 G 1 B 0: 20.5 -> 20 -> 6
    //   R 34 G 2 B 0: 32.5 -> 32 -> 10
    // Where the decimal sum is a half but the extended one lies just above it (0.35, 1.8
    // and 0.85 are not exact in binary), it rounds up; just below, down:
    //   R 6 G 0 B 4: 6.5+ -> 7 -> 2          R 17 G 0 B 3: 15.5+ -> 16 -> 5
    //   R 142 G 1 B 0: 122.5+ -> 123 -> 41   R 0 G 3 B 6: 7.5- -> 7 -> 2
    //   R 1 G 2 B 3: 5.5- -> 5 -> 1
    const struct {
        int r, g, b, tone;
    } cases[] = {
        {0, 1, 2, 0},  {2, 3, 4, 2},    {10, 0, 0, 2},  {22, 1, 0, 6}, {34, 2, 0, 10},
        {6, 0, 4, 2},  {17, 0, 3, 5},   {142, 1, 0, 41}, {0, 3, 6, 2}, {1, 2, 3, 1},
    };
    std::vector<std::uint8_t> rgb;
    std::vector<std::uint8_t> bgra;
    for (const auto& c : cases) {
        ASSERT_EQ((7 * c.b + 36 * c.g + 17 * c.r) % 20, 10) << "not a half: " << c.r << "," << c.g << "," << c.b;
        EXPECT_EQ(PixelTone((c.b << 16) | (c.g << 8) | c.r), c.tone) << c.r << "," << c.g << "," << c.b;
        EXPECT_EQ(FastTone::Of(static_cast<unsigned>(c.r), static_cast<unsigned>(c.g), static_cast<unsigned>(c.b)),
                  c.tone)
            << c.r << "," << c.g << "," << c.b;
        rgb.insert(rgb.end(), {static_cast<std::uint8_t>(c.r), static_cast<std::uint8_t>(c.g),
                               static_cast<std::uint8_t>(c.b)});
        bgra.insert(bgra.end(), {static_cast<std::uint8_t>(c.b), static_cast<std::uint8_t>(c.g),
                                 static_cast<std::uint8_t>(c.r), 0xFF});
    }
    // The row forms, repeated past their 16-pixel groups.
    const int count = static_cast<int>(std::size(cases));
    for (int copies = 1; copies <= 4; ++copies) {
        std::vector<std::uint8_t> manyRgb;
        std::vector<std::uint8_t> manyBgra;
        for (int k = 0; k < copies; ++k) {
            manyRgb.insert(manyRgb.end(), rgb.begin(), rgb.end());
            manyBgra.insert(manyBgra.end(), bgra.begin(), bgra.end());
        }
        std::vector<std::uint8_t> fromRgb(static_cast<std::size_t>(count * copies));
        std::vector<std::uint8_t> fromBgra(fromRgb.size());
        RgbRowTones(manyRgb.data(), count * copies, fromRgb.data());
        BgraRowTones(manyBgra.data(), count * copies, fromBgra.data());
        for (int i = 0; i < count * copies; ++i) {
            EXPECT_EQ(fromRgb[static_cast<std::size_t>(i)], cases[i % count].tone) << "RGB row, pixel " << i;
            EXPECT_EQ(fromBgra[static_cast<std::size_t>(i)], cases[i % count].tone) << "BGRA row, pixel " << i;
        }
    }
}
