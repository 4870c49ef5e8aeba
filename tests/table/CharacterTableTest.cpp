/*
 * Pins down how set files become a CharacterTable, how a table is written back, and how PickChar
 * chooses a character from it. The loading tests write raw bytes into a TempFolder, load them by
 * relative name and compare levels, cells and MaxRow, the index of the last row. The failure tests
 * load into a table that already has content, because what survives matters as much as the error.
 * The PickChar tests fill cells directly and need no file.
 */
#include "platform/PlatformError.h"
#include "support/TempFolder.h"
#include "table/CharacterTable.h"
#include "platform/SplitText.h"

#include <gtest/gtest.h>

namespace {

// Shift_JIS, two bytes each. The escapes keep the expected bytes independent of this source file's
// encoding.
const std::string kIchi = "\x88\xea";  // 一
const std::string kNi = "\x93\xf1";    // 二
const std::string kSan = "\x8e\x4f";   // 三
const std::string kHito = "\x90\x6c";  // 人

// Starts from a new table on each call, so nothing carries over between loads. The folder must
// still be the current one, since the loader gets a bare name.
CharacterTable LoadFrom(TempFolder& folder, const std::string& bytes)
{
    folder.Write("set.dll", bytes);
    CharacterTable table;
    LoadSetFile(table, "set.dll");
    return table;
}

}  // namespace

TEST(SplitAtFirst, BeforeAndAfter)
{
    EXPECT_EQ(SplitAtFirst("12,ab,c", ",", '-'), "12");
    EXPECT_EQ(SplitAtFirst("12,ab,c", ",", '+'), "ab,c");
    // Without a separator the part before is empty and the part after is the whole text. Short set
    // lines below come out the same way.
    EXPECT_EQ(SplitAtFirst("abc", ",", '-'), "");
    EXPECT_EQ(SplitAtFirst("abc", ",", '+'), "abc");
    EXPECT_EQ(SplitAtFirst(",x", ",", '-'), "");
    EXPECT_EQ(SplitAtFirst("x,", ",", '+'), "");
    EXPECT_EQ(SplitAtFirst("photo.JPG", ".", '+'), "JPG");
}

TEST(LoadSetFile, WellFormedAndMalformedLines)
{
    TempFolder folder;
    const CharacterTable table = LoadFrom(folder, "12," + kIchi + kNi + ",,,,,,,," + kHito + "\r\n" +
                                                      "5," + kIchi + "," + kNi + "\r\n" +
                                                      "5," + kIchi + "\r\n" +
                                                      "-3,a,b,c,d,e,f,g,h,i,j,k\n" +
                                                      "0,,,,,,,,,");
    // Five lines, the last without a line end, give index 4.
    EXPECT_EQ(table.MaxRow, 4);
    EXPECT_EQ(table.KanjiLevels[0], 12);
    EXPECT_EQ(table.KanjiTable[0][0], kIchi + kNi);
    EXPECT_EQ(table.KanjiTable[0][8], kHito);
    for (int d = 1; d < 8; ++d) {
        EXPECT_EQ(table.KanjiTable[0][d], "");
    }
    EXPECT_EQ(table.KanjiTable[1][0], kIchi);
    // In "5,一,二" a comma closes 一 as cell 0. No comma follows 二, so cells 1 to 7 stay empty and
    // cell 8 takes it. With "5,一" even cell 0 is empty.
    EXPECT_EQ(table.KanjiTable[1][8], kNi);
    EXPECT_EQ(table.KanjiTable[2][0], "");
    EXPECT_EQ(table.KanjiTable[2][8], kIchi);
    EXPECT_EQ(table.KanjiLevels[3], -3);
    EXPECT_EQ(table.KanjiTable[3][7], "h");
    // a to h fill cells 0 to 7; the rest goes to cell 8 with its commas.
    EXPECT_EQ(table.KanjiTable[3][8], "i,j,k");
    EXPECT_EQ(table.KanjiLevels[4], 0);
}

