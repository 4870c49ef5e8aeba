// How far the art's tones reach: the table's own linear mapping, or spread from the lightest
// to the densest row that holds characters with the error carried along the line.

#include "convert/Contrast.h"
#include "convert/Conversion.h"

#include "support/PictureFixtures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// A table like a dark one: kanji up to row 43, solid symbols alone at row 55, rows between
// empty. Each cell holds a mark naming its row.
CharacterTable GappedTable()
{
    CharacterTable table = MarkedTable(55);
    for (int r = 44; r < 55; ++r) {
        for (auto& cell : table.KanjiTable[static_cast<std::size_t>(r)]) {
            cell.clear();
        }
    }
    return table;
}

std::vector<int> RowsOfArt(const Document& art)
{
    std::vector<int> rows;
    for (int i = 0; i < art.LineCount(); ++i) {
        const std::string& line = art.Line(i);
        for (std::size_t k = 0; k + 1 < line.size(); k += 2) {
            rows.push_back(ReadMark(line.substr(k, 2)).row);
        }
    }
    return rows;
}

double MeanOf(const std::vector<int>& rows)
{
    double sum = 0;
    for (const int r : rows) {
        sum += r;
    }
    return rows.empty() ? 0.0 : sum / static_cast<double>(rows.size());
}

Document Converted(const CharacterTable& table, int tone, int block, Contrast contrast)
{
    const int side = 40 * block;
    const SourcePicture picture(GreyImage(side, side, std::vector<int>(static_cast<std::size_t>(side * side), tone)),
                                PictureKind::Bitmap);
    RandomGenerator random;
    Document art;
    ConvertPicture(picture, block, table, random, art, {.contrast = contrast});
    return art;
}

TEST(Contrast, FullSpreadsFlatTonesOverTheRowsThatHoldCharactersAtTheirMeanInk)
{
    struct Case {
        int tone;
        double wantedRow;  // the lightest row + (densest - lightest) x darkness
    };
    const CharacterTable table = GappedTable();
    for (const int block : {1, 2, 5}) {
        for (const Case c : {Case {0, 55.0}, Case {255, 0.0}, Case {28, 55.0 * 227 / 255}, Case {51, 55.0 * 204 / 255},
                             Case {128, 55.0 * 127 / 255}}) {
            SCOPED_TRACE(testing::Message() << "block " << block << ", tone " << c.tone);
            const std::vector<int> rows = RowsOfArt(Converted(table, c.tone, block, Contrast::Full));
            ASSERT_EQ(rows.size(), 1600U);
            EXPECT_NEAR(MeanOf(rows), c.wantedRow, 0.6);
            for (const int r : rows) {
                EXPECT_TRUE(r <= 43 || r == 55) << r;
            }
        }
    }
}

TEST(Contrast, TheTableMappingJumpsOverTheGapWhereFullMixes)
{
    // Tone 28 asks for row 49 of 55: the table's mapping lends row 49 its nearest full row
    // (43) for every block; full mixes 43 and 55 in the proportion that gives 49 on average.
    const CharacterTable table = GappedTable();
    const std::vector<int> table49 = RowsOfArt(Converted(table, 28, 4, Contrast::Table));
    EXPECT_DOUBLE_EQ(MeanOf(table49), 43.0);
    const std::vector<int> full49 = RowsOfArt(Converted(table, 28, 4, Contrast::Full));
    EXPECT_NEAR(MeanOf(full49), 55.0 * 227 / 255, 0.6);
}

TEST(Contrast, FullReachesTheDensestRowThatHoldsCharactersNotTheLastRow)
{
    // A built table of 51 rows whose characters end at row 43: black takes row 43 either way,
    // but the table's mapping gives every tone below about 35 row 43 (rows 44..50 lend it),
    // where full spreads 0..255 over rows 43..0.
    CharacterTable table = MarkedTable(50);
    for (int r = 44; r <= 50; ++r) {
        for (auto& cell : table.KanjiTable[static_cast<std::size_t>(r)]) {
            cell.clear();
        }
    }
    EXPECT_EQ(MeanOf(RowsOfArt(Converted(table, 0, 3, Contrast::Full))), 43.0);
    EXPECT_EQ(MeanOf(RowsOfArt(Converted(table, 30, 3, Contrast::Table))), 43.0);
    EXPECT_NEAR(MeanOf(RowsOfArt(Converted(table, 30, 3, Contrast::Full))), 43.0 * 225 / 255, 0.6);
}

TEST(Contrast, ATableWithOneRowOfCharactersKeepsItsOwnMapping)
{
    CharacterTable table = MarkedTable(20);
    for (int r = 0; r <= 20; ++r) {
        if (r != 7) {
            for (auto& cell : table.KanjiTable[static_cast<std::size_t>(r)]) {
                cell.clear();
            }
        }
    }
    for (const int tone : {0, 100, 255}) {
        EXPECT_EQ(Converted(table, tone, 3, Contrast::Full), Converted(table, tone, 3, Contrast::Table));
    }
}

TEST(Contrast, EachLineStartsAfreshSoTheArtDoesNotDependOnTheLineAbove)
{
    // Two pictures that differ only in their first grid row give the same second row.
    const int block = 2;
    const CharacterTable table = GappedTable();
    auto secondLine = [&](int firstRowTone) {
        std::vector<int> tones(static_cast<std::size_t>(10 * block * 2 * block), 40);
        for (int i = 0; i < 10 * block * block; ++i) {
            tones[static_cast<std::size_t>(i)] = firstRowTone;
        }
        const SourcePicture picture(GreyImage(10 * block, 2 * block, tones), PictureKind::Bitmap);
        RandomGenerator random;
        Document art;
        ConvertPicture(picture, block, table, random, art, {.contrast = Contrast::Full});
        return art.Line(1);
    };
    EXPECT_EQ(secondLine(0), secondLine(200));
}

}  // namespace
