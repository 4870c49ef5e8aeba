/*
 * Checks the conversion of a picture into lines of two-byte characters, from the rounding of a
 * single tone up to whole pictures. Most tests use a marked table, whose characters can be read
 * back as the row and direction class they were picked from, so the art itself shows which cell
 * was chosen. The broadest test compares the program with a plain reimplementation kept here,
 * running both from equal seeds so that the text and the number of random draws must agree.
 * Conversions append to the document they are given, so tests that reuse one clear it in between.
 */
#include "convert/Conversion.h"
#include "picture/Tone.h"
#include "table/Direction.h"
#include "platform/PlatformError.h"

#include "support/PictureFixtures.h"
#include "support/ErrorMessage.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

// Tones are given row by row from the top left, width * height of them. The Bitmap kind matters:
// pixels of other kinds cannot be read for conversion.
SourcePicture Grey(int width, int height, const std::vector<int>& tones)
{
    return SourcePicture(GreyImage(width, height, tones), PictureKind::Bitmap);
}

SourcePicture UniformGrey(int width, int height, int tone)
{
    return Grey(width, height, std::vector<int>(static_cast<std::size_t>(width * height), tone));
}

// The row and class the single cell of a 2 x 2 picture takes, through the N = 2 mode.
RowClass CellOfQuadrants(int tl, int tr, int bl, int br, int maxRow)
{
    // The picture is exactly one block and each quadrant is one pixel, so the four arguments are
    // the quadrant means themselves, with no averaging in between.
    const CharacterTable table = MarkedTable(maxRow);
    RandomGenerator random;
    Document document;
    ConvertPicture(Grey(2, 2, {tl, tr, bl, br}), 2, table, random, document);
    EXPECT_EQ(document.LineCount(), 1);
    return ReadMark(document.Line(0));
}

// The conversion written out one pixel and one block at a time, to hold the fast modes
// against: each quadrant's mean tone summed here from PixelTone over its own rectangle
// (sides N div 2 and N - N div 2), then ClassifyDirection and PickChar. It shares no block
// code with the program (neither BlockChar nor RegionTone).
int QuadrantMean(const SourcePicture& picture, int x0, int width, int y0, int height)
{
    // The division at the end truncates, so a mean of 99.75 counts as 99. The rectangle must not
    // be empty, or that division is by zero.
    long long sum = 0;
    for (int y = y0; y < y0 + height; ++y) {
        for (int x = x0; x < x0 + width; ++x) {
            sum += PixelTone(picture.Pixel(x, y));
        }
    }
    return static_cast<int>(sum / (static_cast<long long>(width) * height));
}

// Picks one character per cell, left to right and top to bottom. This order is part of the
// contract: with equal seeds, another order would give other characters from cells that hold
// several.
Document ReferenceConversion(const SourcePicture& picture, int n, const CharacterTable& table, RandomGenerator& random)
{
    Document document;
    const int maxRow = table.MaxRow;
    // One pixel per block needs its own branch: halving N = 1 would leave quadrants with a side of
    // 0 and no mean. The direction class is 0 throughout, since a single pixel has no direction.
    if (n == 1) {
        for (int y = 0; y < picture.Height(); ++y) {
            std::string line;
            for (int x = 0; x < picture.Width(); ++x) {
                const int t = PixelTone(picture.Pixel(x, y));
                // Light tones take low rows. Dividing by 256 is exact in floating point, so ties
                // are true ties: tone 64 with 30 rows gives 7.5, which goes to the even 8 and so
                // to row 22.
                line += PickChar(table, maxRow - static_cast<int>(RoundEven(static_cast<long double>(t * maxRow) / 256.0L)),
                                 0, random);
            }
            document.Append(line);
        }
        return document;
    }
    // For odd N the right and lower quadrants are the larger ones: N = 3 splits into 1 and 2, so
    // the top left has 1 pixel and the bottom right 4.
    const int first = n / 2;
    const int second = n - first;
    for (int r = 0; r < picture.Height() / n; ++r) {
        std::string line;
        for (int c = 0; c < picture.Width() / n; ++c) {
            const int x = c * n;
            const int y = r * n;
            const int tl = QuadrantMean(picture, x, first, y, first);
            const int tr = QuadrantMean(picture, x + first, second, y, first);
            const int bl = QuadrantMean(picture, x, first, y + first, second);
            const int br = QuadrantMean(picture, x + first, second, y + first, second);
            // The four means count equally whatever their areas, so for odd N this is not four
            // times the mean of the whole block.
            const int s = tl + tr + bl + br;
            // The classifier is given darkness (256 - tone, so 1..256) for each quadrant and for
            // the average, where s / 4 truncates.
            const int d = ClassifyDirection(256 - tl, 256 - tr, 256 - bl, 256 - br, 256 - (s / 4), maxRow);
            // Tones 0, 0, 0, 255 with maxRow 30: s = 255, 255 * 30 / 256 / 4 = 7.47, rounded to 7,
            // so row 23.
            const int row =
                maxRow - static_cast<int>(RoundEven((static_cast<long double>(s * maxRow) / 256.0L) / 4.0L));
            line += PickChar(table, row, d, random);
        }
        document.Append(line);
    }
    return document;
}

}  // namespace