TEST(LoadSetFile, LineEndsAndEmptyFiles)
{
    TempFolder folder;
    EXPECT_EQ(LoadFrom(folder, "0,,,,,,,,,\r\n").MaxRow, 0);
    // An empty file is not an error: it loads as no rows, MaxRow -1.
    EXPECT_EQ(LoadFrom(folder, "").MaxRow, -1);
    const CharacterTable crlf = LoadFrom(folder, "1,a,,,,,,,,\r\n2,b,,,,,,,,\r\n");
    const CharacterTable lf = LoadFrom(folder, "1,a,,,,,,,,\n2,b,,,,,,,,");
    EXPECT_EQ(crlf.KanjiTable, lf.KanjiTable);
    EXPECT_EQ(crlf.KanjiLevels, lf.KanjiLevels);
    EXPECT_EQ(crlf.MaxRow, lf.MaxRow);
}

TEST(LoadSetFile, FailuresKeepTheTableAsItWas)
{
    TempFolder folder;
    CharacterTable table = LoadFrom(folder, "7,x,,,,,,,,\r\n");
    EXPECT_THROW(LoadSetFile(table, "missing.dll"), EPlatformError);
    EXPECT_EQ(table.MaxRow, 0);
    EXPECT_EQ(table.KanjiLevels[0], 7);

    // Two CR LF at the end: the empty line is a row whose level is the empty text. The rows
    // before it are not taken either, so the table is never half of each file.
    folder.Write("two.dll", "1,a,,,,,,,,\r\n2,b,,,,,,,,\r\n\r\n");
    try {
        LoadSetFile(table, "two.dll");
        FAIL();
    } catch (const EPlatformError& e) {
        EXPECT_STREQ(e.what(), "'' は整数ではありません");
    }
    EXPECT_EQ(table.MaxRow, 0);
    EXPECT_EQ(table.KanjiLevels[0], 7);
    EXPECT_EQ(table.KanjiTable[0][0], "x");
    EXPECT_EQ(table.KanjiTable[1][0], "");

    std::string tooLong;
    for (int i = 0; i < 102; ++i) {
        tooLong += "1,a,,,,,,,,\r\n";
    }
    folder.Write("long.dll", tooLong);
    // 102 well-formed lines are refused for their number alone. The copy lets every cell be
    // compared, not just the first row.
    CharacterTable before = table;
    EXPECT_THROW(LoadSetFile(table, "long.dll"), EPlatformError);
    EXPECT_EQ(table.KanjiTable, before.KanjiTable);
    EXPECT_EQ(table.MaxRow, before.MaxRow);
}

TEST(LoadSetFile, ShorterFileKeepsLaterRows)
{
    TempFolder folder;
    std::string rows51;
    std::string rows31;
    for (int i = 0; i < 51; ++i) {
        rows51 += std::to_string(i) + ",old,,,,,,,,\r\n";
        if (i < 31) {
            rows31 += std::to_string(i) + ",new,,,,,,,,\r\n";
        }
    }
    CharacterTable table = LoadFrom(folder, rows51);
    folder.Write("short.dll", rows31);
    LoadSetFile(table, "short.dll");
    // MaxRow drops from 50 to 30, but rows 31 to 50 keep their old texts and levels, so a filled
    // cell does not prove that a row belongs to the loaded set.
    EXPECT_EQ(table.MaxRow, 30);
    EXPECT_EQ(table.KanjiTable[30][0], "new");
    EXPECT_EQ(table.KanjiTable[31][0], "old");
    EXPECT_EQ(table.KanjiLevels[50], 50);
}

