#include "convert/Conversion.h"
#include "convert/FinePicker.h"
#include "glyph/FinePickerCache.h"
#include "platform/ShiftJis.h"

#include "support/PictureFixtures.h"
#include "support/ErrorMessage.h"
#include "support/GuiApplication.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <numeric>
#include <random>

namespace {

// A character whose ink on the 12 x 12 measured squares is inkAt(column, row).
template <typename InkAt>
GlyphInk Drawn(std::string bytes, InkAt inkAt)
{
    GlyphInk glyph {std::move(bytes), {}};
    for (int y = 0; y < kInkGrid; ++y) {
        for (int x = 0; x < kInkGrid; ++x) {
            glyph.ink[static_cast<std::size_t>(y * kInkGrid + x)] = static_cast<float>(inkAt(x, y));
        }
    }
    return glyph;
}

// Characters named by one mark each: flat ones of 0, 5, ..., 50 percent, and leaning ones of
// 50 percent on one side (left, right, top, bottom) and 0 on the other.
std::vector<GlyphInk> MarkedGlyphs()
{
    std::vector<GlyphInk> glyphs;
    for (int ink = 0; ink <= 50; ink += 5) {
        glyphs.push_back(GlyphInk::Flat(std::string {'F', static_cast<char>('a' + ink / 5)}, static_cast<float>(ink)));
    }
    glyphs.push_back(Drawn("Lh", [](int x, int) { return x < 6 ? 50 : 0; }));
    glyphs.push_back(Drawn("Rh", [](int x, int) { return x < 6 ? 0 : 50; }));
    glyphs.push_back(Drawn("Th", [](int, int y) { return y < 6 ? 50 : 0; }));
    glyphs.push_back(Drawn("Bh", [](int, int y) { return y < 6 ? 0 : 50; }));
    return glyphs;
}

// Two characters of the same ink in every quadrant, 25 %, told apart only on a finer grid: one
// inks the middle 6 x 6 squares, the other the rim around them.
std::vector<GlyphInk> MiddleAndRim()
{
    const auto middle = [](int x, int y) { return x >= 3 && x < 9 && y >= 3 && y < 9; };
    return {
        Drawn("Mi", [&](int x, int y) { return middle(x, y) ? 100.0 : 0.0; }),
        Drawn("Ri", [&](int x, int y) { return middle(x, y) ? 0.0 : 100.0 / 3.0; }),
        GlyphInk::Flat("Fl", 25),
    };
}

SourcePicture Grey(int width, int height, const std::vector<int>& tones)
{
    return SourcePicture(GreyImage(width, height, tones), PictureKind::Bitmap);
}

// A side x side picture, tone inside(x, y) ? dark : light.
template <typename Inside>
SourcePicture Drawing(int side, Inside inside, int dark = 0, int light = 255)
{
    std::vector<int> tones(static_cast<std::size_t>(side * side));
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            tones[static_cast<std::size_t>(y * side + x)] = inside(x, y) ? dark : light;
        }
    }
    return Grey(side, side, tones);
}

std::string Convert(const SourcePicture& picture, int blockSize, FinePicker& picker, std::uint64_t seed = 1)
{
    CharacterTable table;  // the fine rule picks from the picker's characters alone
    RandomGenerator random;
    random.Seed(seed);
    Document document;
    ConvertPicture(picture, blockSize, table, random, document, {.fine = &picker});
    return document.Text();
}

// With a picker made for this conversion alone.
std::string Convert(const SourcePicture& picture, int blockSize, FinePicker&& picker, std::uint64_t seed = 1)
{
    return Convert(picture, blockSize, picker, seed);
}

// The mean ink of the characters of an art text (lines end with CR LF), by their marks.
double MeanInk(const std::string& art, FinePicker& picker)
{
    std::map<std::string, float> inkOf;
    for (std::size_t i = 0; i < picker.Size(); ++i) {
        inkOf[picker.Glyph(static_cast<int>(i)).bytes] = picker.MeanInk(static_cast<int>(i));
    }
    double sum = 0;
    int count = 0;
    for (std::size_t i = 0; i + 1 < art.size(); i += 2) {
        if (art[i] == '\r') {
            continue;
        }
        sum += inkOf.at(art.substr(i, 2));
        ++count;
    }
    return sum / count;
}

// A measured character's ink over its left minus its right half, in percent.
double LeftLean(const GlyphInk& glyph)
{
    double lean = 0;
    for (int y = 0; y < kInkGrid; ++y) {
        for (int x = 0; x < kInkGrid; ++x) {
            lean += (x < kInkGrid / 2 ? 1 : -1) * glyph.ink[static_cast<std::size_t>(y * kInkGrid + x)];
        }
    }
    return lean / (kInkSquares / 2);
}

}  // namespace