TEST(Conversion, RowIndexOfTonesAndTies)
{
    EXPECT_EQ(ToneRow(0, 30), 30);
    EXPECT_EQ(ToneRow(64, 30), 22);
    EXPECT_EQ(ToneRow(127, 30), 15);
    EXPECT_EQ(ToneRow(128, 30), 15);
    EXPECT_EQ(ToneRow(129, 30), 15);
    EXPECT_EQ(ToneRow(200, 30), 7);
    EXPECT_EQ(ToneRow(255, 30), 0);
    // Ties go to the even integer: 1 - Round(0.5) = 1, 3 - Round(1.5) = 1.
    EXPECT_EQ(ToneRow(128, 1), 1);
    EXPECT_EQ(ToneRow(128, 3), 1);
    // BlockRow takes the sum of the four quadrant means, so 4 * 128 stands for an even grey of 128
    // and must tie exactly as ToneRow does.
    EXPECT_EQ(BlockRow(4 * 128, 1), 1);
    EXPECT_EQ(BlockRow(4 * 128, 3), 1);
    // White falls short of maxRow by maxRow / 256 before rounding. Up to 127 rows that is less
    // than a half, so it still rounds to maxRow and white reaches row 0.
    for (int maxRow = 0; maxRow <= 127; ++maxRow) {
        EXPECT_EQ(ToneRow(255, maxRow), 0);
        EXPECT_EQ(ToneRow(0, maxRow), maxRow);
        EXPECT_EQ(BlockRow(1020, maxRow), 0);
        EXPECT_EQ(BlockRow(0, maxRow), maxRow);
    }

    // The same through the one-pixel mode.
    const CharacterTable table = MarkedTable(30);
    RandomGenerator random;
    Document document;
    ConvertPicture(Grey(7, 1, {0, 64, 127, 128, 129, 200, 255}), 1, table, random, document);
    const std::string line = document.Line(0);
    const int expected[] = {30, 22, 15, 15, 15, 7, 0};
    for (int x = 0; x < 7; ++x) {
        EXPECT_EQ(ReadMark(line.substr(static_cast<std::size_t>(2 * x), 2)), (RowClass {expected[x], 0}));
    }
    document.Clear();
    ConvertPicture(Grey(1, 1, {128}), 1, MarkedTable(1), random, document);
    EXPECT_EQ(ReadMark(document.Line(0)).row, 1);
    document.Clear();
    ConvertPicture(Grey(1, 1, {128}), 1, MarkedTable(3), random, document);
    EXPECT_EQ(ReadMark(document.Line(0)).row, 1);
}

// Class 0 is an even block; 1 to 4 are dark on the left, right, top and bottom; 5 and 8 lean to
// the top left and bottom right corners. A difference of 20 tones (100 against 120) is already
// enough for a class.
TEST(Conversion, BlockRowsAndClassesForMaxRow30)
{
    const struct {
        int tl, tr, bl, br;
        RowClass expected;
    } cases[] = {
        {0, 255, 0, 255, {15, 1}},     {0, 0, 255, 255, {15, 3}},     {0, 255, 255, 255, {8, 5}},
        {0, 0, 0, 255, {23, 5}},       {128, 128, 128, 128, {15, 0}}, {100, 120, 100, 120, {17, 1}},
        {255, 0, 255, 0, {15, 2}},     {255, 255, 0, 0, {15, 4}},     {255, 255, 255, 0, {8, 8}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CellOfQuadrants(c.tl, c.tr, c.bl, c.br, 30), c.expected)
            << c.tl << "," << c.tr << "," << c.bl << "," << c.br;
    }
}