TEST(SaveSetFile, RoundTripsThroughTheLoader)
{
    TempFolder folder;
    CharacterTable table;
    table.MaxRow = 2;
    // The arrays are compared whole after the reload, so the unused rows must match those of a new
    // table too.
    table.KanjiLevels = {};
    table.KanjiLevels[0] = 3;
    table.KanjiLevels[1] = -1;
    table.KanjiLevels[2] = 40;
    table.KanjiTable[0][0] = kIchi + kNi;
    table.KanjiTable[1][5] = kSan;
    table.KanjiTable[2][8] = kHito;
    SaveSetFile(table, table.MaxRow, "out.dll", false);
    // Each line has nine commas, empty cells included: 三 in cell 5 has six before it and three
    // after.
    EXPECT_EQ(folder.Read("out.dll"), "3," + kIchi + kNi + ",,,,,,,,\r\n-1,,,,,," + kSan + ",,,\r\n40,,,,,,,,," + kHito + "\r\n");
    CharacterTable loaded;
    LoadSetFile(loaded, "out.dll");
    EXPECT_EQ(loaded.KanjiTable, table.KanjiTable);
    EXPECT_EQ(loaded.KanjiLevels, table.KanjiLevels);
    EXPECT_EQ(loaded.MaxRow, table.MaxRow);

    SaveSetFile(table, -1, "empty.dll", false);
    EXPECT_EQ(folder.Read("empty.dll"), "");
    // With true, the first line starts with 0 instead of row 0's level, 3.
    SaveSetFile(table, 1, "index.dll", true);
    EXPECT_EQ(folder.Read("index.dll").substr(0, 2), "0,");
}

TEST(PickChar, WalksClassesDrawsOnlyWhenNeededAndNeverLoops)
{
    CharacterTable table;
    RandomGenerator random;
    random.Seed(1);
    table.KanjiTable[3][8] = kHito;
    // The copy shares the generator's state, so equal next numbers show that PickChar drew nothing
    // in between.
    RandomGenerator copy = random;
    EXPECT_EQ(PickChar(table, 3, 8, random), kHito);
    EXPECT_EQ(random.Next(1000), copy.Next(1000));  // no number drawn for a one-character cell
    EXPECT_EQ(PickChar(table, 3, 5, random), kHito);  // 5, 6, 7, 8

    table.KanjiTable[4][0] = kIchi + kNi + kSan;
    int seen[3] = {};
    for (int i = 0; i < 3000; ++i) {
        const std::string c = PickChar(table, 4, 8, random);  // cell 8 empty: on to 0
        // An unexpected result fails the test but still yields index 0, keeping the array access
        // in range.
        seen[c == kIchi ? 0 : c == kNi ? 1 : c == kSan ? 2 : (ADD_FAILURE(), 0)]++;
    }
    for (int n : seen) {
        // 3000 picks among three characters average 1000 each, with a standard deviation near 26,
        // so 150 leaves ample room.
        EXPECT_NEAR(n, 1000, 150);
    }

    table.KanjiTable[5][2] = "abc";  // odd length: never the lone last byte
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(PickChar(table, 5, 2, random), "ab");
    }
    // A single byte is given as it is, not taken for an empty cell.
    table.KanjiTable[6][0] = "z";
    EXPECT_EQ(PickChar(table, 6, 0, random), "z");

    // An empty row borrows the nearest row with a character, the lighter one first.
    CharacterTable sparse;
    sparse.KanjiTable[10][1] = kIchi;
    sparse.KanjiTable[14][1] = kNi;
    // Row 12 is two away from both 10 and 14, and the tie goes to 10. Row 13 is nearer to 14. Rows
    // 0 and 100 have a filled row on one side only.
    EXPECT_EQ(PickChar(sparse, 12, 0, random), kIchi);
    EXPECT_EQ(PickChar(sparse, 13, 0, random), kNi);
    EXPECT_EQ(PickChar(sparse, 0, 0, random), kIchi);
    EXPECT_EQ(PickChar(sparse, 100, 0, random), kNi);

    // With no character anywhere, the search must end in an error instead of going round forever.
    CharacterTable empty;
    try {
        PickChar(empty, 0, 0, random);
        FAIL();
    } catch (const EPlatformError& e) {
        EXPECT_STREQ(e.what(), "漢字セットに文字がありません");
    }
}
