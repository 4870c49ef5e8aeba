#include "convert/Conversion.h"
#include "convert/FinePicker.h"
#include "glyph/FinePickerCache.h"
#include "platform/ShiftJis.h"

#include "convert/PictureFixtures.h"
#include "support/ErrorMessage.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <random>

namespace {

// Characters named by one mark each: flat ones of 0, 5, ..., 50 percent, and leaning ones of
// 50 percent on one side (left, right, top, bottom) and 0 on the other.
std::vector<QuadrantInk> MarkedGlyphs()
{
    std::vector<QuadrantInk> glyphs;
    for (int ink = 0; ink <= 50; ink += 5) {
        const auto f = static_cast<float>(ink);
        glyphs.push_back({std::string {'F', static_cast<char>('a' + ink / 5)}, {f, f, f, f}});
    }
    glyphs.push_back({"Lh", {50, 0, 50, 0}});
    glyphs.push_back({"Rh", {0, 50, 0, 50}});
    glyphs.push_back({"Th", {50, 50, 0, 0}});
    glyphs.push_back({"Bh", {0, 0, 50, 50}});
    return glyphs;
}

SourcePicture Grey(int width, int height, const std::vector<int>& tones)
{
    return SourcePicture(GreyImage(width, height, tones), PictureKind::Bitmap);
}

std::string Convert(const SourcePicture& picture, int blockSize, const FinePicker& picker, std::uint64_t seed = 1)
{
    CharacterTable table;  // the fine rule picks from the picker's characters alone
    RandomGenerator random;
    random.Seed(seed);
    Document document;
    ConvertPicture(picture, blockSize, table, random, document, &picker);
    return document.Text();
}

// The mean ink of the characters of an art text (lines end with CR LF), by their marks.
double MeanInk(const std::string& art, const FinePicker& picker)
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

}  // namespace

TEST(FineRule, FlatAreasKeepTheirMeanTone)
{
    const FinePicker picker(MarkedGlyphs(), 50);
    for (const int tone : {0, 37, 100, 128, 201, 250, 255}) {
        for (const int blockSize : {1, 2, 5}) {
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
    const FinePicker picker(MarkedGlyphs(), 50);
    struct Case {
        std::vector<int> tones;  // 2 x 2 pixels: the quadrants
        const char* mark;
    };
    const Case cases[] = {
        {{0, 255, 0, 255}, "Lh"}, {{255, 0, 255, 0}, "Rh"}, {{0, 0, 255, 255}, "Th"},
        {{255, 255, 0, 0}, "Bh"}, {{128, 128, 128, 128}, "Ff"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Convert(Grey(2, 2, c.tones), 2, picker), std::string(c.mark) + "\r\n") << c.mark;
    }

    // The same with the characters of a real table, measured in the measuring font: a block
    // dark on the left takes a character whose left half inks more than its right.
    CharacterTable table;
    table.MaxRow = 40;
    table.KanjiTable[0][0] = Utf8ToSjis("　");
    table.KanjiTable[21][1] = Utf8ToSjis("匚");
    table.KanjiTable[21][2] = Utf8ToSjis("コ");
    table.KanjiTable[22][0] = Utf8ToSjis("川");
    FinePickerCache cache;
    const FinePicker& measured = cache.For(table);
    ASSERT_EQ(measured.Size(), 4U);
    std::vector<int> leftDark(16 * 16, 255);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 6; ++x) {
            leftDark[static_cast<std::size_t>(y * 16 + x)] = 0;
        }
    }
    const std::string art = Convert(Grey(16, 16, leftDark), 16, measured);
    ASSERT_EQ(art.size(), 4U);
    for (std::size_t i = 0; i < measured.Size(); ++i) {
        const QuadrantInk& glyph = measured.Glyph(static_cast<int>(i));
        if (glyph.bytes == art.substr(0, 2)) {
            EXPECT_GT(glyph.ink[0] + glyph.ink[2], glyph.ink[1] + glyph.ink[3] + 10) << SjisToUtf8(glyph.bytes);
        }
    }
    EXPECT_EQ(SjisToUtf8(art.substr(0, 2)), "匚");
    // Asking again with the same table measures nothing new and gives the same picker.
    EXPECT_EQ(&cache.For(table), &measured);
}

