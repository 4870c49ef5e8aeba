/*
 * Checks how two-byte characters are sorted into a table by their measured shape, and how that
 * table is cleared, saved and searched. The expected place of a piece is not written down as a
 * number: CellOf measures the piece on a fresh cell, and the tests compare that row and direction
 * with where ClassifyText put it. The save test goes on to read the written file back line by
 * line. The last two tests cover the list of drawable characters and the search for the last
 * usable row.
 */
#include "platform/Document.h"
#include "glyph/GlyphMeasure.h"
#include "glyph/TableBuilder.h"
#include "platform/Files.h"
#include "platform/PlatformError.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

const std::string kMon = "\x96\xe2";          // 問
const std::string kKan = "\x8a\xbf";          // 漢
const std::string kBlackSquare = "\x81\xa1";  // ■

// CellOf measures with this fixed size, while the tests pass ClassifyText the size that Prepare
// returns. The expected cells hold only as long as both sizes give the same measurement.
constexpr int kSize = 133;

// Where a piece belongs, measured on a cell of its own. Every piece used here is at least as
// wide as the square, so what was drawn before cannot change it.
std::pair<int, int> CellOf(const std::string& piece, int maxRow)
{
    MeasuringCell cell;
    cell.Prepare();
    const GlyphMeasurement m = MeasureGlyph(cell, kSize, piece, maxRow);
    return {m.overall, m.direction};
}

// Gives levels and cells values that differ from a cleared table, so a test can tell what was
// emptied and what was kept.
CharacterTable TableWithEveryCellFilled()
{
    CharacterTable table;
    for (int r = 0; r < kTableRows; ++r) {
        table.KanjiLevels[static_cast<size_t>(r)] = 7;
        for (auto& cell : table.KanjiTable[static_cast<size_t>(r)]) {
            cell = kKan;
        }
    }
    table.MaxRow = 50;
    return table;
}

}  // namespace

TEST(TableBuilder, ClearEmptiesEveryCellAndKeepsLevelsAndMaxRow)
{
    CharacterTable table = TableWithEveryCellFilled();
    // Differs from the helper's 50, so a clear that put MaxRow back to 50 would be noticed.
    table.MaxRow = 30;
    ClearKanjiTable(table);
    for (int r = 0; r < kTableRows; ++r) {
        EXPECT_EQ(table.KanjiLevels[static_cast<size_t>(r)], 7);
        for (const auto& cell : table.KanjiTable[static_cast<size_t>(r)]) {
            ASSERT_EQ(cell, "") << "row " << r;
        }
    }
    EXPECT_EQ(table.MaxRow, 30);
}

TEST(TableBuilder, ClassifyFilesEveryWholeTwoBytePieceWhereItMeasures)
{
    struct Case {
        std::string text;
        int passes;
        std::vector<std::string> filed;
    };
    const Case cases[] = {
        {"", 1, {}},
        // The paste box's form text: two pieces of two letters, the "6" left over.
        {"Edit6", 1, {"Ed", "it"}},
        {kMon + kKan + "A", 1, {kMon, kKan}},
        {kMon + kMon, 1, {kMon, kMon}},
        {kMon + kKan, 2, {kMon, kKan, kMon, kKan}},
    };
    MeasuringCell cell;
    const int size = cell.Prepare();
    for (const Case& c : cases) {
        CharacterTable table;
        table.MaxRow = 50;
        // Copied while the table is still empty; the expected pieces are then added by hand, so a
        // stray piece in another cell also fails the comparison.
        CharacterTable expected = table;
        // Classifying adds to what the table holds: two passes over the same text leave each piece
        // in its cell twice.
        for (int pass = 0; pass < c.passes; ++pass) {
            ClassifyText(cell, size, table, c.text);
        }
        for (const std::string& piece : c.filed) {
            const auto [row, direction] = CellOf(piece, table.MaxRow);
            // Appended in text order, because pieces that share a cell are joined in one string. A
            // repeated piece is kept, so 問問 makes a four-byte cell.
            expected.KanjiTable[static_cast<size_t>(row)][static_cast<size_t>(direction)] += piece;
        }
        EXPECT_EQ(table.KanjiTable, expected.KanjiTable) << c.text;
    }
}