TEST(Conversion, GridShapes)
{
    const CharacterTable table = MarkedTable(30);
    RandomGenerator random;
    Document document;

    ConvertPicture(UniformGrey(3, 2, 100), 1, table, random, document);
    // Two lines of three two-byte characters, each line ended by CR LF.
    EXPECT_EQ(document.Text().size(), 2u * (6 + 2));
    EXPECT_EQ(document.LineCount(), 2);
    EXPECT_EQ(document.Line(0).size(), 6u);

    document.Clear();
    ConvertPicture(UniformGrey(5, 5, 100), 2, table, random, document);
    EXPECT_EQ(document.LineCount(), 2);
    EXPECT_EQ(document.Line(0).size(), 4u);
    EXPECT_EQ(document.Line(1).size(), 4u);

    // Narrower than a block, at least one block tall: one empty line per grid row.
    document.Clear();
    ConvertPicture(UniformGrey(4, 17, 100), 5, table, random, document);
    EXPECT_EQ(document.Text(), "\r\n\r\n\r\n");

    // Lower than a block: nothing.
    document.Clear();
    ConvertPicture(UniformGrey(40, 4, 100), 5, table, random, document);
    EXPECT_EQ(document.Text(), "");

    // Sizes below 1 must give an empty document without an error.
    for (const int n : {0, -1, -7}) {
        document.Clear();
        ConvertPicture(UniformGrey(8, 8, 100), n, table, random, document);
        EXPECT_EQ(document.Text(), "") << n;
    }

    // The N >= 3 entry keeps to its own block sizes.
    document.Clear();
    ConvertBlocks(UniformGrey(9, 9, 100), 3, table, random, document);
    EXPECT_EQ(document.LineCount(), 3);
    EXPECT_EQ(document.Line(0).size(), 6u);
}

TEST(Conversion, UniformGreyTakesClassZeroAndTheRowOfItsTone)
{
    const CharacterTable table = MarkedTable(30);
    RandomGenerator random;
    for (const int tone : {0, 37, 128, 200, 255}) {
        for (const int n : {2, 3, 4, 7}) {
            Document document;
            // The extra pixel column belongs to no block and must not add a character. In an even
            // picture all quadrant means equal the tone, even where N = 3 or 7 makes the quadrants
            // unequal.
            ConvertPicture(UniformGrey(3 * n + 1, 2 * n, tone), n, table, random, document);
            ASSERT_EQ(document.LineCount(), 2);
            for (int r = 0; r < 2; ++r) {
                const std::string line = document.Line(r);
                ASSERT_EQ(line.size(), 6u);
                for (int c = 0; c < 3; ++c) {
                    EXPECT_EQ(ReadMark(line.substr(static_cast<std::size_t>(2 * c), 2)),
                              (RowClass {BlockRow(4 * tone, 30), 0}))
                        << "tone " << tone << " block " << n;
                }
            }
        }
    }
}

TEST(Conversion, FailuresAndWhatTheyLeave)
{
    RandomGenerator random;
    Document document;
    const SourcePicture shownOnly(GreyImage(4, 4, std::vector<int>(16, 50)), PictureKind::Jpeg);
    for (const int n : {1, 2, 3}) {
        document.Clear();
        EXPECT_EQ(MessageOf([&] { ConvertPicture(shownOnly, n, MarkedTable(30), random, document); }),
                  "ビットマップを持っている時のみイメージの変更が可能です");
        // The failure comes before the first line is appended, so no part of the art is left
        // behind.
        EXPECT_TRUE(document.Empty());
    }
    // No cell means no pixel is read, so a picture that is not a bitmap still gives its
    // empty lines.
    document.Clear();
    ConvertPicture(shownOnly, 5, MarkedTable(30), random, document);
    EXPECT_EQ(document.Text(), "");
    // 2 div 3 = 0 columns and 6 div 3 = 2 rows, hence two empty lines.
    ConvertPicture(SourcePicture(GreyImage(2, 6, std::vector<int>(12, 0)), PictureKind::Icon), 3, MarkedTable(30),
                   random, document);
    EXPECT_EQ(document.Text(), "\r\n\r\n");

    // A single-row table: the classifier's division by zero at the first block; one pixel
    // per character is not affected and takes row 0.
    for (const int n : {2, 3}) {
        document.Clear();
        EXPECT_EQ(MessageOf([&] { ConvertPicture(UniformGrey(6, 6, 90), n, MarkedTable(0), random, document); }),
                  "0 による浮動小数点数除算");
        EXPECT_TRUE(document.Empty());
    }
    document.Clear();
    ConvertPicture(UniformGrey(2, 1, 90), 1, MarkedTable(0), random, document);
    EXPECT_EQ(ReadMark(document.Line(0).substr(0, 2)), (RowClass {0, 0}));

    // A table with no character at all (emptied for rebuilding): PickChar's message at the
    // first cell, in every mode.
    CharacterTable empty;
    // A maxRow above 0 gets the block modes past the classifier's division, so the failure seen is
    // the one from picking a character.
    empty.MaxRow = 30;
    for (const int n : {1, 2, 3}) {
        document.Clear();
        EXPECT_EQ(MessageOf([&] { ConvertPicture(UniformGrey(4, 4, 90), n, empty, random, document); }),
                  "漢字セットに文字がありません");
        EXPECT_TRUE(document.Empty());
    }
}