TEST(FineRule, IsDeterministicAndDrawsNoRandomNumber)
{
    const FinePicker picker(MarkedGlyphs(), 50);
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
    ConvertPicture(picture, 3, table, random, document, &picker);
    EXPECT_EQ(random.Next(1000000), untouched.Next(1000000));
}

TEST(FineRule, AnEmptyTableIsRefusedAtTheFirstBlock)
{
    const FinePicker empty({}, 50);
    CharacterTable table;
    RandomGenerator random;
    Document document;
    EXPECT_EQ(MessageOf([&] { ConvertPicture(Grey(4, 4, std::vector<int>(16, 9)), 2, table, random, document, &empty); }),
              "漢字セットに文字がありません");
    EXPECT_EQ(document.LineCount(), 0);

    // Rows past MaxRow serve when rows 0..MaxRow hold nothing, as PickChar lends them.
    table.KanjiTable[7][3] = "ab";
    table.MaxRow = 2;
    EXPECT_EQ(TableCharacters(table), std::vector<std::string> {"ab"});
    table.KanjiTable[1][0] = "cdc";
    EXPECT_EQ(TableCharacters(table), (std::vector<std::string> {"cd", "c"}));
}

TEST(FineRule, MeasuredInksAreKeptOnDiskAndADamagedFileIsMeasuredAgain)
{
    TempFolder folder;
    CharacterTable table;
    table.MaxRow = 30;
    table.KanjiTable[0][0] = Utf8ToSjis("　");
    table.KanjiTable[21][1] = Utf8ToSjis("匚");
    table.KanjiTable[30][0] = Utf8ToSjis("川");
    std::vector<QuadrantInk> measured;
    {
        FinePickerCache cache(folder.Path() + "/ink");
        const FinePicker& picker = cache.For(table);
        for (std::size_t i = 0; i < picker.Size(); ++i) {
            measured.push_back(picker.Glyph(static_cast<int>(i)));
        }
    }
    const std::string file = folder.Read("ink/quadrant-ink");
    ASSERT_FALSE(file.empty());
    const auto inksOf = [&](const std::string& bytes) {
        folder.Write("ink/quadrant-ink", bytes);
        FinePickerCache cache(folder.Path() + "/ink");
        const FinePicker& picker = cache.For(table);
        std::vector<std::array<float, 4>> inks;
        for (std::size_t i = 0; i < picker.Size(); ++i) {
            inks.push_back(picker.Glyph(static_cast<int>(i)).ink);
        }
        return inks;
    };
    std::vector<std::array<float, 4>> expected;
    for (const QuadrantInk& glyph : measured) {
        expected.push_back(glyph.ink);
    }
    // A value changed in the file is what the next cache believes, so the file is read...
    std::string changed = file;
    const float seventySeven = 77.0F;
    std::memcpy(changed.data() + changed.size() - sizeof(float), &seventySeven, sizeof(float));
    EXPECT_NE(inksOf(changed), expected);
    // ...while a cut, a bad length or a value out of range makes it measure everything again.
    EXPECT_EQ(inksOf(file.substr(0, file.size() - 3)), expected);
    std::string badLength = file;
    badLength[file.find('\n', file.find('\n') + 1) + 1] = 5;
    EXPECT_EQ(inksOf(badLength), expected);
    std::string outOfRange = file;
    const float tooMuch = 101.0F;
    std::memcpy(outOfRange.data() + outOfRange.size() - sizeof(float), &tooMuch, sizeof(float));
    EXPECT_EQ(inksOf(outOfRange), expected);
    EXPECT_EQ(folder.Read("ink/quadrant-ink"), file) << "the measured file is written back whole";
    EXPECT_EQ(inksOf("not an ink file"), expected);
}