TEST(FineRule, FlatAreasKeepTheirMeanTone)
{
    FinePicker picker(MarkedGlyphs(), 50);
    for (const int tone : {0, 37, 100, 128, 201, 250, 255}) {
        // Blocks smaller than the finest grid (1 to 3), of it, and not divisible by it.
        for (const int blockSize : {1, 2, 3, 4, 5, 8}) {
            const int side = 48 * blockSize;
            const SourcePicture picture = Grey(side, side, std::vector<int>(static_cast<std::size_t>(side * side), tone));
            const double wanted = 50.0 - tone * 50.0 / 256.0;
            // A tone between two characters' inks comes out as a mix of both, not the nearer one.
            EXPECT_NEAR(MeanInk(Convert(picture, blockSize, picker), picker), wanted, 0.25)
                << "tone " << tone << ", block " << blockSize;
        }
    }
}

TEST(FineRule, ABlockTakesTheCharacterWhoseInkLeansItsWay)
{
    FinePicker picker(MarkedGlyphs(), 50);
    struct Case {
        const char* mark;
        bool (*dark)(int x, int y, int side);
    };
    const Case cases[] = {
        {"Lh", [](int x, int, int side) { return 2 * x < side; }},
        {"Rh", [](int x, int, int side) { return 2 * x >= side; }},
        {"Th", [](int, int y, int side) { return 2 * y < side; }},
        {"Bh", [](int, int y, int side) { return 2 * y >= side; }},
        {"Ff", [](int x, int y, int) { return (x + y) % 2 == 0; }},  // a fine chequer: its mean, 50 % grey
    };
    // And among 600 more flat characters, 0 to 50 % (more than the search looks at: those
    // nearest the block's mean ink).
    std::vector<GlyphInk> crowd = MarkedGlyphs();
    for (int i = 0; i < 600; ++i) {
        crowd.push_back(GlyphInk::Flat({static_cast<char>(0xE0 + i / 100), static_cast<char>(0x40 + i % 100)},
                                       static_cast<float>(i) / 12.0F));
    }
    FinePicker crowded(crowd, 50);
    for (const Case& c : cases) {
        // Block 2 compares the 4 pixels; 7 and 8 compare 4 x 4 sub-cells, 7 of uneven sizes.
        for (const int side : {2, 7, 8}) {
            const SourcePicture picture = Drawing(side, [&](int x, int y) { return c.dark(x, y, side); }, 0, 255);
            if (std::string(c.mark) != "Ff" && side % 2 == 0) {  // halves of the block: 25 % ink, as the marks
                EXPECT_EQ(Convert(picture, side, crowded), std::string(c.mark) + "\r\n") << c.mark << ", block " << side;
            }
            const std::string art = Convert(picture, side, picker);
            if (std::string(c.mark) == "Ff" && side != 2) {
                EXPECT_EQ(art.substr(0, 1), "F") << "a flat character for a chequer, block " << side;
            } else {
                EXPECT_EQ(art, std::string(c.mark) + "\r\n") << c.mark << ", block " << side;
            }
        }
    }

    // The same with the characters of a real table, measured as the program draws them: a
    // block of 2 x 2 pixels in the quadrant tones of "匚" (inking its left edge) or of "コ"
    // (its right) takes that character, and not the other. (Drawn, these characters ink 12 to
    // 16 % and black stands for the densest, "川": a block of plain black and white halves
    // asks for a mean ink unlike either, which then decides more than the lean, and on finer
    // grids a stroke's squares ink more than black stands for.)
    CharacterTable table;
    table.MaxRow = 40;
    table.KanjiTable[0][0] = Utf8ToSjis("　");
    table.KanjiTable[21][1] = Utf8ToSjis("匚");
    table.KanjiTable[21][2] = Utf8ToSjis("コ");
    table.KanjiTable[22][0] = Utf8ToSjis("川");
    EnsureGuiApplication();
    FinePickerCache cache;
    FinePicker& measured = cache.For(table);
    ASSERT_EQ(measured.Size(), 4U);
    for (const int shown : {1, 2}) {
        const GlyphInk& glyph = measured.Glyph(shown);
        for (const int side : {2}) {
            // Each pixel the tone whose ink is the mean of the squares it covers.
            std::vector<int> tones;
            for (int y = 0; y < side; ++y) {
                for (int x = 0; x < side; ++x) {
                    double ink = 0;
                    int squares = 0;
                    for (int sy = y * kInkGrid / side; sy < std::max(y * kInkGrid / side + 1, (y + 1) * kInkGrid / side); ++sy) {
                        for (int sx = x * kInkGrid / side; sx < std::max(x * kInkGrid / side + 1, (x + 1) * kInkGrid / side); ++sx) {
                            ink += glyph.ink[static_cast<std::size_t>(sy * kInkGrid + sx)];
                            ++squares;
                        }
                    }
                    const double black = measured.InkOfTone(0);
                    tones.push_back(std::clamp(static_cast<int>(std::lround(256 * (1 - ink / squares / black))), 0, 255));
                }
            }
            const std::string art = Convert(Grey(side, side, tones), side, measured);
            ASSERT_EQ(art.size(), 4U);
            EXPECT_EQ(art.substr(0, 2), glyph.bytes) << SjisToUtf8(glyph.bytes) << ", block " << side;
        }
    }
    for (std::size_t i = 0; i < measured.Size(); ++i) {
        const GlyphInk& glyph = measured.Glyph(static_cast<int>(i));
        if (SjisToUtf8(glyph.bytes) == "匚") {
            EXPECT_GT(LeftLean(glyph), 5) << "the measured ink leans left";
        } else if (SjisToUtf8(glyph.bytes) == "コ") {
            // Drawn, the katakana is narrower than the cell and sits left of its middle.
            EXPECT_LT(LeftLean(glyph), -2) << "the measured ink leans right";
        }
    }
    // Asking again with the same table measures nothing new and gives the same picker.
    EXPECT_EQ(&cache.For(table), &measured);
}