TEST(Conversion, SameCharactersAndDrawsAsTheReference)
{
    // Pictures in each pixel format the loader makes, odd sizes, every mode, tables with
    // cells of several characters: the art and the generator's state afterwards must be
    // exactly those of the cell-by-cell reference.
    std::vector<QImage> images;
    const std::vector<std::uint8_t> rgb = MakeRgbPixels(23, 17, 3);
    QImage rgb888(23, 17, QImage::Format_RGB888);
    for (int y = 0; y < 17; ++y) {
        // Copied line by line because QImage pads each scan line to a multiple of 4 bytes: 23 * 3
        // = 69 bytes of pixels sit in a line of 72.
        std::memcpy(rgb888.scanLine(y), rgb.data() + static_cast<std::size_t>(y) * 23 * 3, 23 * 3);
    }
    images.push_back(rgb888);
    images.push_back(rgb888.convertToFormat(QImage::Format_RGB32));
    images.push_back(rgb888.convertToFormat(QImage::Format_ARGB32));
    images.push_back(rgb888.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither));
    // An even 128 with maxRow 1 lands on the tie at 0.5 in each cell, where a different rounding
    // would show at once.
    images.push_back(GreyImage(16, 16, std::vector<int>(256, 128)));
    // Large blocks, odd and even, with pixels left over at the right and the bottom.
    const std::vector<std::uint8_t> wide = MakeRgbPixels(157, 103, 4);
    QImage large(157, 103, QImage::Format_RGB888);
    for (int y = 0; y < 103; ++y) {
        std::memcpy(large.scanLine(y), wide.data() + static_cast<std::size_t>(y) * 157 * 3, 157 * 3);
    }
    images.push_back(large);

    for (std::size_t i = 0; i < images.size(); ++i) {
        const SourcePicture picture(images[i], PictureKind::Bitmap);
        for (const int maxRow : {1, 30, 100}) {
            const CharacterTable table = IrregularTable(maxRow, 11 * i + static_cast<std::size_t>(maxRow));
            // For the small pictures the sizes from 33 up exceed both sides, so the two documents
            // must be empty. For 157 x 103, N = 51 gives 3 x 2 cells with 4 columns and 1 row of
            // pixels left over.
            for (const int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 16, 17, 33, 50, 51}) {
                RandomGenerator fast;
                RandomGenerator reference;
                fast.Seed(1000 + static_cast<std::uint64_t>(n));
                reference.Seed(1000 + static_cast<std::uint64_t>(n));
                Document document;
                ConvertPicture(picture, n, table, fast, document);
                const Document expected = ReferenceConversion(picture, n, table, reference);
                ASSERT_EQ(document.Text(), expected.Text()) << "image " << i << " M=" << maxRow << " N=" << n;
                // Equal text alone would miss an extra or a skipped draw after the last cell that
                // depends on it. One more number from each generator shows whether both stand at
                // the same point.
                EXPECT_EQ(fast.Next(1000000), reference.Next(1000000)) << "the generators went apart";
                if (n >= 2 && maxRow == 30) {
                    // The window's one-block-at-a-time BlockChar gives the same cells.
                    RandomGenerator slow;
                    // A fresh generator with the same seed is needed, as the other two have
                    // already moved on.
                    slow.Seed(1000 + static_cast<std::uint64_t>(n));
                    Document blocks;
                    for (int r = 0; r < picture.Height() / n; ++r) {
                        std::string line;
                        for (int c = 0; c < picture.Width() / n; ++c) {
                            line += BlockChar(picture, c * n, r * n, n, table, slow);
                        }
                        blocks.Append(line);
                    }
                    ASSERT_EQ(blocks.Text(), expected.Text()) << "BlockChar, image " << i << " N=" << n;
                }
            }
        }
    }
}

// Each mode adds one line after the text already there. White (255) must read as row 0 and black
// (0) as row 30, and BlockChar at the corner of the same 3 x 3 block must give the character that
// ConvertBlocks wrote.
TEST(Conversion, ModeEntriesAppendToTheDocument)
{
    const CharacterTable table = MarkedTable(30);
    RandomGenerator random;
    Document document;
    document.Append("before");
    ConvertPixelByPixel(UniformGrey(2, 1, 255), table, random, document);
    ConvertPixelSquares(UniformGrey(2, 2, 0), table, random, document);
    ConvertBlocks(UniformGrey(3, 3, 0), 3, table, random, document);
    ASSERT_EQ(document.LineCount(), 4);
    EXPECT_EQ(document.Line(0), "before");
    EXPECT_EQ(ReadMark(document.Line(1).substr(0, 2)), (RowClass {0, 0}));
    EXPECT_EQ(ReadMark(document.Line(2)), (RowClass {30, 0}));
    EXPECT_EQ(ReadMark(document.Line(3)), (RowClass {30, 0}));
    EXPECT_EQ(BlockChar(UniformGrey(3, 3, 0), 0, 0, 3, table, random), document.Line(3));
}
