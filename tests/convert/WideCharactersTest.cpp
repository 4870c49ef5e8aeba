/*
 * Checks which characters count as two cells wide, and how a table is cut down to them. The
 * predicate is pinned on short strings first. The filter then runs on cells that lose some or all
 * of their characters, and on a table left with none.
 */
#include "convert/WideCharacters.h"
#include "platform/PlatformError.h"
#include "platform/ShiftJis.h"

#include <gtest/gtest.h>

namespace {

std::string Sjis(const char* utf8)
{
    return Utf8ToSjis(utf8);
}

}  // namespace

TEST(WideCharacters, OnlyCharactersOfWidthWOrFAreKept)
{
    EXPECT_TRUE(TakesTwoCellsEverywhere(Sjis("亜")));
    EXPECT_TRUE(TakesTwoCellsEverywhere(Sjis("ア")));
    EXPECT_TRUE(TakesTwoCellsEverywhere(Sjis("　")));
    EXPECT_TRUE(TakesTwoCellsEverywhere(Sjis("Ａ")));
    // Two single-byte characters of one cell each add up to two.
    EXPECT_TRUE(TakesTwoCellsEverywhere("ab"));
    for (const char* ambiguous : {"Θ", "Ж", "│", "※", "■", "○", "①", "…"}) {
        EXPECT_FALSE(TakesTwoCellsEverywhere(Sjis(ambiguous))) << ambiguous;
    }
    // The explicit length keeps the NUL; a plain literal would end after the a.
    EXPECT_FALSE(TakesTwoCellsEverywhere(std::string("a\0", 2)));
}

TEST(WideCharacters, AnEmptiedCellTakesTheNearestRowsWideCharactersOfItsClass)
{
    CharacterTable table;
    table.MaxRow = 6;
    table.KanjiTable[1][2] = Sjis("亜Θ");  // keeps 亜
    table.KanjiTable[2][2] = Sjis("Θ※");   // nearest rows 1 and 3: the lighter, 1
    table.KanjiTable[3][2] = Sjis("井");
    table.KanjiTable[5][2] = Sjis("│");    // nearest wide: row 3
    table.KanjiTable[5][4] = Sjis("■");    // class 4 has no wide character anywhere: empty
    // Nearer to row 5 than row 3 is, but in class 0, so it must not fill class 2 there.
    table.KanjiTable[6][0] = Sjis("宇");
    const CharacterTable wide = WideCharactersOnly(table, "MSG.dll");
    EXPECT_EQ(wide.KanjiTable[1][2], Sjis("亜"));
    EXPECT_EQ(wide.KanjiTable[2][2], Sjis("亜"));
    EXPECT_EQ(wide.KanjiTable[3][2], Sjis("井"));
    EXPECT_EQ(wide.KanjiTable[5][2], Sjis("井"));
    EXPECT_EQ(wide.KanjiTable[5][4], "");
    EXPECT_EQ(wide.KanjiTable[4][2], "");  // empty before, empty after
    EXPECT_EQ(wide.KanjiTable[6][0], Sjis("宇"));
    EXPECT_EQ(wide.MaxRow, 6);

    CharacterTable ambiguousOnly;
    ambiguousOnly.KanjiTable[0][0] = Sjis("Θ│");
    try {
        WideCharactersOnly(ambiguousOnly, "greek.dll");
        ADD_FAILURE() << "a table of no wide character is refused";
    } catch (const EPlatformError& error) {
        // rfind limited to position 0 tests the prefix alone; the rest of the message is left
        // open.
        EXPECT_EQ(std::string(error.what()).rfind("漢字セット greek.dll には、", 0), 0U) << error.what();
    }
}