TEST(FineRule, BlocksOfFourOrMorePixelsTellDetailFinerThanQuadrants)
{
    // MaxRow 100: black stands for 100 % ink, tone 171 for 33 %.
    FinePicker picker(MiddleAndRim(), 100);
    ASSERT_NEAR(picker.MeanInk(0), 25, 1e-4);
    ASSERT_NEAR(picker.MeanInk(1), 25, 1e-4);
    // A block black in the middle quarter of its area, or grey at the rim around it.
    for (const int side : {4, 8, 12}) {
        const auto middle = [side](int x, int y) {
            return 4 * x >= side && 4 * x < 3 * side && 4 * y >= side && 4 * y < 3 * side;
        };
        EXPECT_EQ(Convert(Drawing(side, middle, 0, 255), side, picker), "Mi\r\n") << "block " << side;
        EXPECT_EQ(Convert(Drawing(side, [&](int x, int y) { return !middle(x, y); }, 171, 255), side, picker),
                  "Ri\r\n")
            << "block " << side;
    }
}

TEST(FineRule, IsDeterministicAndDrawsNoRandomNumber)
{
    FinePicker picker(MarkedGlyphs(), 50);
    std::mt19937 noise(5);
    std::vector<int> tones(60 * 45);
    for (int& t : tones) {
        t = static_cast<int>(noise() % 256);
    }
    const SourcePicture picture = Grey(60, 45, tones);
    const std::string first = Convert(picture, 3, picker, 1);
    EXPECT_EQ(Convert(picture, 3, picker, 99), first);
    EXPECT_EQ(Convert(picture, 3, FinePicker(MarkedGlyphs(), 50), 7), first) << "a fresh picker, an empty memory";

    CharacterTable table;
    RandomGenerator random;
    random.Seed(3);
    RandomGenerator untouched;
    untouched.Seed(3);
    Document document;
    ConvertPicture(picture, 3, table, random, document, {.fine = &picker});
    EXPECT_EQ(random.Next(1000000), untouched.Next(1000000));
}

TEST(FineRule, AnEmptyTableIsRefusedAtTheFirstBlock)
{
    FinePicker empty({}, 50);
    CharacterTable table;
    RandomGenerator random;
    Document document;
    EXPECT_EQ(MessageOf([&] { ConvertPicture(Grey(4, 4, std::vector<int>(16, 9)), 2, table, random, document, {.fine = &empty}); }),
              "漢字セットに文字がありません");
    EXPECT_EQ(document.LineCount(), 0);

    // Rows past MaxRow serve when rows 0..MaxRow hold nothing, as PickChar lends them.
    table.KanjiTable[7][3] = "ab";
    table.MaxRow = 2;
    EXPECT_EQ(TableCharacters(table), std::vector<std::string> {"ab"});
    table.KanjiTable[1][0] = "cdc";
    EXPECT_EQ(TableCharacters(table), (std::vector<std::string> {"cd", "c"}));
}

namespace {

// The ideographic space, 匚 and 川 in rows 0, 21 and 30.
CharacterTable ThreeCharacterTable()
{
    CharacterTable table;
    table.MaxRow = 30;
    table.KanjiTable[0][0] = Utf8ToSjis("　");
    table.KanjiTable[21][1] = Utf8ToSjis("匚");
    table.KanjiTable[30][0] = Utf8ToSjis("川");
    return table;
}

}  // namespace