TEST(TableBuilder, SaveWritesRows0To50WithTheRowIndexAsLevel)
{
    TempFolder folder;
    MeasuringCell cell;
    const int size = cell.Prepare();
    // Clearing keeps the levels at 7, so the saved rows can show their own index as level only if
    // saving ignores KanjiLevels.
    CharacterTable table = TableWithEveryCellFilled();
    ClearKanjiTable(table);
    ClassifyText(cell, size, table, kBlackSquare + kMon);
    const auto [squareRow, squareClass] = CellOf(kBlackSquare, table.MaxRow);
    // The square has to land past row 50, or its absence from the saved file would prove nothing.
    ASSERT_GT(squareRow, 50);
    EXPECT_EQ(table.KanjiTable[static_cast<size_t>(squareRow)][static_cast<size_t>(squareClass)], kBlackSquare);
    const auto [monRow, monClass] = CellOf(kMon, table.MaxRow);

    // An empty name box writes the file ".dll".
    SaveBuiltTable(table, "");
    Document saved;
    saved.LoadFromFile(".dll");
    ASSERT_EQ(saved.LineCount(), 51);
    for (int r = 0; r <= 50; ++r) {
        KanjiRow cells {};
        if (r == monRow) {
            cells[static_cast<size_t>(monClass)] = kMon;
        }
        EXPECT_EQ(saved.Line(r), FormatTableRow(r, cells));
    }
    EXPECT_EQ(ReadWholeFile(".dll").find(kBlackSquare), std::string::npos);

    SaveBuiltTable(table, "new");
    EXPECT_EQ(ReadWholeFile("new.dll"), ReadWholeFile(".dll"));
}

TEST(TableBuilder, DrawableCharactersOfCodePage932TakeEachCharacterOnce)
{
    MeasuringCell cell;
    cell.Prepare();
    const std::string all = DrawableCp932Characters(cell);
    ASSERT_EQ(all.size() % 2, 0U);
    std::vector<int> codes;
    for (size_t i = 0; i < all.size(); i += 2) {
        // The casts keep bytes above 0x7F from turning negative where char is signed: 0x81 and
        // 0xA1 give 129 x 256 + 161 = 0x81A1.
        codes.push_back(static_cast<unsigned char>(all[i]) * 256 + static_cast<unsigned char>(all[i + 1]));
    }
    // Strictly rising codes rule out duplicates and also give binary_search the sorted order it
    // needs.
    for (size_t i = 1; i < codes.size(); ++i) {
        ASSERT_LT(codes[i - 1], codes[i]);
    }
    const auto has = [&](int code) { return std::binary_search(codes.begin(), codes.end(), code); };
    const std::pair<int, bool> cases[] = {
        {0x8140, true},   // full-width space
        {0x88EA, true},   // 一
        {0x81E0, true},   // ≒
        {0x8790, false},  // ≒ again, in the NEC row
        {0x8754, true},   // Ⅰ
        {0xFA4A, false},  // Ⅰ again, in the IBM rows
        {0xFA5C, true},   // 纊 (IBM extension)
        {0xED40, false},  // 纊 again, NEC-selected IBM extension
        {0xEEEF, false},  // ⅰ again
        {0xFA40, true},   // ⅰ
        {0x8540, false},  // no character
        {0xF040, false},  // user-defined: no glyph
        {0x81A1, true},   // ■
    };
    for (const auto& [code, expected] : cases) {
        EXPECT_EQ(has(code), expected) << std::hex << code;
    }
}

TEST(TableBuilder, DensestBuiltRowIsTheLastRowASetFileCanHoldThatHasACharacter)
{
    CharacterTable table;
    // With no character anywhere the answer is -1, which keeps it apart from row 0.
    EXPECT_EQ(DensestBuiltRow(table), -1);
    table.KanjiTable[0][4] = "ab";
    EXPECT_EQ(DensestBuiltRow(table), 0);
    table.KanjiTable[12][8] = "cd";
    table.KanjiTable[60][0] = "ef";  // past the 51 rows a built set file holds
    EXPECT_EQ(DensestBuiltRow(table), 12);
    table.KanjiTable[50][3] = "gh";
    EXPECT_EQ(DensestBuiltRow(table), 50);
}