TEST(FineRule, MeasuredInksAreKeptOnDiskAndADamagedFileIsMeasuredAgain)
{
    TempFolder folder;
    const CharacterTable table = ThreeCharacterTable();
    using Inks = std::vector<std::array<float, kInkSquares>>;
    const auto inksOf = [&](FinePicker& picker) {
        Inks inks;
        for (std::size_t i = 0; i < picker.Size(); ++i) {
            inks.push_back(picker.Glyph(static_cast<int>(i)).ink);
        }
        return inks;
    };
    Inks expected;
    EnsureGuiApplication();
    {
        FinePickerCache cache(folder.Path() + "/ink");
        expected = inksOf(cache.For(table));
    }
    const std::string file = folder.Read("ink/glyph-ink");
    ASSERT_FALSE(file.empty());
    const auto inksAfterWriting = [&](const std::string& bytes) {
        folder.Write("ink/glyph-ink", bytes);
        FinePickerCache cache(folder.Path() + "/ink");
        return inksOf(cache.For(table));
    };
    // A value changed in the file is what the next cache believes, so the file is read...
    std::string changed = file;
    changed.back() = static_cast<char>(static_cast<unsigned char>(changed.back()) == 7 ? 8 : 7);
    EXPECT_NE(inksAfterWriting(changed), expected);
    // ...while a cut, a bad length or an ink above 100 % makes it measure everything again, as
    // does the file of an older program (the measuring cell's black pixels, or four inks a
    // character).
    EXPECT_EQ(inksAfterWriting(file.substr(0, file.size() - 3)), expected);
    std::string badLength = file;
    badLength[file.find('\n', file.find('\n') + 1) + 1] = 5;
    EXPECT_EQ(inksAfterWriting(badLength), expected);
    std::string outOfRange = file;
    outOfRange.back() = static_cast<char>(255);
    EXPECT_EQ(inksAfterWriting(outOfRange), expected);
    EXPECT_EQ(folder.Read("ink/glyph-ink"), file) << "the measured file is written back whole";
    EXPECT_EQ(inksAfterWriting("not an ink file"), expected);
    const std::string version1 = "tessarune glyph ink 12x12 1\n";
    ASSERT_EQ(file.compare(0, version1.size() - 2, version1, 0, version1.size() - 2), 0);
    EXPECT_EQ(inksAfterWriting(version1 + file.substr(version1.size())), expected);
    const std::string head = file.substr(0, file.find('\n', file.find('\n') + 1) + 1);
    EXPECT_EQ(inksAfterWriting("tessarune quadrant ink 1\n" + head.substr(head.find('\n') + 1) +
                               std::string(1, '\2') + Utf8ToSjis("匚") + std::string(16, '\0')),
              expected);
    // The picker's inks are the squares' inks in percent as the characters are drawn, and
    // black stands for the densest character's mean ink: the ideographic space inks nothing.
    ASSERT_EQ(expected.size(), 3U);
    EXPECT_EQ(*std::max_element(expected[0].begin(), expected[0].end()), 0.0F);
    double densest = 0;
    for (const auto& inks : expected) {
        double sum = 0;
        for (const float ink : inks) {
            EXPECT_GE(ink, 0.0F);
            EXPECT_LE(ink, 100.0F);
            sum += ink;
        }
        densest = std::max(densest, sum / kInkSquares);
    }
    FinePickerCache cache(folder.Path() + "/ink");
    EXPECT_EQ(cache.For(table).InkOfTone(0), std::round(densest));
}

// The bold weight's inks are measured as the bold art is drawn and kept in a file of their own
// beside the regular ones, so switching the weight measures nothing twice.
TEST(FineRule, BoldInksAreDenserAndKeptApart)
{
    TempFolder folder;
    const CharacterTable table = ThreeCharacterTable();
    EnsureGuiApplication();
    const auto meanInks = [&](bool bold) {
        FinePickerCache cache(folder.Path() + "/ink", {}, bold);
        FinePicker& picker = cache.For(table);
        std::vector<double> means;
        for (std::size_t i = 0; i < picker.Size(); ++i) {
            const auto& ink = picker.Glyph(static_cast<int>(i)).ink;
            means.push_back(std::accumulate(ink.begin(), ink.end(), 0.0) / ink.size());
        }
        return means;
    };
    const std::vector<double> regular = meanInks(false);
    const std::string regularFile = folder.Read("ink/glyph-ink");
    const std::vector<double> bold = meanInks(true);
    ASSERT_EQ(regular.size(), bold.size());
    for (std::size_t i = 0; i < regular.size(); ++i) {
        if (regular[i] > 0) {
            EXPECT_GT(bold[i], regular[i] * 1.3) << i;
        }
    }
    EXPECT_FALSE(folder.Read("ink/glyph-ink-bold").empty());
    EXPECT_EQ(folder.Read("ink/glyph-ink"), regularFile);
    EXPECT_EQ(meanInks(true), bold) << "read back from its own file";
}
