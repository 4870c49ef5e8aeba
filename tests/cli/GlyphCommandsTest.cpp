#include "glyph/GlyphMeasure.h"
#include "glyph/TableBuilder.h"
#include "platform/Files.h"
#include "platform/ShiftJis.h"
#include "support/BoundedProcess.h"
#include "support/FontFigures.h"
#include "support/TempFolder.h"
#include "table/CharacterTable.h"
#include "table/Direction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <sstream>
#include <sys/stat.h>

#include <vector>

namespace {

// A set file of rows 0..lastRow with empty cells: MaxRow = lastRow once loaded.
std::string EmptySetFile(int lastRow)
{
    std::string bytes;
    for (int r = 0; r <= lastRow; ++r) {
        bytes += std::to_string(r) + ",,,,,,,,,\r\n";
    }
    return bytes;
}

}  // namespace

TEST(MeasureCommand, PrintsPieceDensityQuadrantsAndDirection)
{
    TempFolder folder;
    folder.Write("MSG.dll", EmptySetFile(50));
    const BoundedResult result = RunCliBounded({"measure", "問　"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // 問 as FreeType draws it from the font file (32 36 36 27 30 with IPAGothic 003.03),
    // classified with MaxRow 50; the full-width space has no ink.
    const FontFigures mon = MeasureWithFreeType("問");
    const int direction = ClassifyDirection(mon.topLeft, mon.topRight, mon.bottomLeft, mon.bottomRight, mon.overall, 50);
    EXPECT_EQ(result.out, "問 " + std::to_string(mon.overall) + " " + std::to_string(mon.topLeft) + " " +
                              std::to_string(mon.topRight) + " " + std::to_string(mon.bottomLeft) + " " +
                              std::to_string(mon.bottomRight) + " " + std::to_string(direction) + "\n" +
                              "　 0 0 0 0 0 0\n");

    // A single byte left at the end is a piece of its own, drawn over what stood there.
    folder.Write("other.dll", EmptySetFile(20));
    const BoundedResult odd = RunCliBounded({"measure", "--set", "other.dll", "Edit6"});
    EXPECT_EQ(odd.exitCode, 0) << odd.err;
    EXPECT_EQ(odd.out.substr(0, 3), "Ed ");
    EXPECT_NE(odd.out.find("\nit "), std::string::npos);
    EXPECT_NE(odd.out.find("\n6 "), std::string::npos);
}

TEST(MeasureCommand, ErrorsAndBadArguments)
{
    TempFolder folder;
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* stderrHas;
    };
    folder.Write("one.dll", EmptySetFile(0));
    const Case cases[] = {
        {{"measure", "問"}, 1, "ファイル MSG.dll は開けません"},
        {{"measure", "--set", "one.dll", "問"}, 1, "0 による浮動小数点数除算"},
        {{"measure"}, 2, "詳しくは tessarune-cli measure --help"},
        {{"measure", "a", "b"}, 2, "詳しくは tessarune-cli measure --help"},
        {{"measure", "--bogus", "a"}, 2, "詳しくは tessarune-cli measure --help"},
        {{"measure", "--set"}, 2, "詳しくは tessarune-cli measure --help"},
        {{"build-table", "sample.txt"}, 2, "詳しくは tessarune-cli build-table --help"},
        {{"build-table", "-o", "x.dll"}, 2, "詳しくは tessarune-cli build-table --help"},
        {{"build-table", "--all-cp932", "-o", "x.dll", "sample.txt"}, 2, "詳しくは tessarune-cli build-table --help"},
        {{"build-table", "-o", "x.dll", "missing.txt"}, 1, "ファイル missing.txt は開けません"},
        // The first character filed is the inkless full-width space: 0 / 0.
        {{"build-table", "--set", "one.dll", "--all-cp932", "-o", "x.dll"}, 1, "不正な浮動小数点数演算命令"},
    };
    for (const Case& c : cases) {
        const BoundedResult result = RunCliBounded(c.args);
        EXPECT_EQ(result.exitCode, c.code) << c.args.back();
        EXPECT_NE(result.err.find(c.stderrHas), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
    }
    EXPECT_FALSE(NameExists("x.dll"));
    for (const char* command : {"measure", "build-table"}) {
        const BoundedResult help = RunCliBounded({command, "--help"});
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_EQ(help.out.rfind(std::string("usage: tessarune-cli ") + command, 0), 0U) << help.out;
    }
}

TEST(BuildTableCommand, FilesEachLineOfTheSampleAndWrites51Rows)
{
    TempFolder folder;
    // Each character is filed at the row of its density and the cell of its direction, as
    // FreeType draws it from the font file (with IPAGothic 003.03 問 and 漢 both measure 32;
    // 問 leans top (3), 漢 right (2)). "A" is left over at the end of its line, the line
    // ends are never filed, and ■ (55) is too dense to be written.
    folder.Write("sample.txt", Utf8ToSjis("問\r\n■漢A\n問"));
    folder.Write("levels.dll", "9,x,,,,,,,,\r\n");
    const BoundedResult result = RunCliBounded({"build-table", "-o", "built.dll", "sample.txt"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::array<std::array<std::string, kDirectionClasses>, 51> cells {};
    for (const char* character : {"問", "漢", "問"}) {
        const FontFigures f = MeasureWithFreeType(character);
        ASSERT_LE(f.overall, 50) << character;
        const int d = ClassifyDirection(f.topLeft, f.topRight, f.bottomLeft, f.bottomRight, f.overall, 50);
        cells[static_cast<std::size_t>(f.overall)][static_cast<std::size_t>(d)] += Utf8ToSjis(character);
    }
    EXPECT_GT(MeasureWithFreeType("■").overall, 50);
    std::string expected;
    for (int r = 0; r <= 50; ++r) {
        expected += std::to_string(r);
        for (const std::string& cell : cells[static_cast<std::size_t>(r)]) {
            expected += "," + cell;
        }
        expected += "\r\n";
    }
    EXPECT_EQ(ReadWholeFile("built.dll"), expected);
}

TEST(BuildTableCommand, DarkAddsTheSymbolsDenserThanTheSampleAndWritesUpToTheDensestRow)
{
    TempFolder folder;
    folder.Write("sample.txt", Utf8ToSjis("問漢\n"));
    const BoundedResult result = RunCliBounded({"build-table", "--dark", "-o", "dark.dll", "sample.txt"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    CharacterTable table;
    LoadSetFile(table, "dark.dll");
    const int densestSample = std::max(MeasureWithFreeType("問").overall, MeasureWithFreeType("漢").overall);
    const int solid = MeasureWithFreeType("■").overall;
    ASSERT_GT(solid, 50);
    EXPECT_EQ(MeasureWithFreeType("●").overall, solid);
    EXPECT_EQ(table.MaxRow, solid);
    for (int r = 0; r <= table.MaxRow; ++r) {
        EXPECT_EQ(table.KanjiLevels[static_cast<std::size_t>(r)], r);
        for (const std::string& cell : table.KanjiTable[static_cast<std::size_t>(r)]) {
            for (std::size_t i = 0; i + 1 < cell.size(); i += 2) {
                const std::string character = SjisToUtf8(cell.substr(i, 2));
                const int density = MeasureWithFreeType(character.c_str()).overall;
                EXPECT_EQ(density, r) << character;
                // The sample's own characters, or full-width symbols denser than the densest.
                EXPECT_TRUE(character == "問" || character == "漢" ||
                            (density > densestSample && static_cast<unsigned char>(cell[i]) < 0x88))
                    << character;
            }
        }
    }
    std::string solidRow;
    for (const std::string& cell : table.KanjiTable[static_cast<std::size_t>(solid)]) {
        solidRow += SjisToUtf8(cell);
    }
    EXPECT_NE(solidRow.find("■"), std::string::npos) << solidRow;
    EXPECT_NE(solidRow.find("●"), std::string::npos) << solidRow;

    // Nothing to reach past: an empty sample files no symbol and writes the 51 empty rows.
    folder.Write("empty.txt", "");
    const BoundedResult empty = RunCliBounded({"build-table", "--dark", "-o", "empty.dll", "empty.txt"});
    ASSERT_EQ(empty.exitCode, 0) << empty.err;
    EXPECT_EQ(ReadWholeFile("empty.dll"), EmptySetFile(50));

    // All of code page 932, dark: the default table's characters and rows up to ■ and ●, the
    // direction classes measured against that last row.
    const BoundedResult all = RunCliBounded({"build-table", "--all-cp932", "--dark", "-o", "all.dll"});
    ASSERT_EQ(all.exitCode, 0) << all.err;
    CharacterTable allTable;
    LoadSetFile(allTable, "all.dll");
    EXPECT_EQ(allTable.MaxRow, solid);
    CharacterTable standard;
    LoadSetFile(standard, std::string(TESSARUNE_SOURCE_DIR) + "/data/MSG.dll");
    for (int r = standard.MaxRow + 1; r < solid; ++r) {
        for (const std::string& cell : allTable.KanjiTable[static_cast<std::size_t>(r)]) {
            EXPECT_EQ(cell, "") << "row " << r;
        }
    }
}

TEST(BuildTableCommand, BoldFilesEachCharacterWhereItMeasuresInBoldAndWritesUpToTheDensestRow)
{
    TempFolder folder;
    folder.Write("MSG.dll", EmptySetFile(50));
    // Where `measure` (of the same weight) files each character, with the dead zone of
    // MaxRow 50 that a sample is classified with: row and direction class, by the character.
    const auto measured = [](const std::vector<std::string>& flags, const std::string& text) {
        std::vector<std::string> args {"measure"};
        args.insert(args.end(), flags.begin(), flags.end());
        args.push_back(text);
        const BoundedResult result = RunCliBounded(args);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        std::map<std::string, std::pair<int, int>> places;
        std::istringstream lines(result.out);
        std::string character;
        std::array<int, 6> figures {};
        while (lines >> character >> figures[0] >> figures[1] >> figures[2] >> figures[3] >> figures[4] >> figures[5]) {
            places[character] = {figures[0], figures[5]};
        }
        return places;
    };
    const auto filed = [](const std::string& file) {
        CharacterTable table;
        LoadSetFile(table, file);
        std::map<std::string, std::pair<int, int>> places;
        for (int r = 0; r <= table.MaxRow; ++r) {
            EXPECT_EQ(table.KanjiLevels[static_cast<std::size_t>(r)], r);
            for (int d = 0; d < kDirectionClasses; ++d) {
                const std::string& cell = table.KanjiTable[static_cast<std::size_t>(r)][static_cast<std::size_t>(d)];
                for (std::size_t i = 0; i + 1 < cell.size(); i += 2) {
                    places[SjisToUtf8(cell.substr(i, 2))] = {r, d};
                }
            }
        }
        return std::make_pair(table.MaxRow, places);
    };

    // From a thin stroke to the densest kanji: in bold each inks more, 問 and 鬱 past row 50.
    folder.Write("sample.txt", Utf8ToSjis("一川\r\n問鬱\n"));
    ASSERT_EQ(RunCliBounded({"build-table", "-o", "regular.dll", "sample.txt"}).exitCode, 0);
    const BoundedResult result = RunCliBounded({"build-table", "--bold", "-o", "bold.dll", "sample.txt"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const auto regularPlaces = measured({}, "一川問鬱");
    const auto boldPlaces = measured({"--bold"}, "一川問鬱");
    const auto [boldLastRow, boldFiled] = filed("bold.dll");
    EXPECT_EQ(boldFiled, boldPlaces);
    EXPECT_EQ(boldLastRow, boldPlaces.at("鬱").first) << "the densest row, nothing left out";
    EXPECT_EQ(filed("regular.dll").second, regularPlaces);
    for (const auto& [character, place] : regularPlaces) {
        EXPECT_GE(boldPlaces.at(character).first, place.first + 4) << character;
    }
    EXPECT_GT(boldPlaces.at("鬱").first, 60);

    // With --dark the full-width symbols denser in bold than the densest character follow it,
    // each where it measures in bold, and the file ends at the densest of them.
    folder.Write("light.txt", Utf8ToSjis("問\n"));
    const BoundedResult dark = RunCliBounded({"build-table", "--bold", "--dark", "-o", "dark.dll", "light.txt"});
    ASSERT_EQ(dark.exitCode, 0) << dark.err;
    const auto [darkLastRow, darkFiled] = filed("dark.dll");
    EXPECT_EQ(darkFiled.at("問"), boldPlaces.at("問"));
    std::string symbols;
    int densest = 0;
    for (const auto& [character, place] : darkFiled) {
        if (character != "問") {
            symbols += character;
            EXPECT_LT(static_cast<unsigned char>(Utf8ToSjis(character)[0]), 0x88) << character;
            EXPECT_GT(place.first, boldPlaces.at("問").first) << character;
        }
        densest = std::max(densest, place.first);
    }
    EXPECT_EQ(darkLastRow, densest);
    const auto symbolPlaces = measured({"--bold"}, symbols);
    for (const char* solid : {"■", "●"}) {
        ASSERT_EQ(symbolPlaces.count(solid), 1U) << symbols;
    }
    for (const auto& [character, place] : symbolPlaces) {
        EXPECT_EQ(darkFiled.at(character), place) << character;
    }

    // All of code page 932 in bold: every character of the default table is kept, half of
    // them past row 50, the file ending at the densest.
    const BoundedResult all = RunCliBounded({"build-table", "--all-cp932", "--bold", "-o", "all.dll"});
    ASSERT_EQ(all.exitCode, 0) << all.err;
    const auto [allLastRow, allFiled] = filed("all.dll");
    CharacterTable standard;
    LoadSetFile(standard, std::string(TESSARUNE_SOURCE_DIR) + "/data/MSG.dll");
    std::size_t pastRow50 = 0;
    for (const auto& row : standard.KanjiTable) {
        for (const std::string& cell : row) {
            for (std::size_t i = 0; i + 1 < cell.size(); i += 2) {
                const std::string character = SjisToUtf8(cell.substr(i, 2));
                ASSERT_EQ(allFiled.count(character), 1U) << character;
                pastRow50 += allFiled.at(character).first > 50 ? 1 : 0;
            }
        }
    }
    EXPECT_GT(pastRow50, 3000U);
    EXPECT_EQ(allLastRow, std::max_element(allFiled.begin(), allFiled.end(), [](const auto& a, const auto& b) {
                              return a.second.first < b.second.first;
                          })->second.first);
}

TEST(DefaultSetFile, RegeneratesByteForByte)
{
    const std::string committed = ReadWholeFile(std::string(TESSARUNE_SOURCE_DIR) + "/data/MSG.dll");
    TempFolder folder;
    const BoundedResult result = RunCliBounded({"build-table", "--all-cp932", "-o", "MSG.dll"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(ReadWholeFile("MSG.dll") == committed) << "data/MSG.dll differs from a fresh build";
}

TEST(DefaultSetFile, EveryCharacterIsFoundWhereTheTableEditorLooks)
{
    CharacterTable table;
    LoadSetFile(table, std::string(TESSARUNE_SOURCE_DIR) + "/data/MSG.dll");
    // The table ends at its densest row, below 50 with the measuring font: no row past the
    // densest character is left empty for the darkest tones.
    ASSERT_EQ(table.MaxRow, DensestBuiltRow(table));
    ASSERT_LT(table.MaxRow, 50);
    ASSERT_GT(table.MaxRow, 30);
    MeasuringCell cell;
    const int size = cell.Prepare();
    int characters = 0;
    for (int r = 0; r <= table.MaxRow; ++r) {
        ASSERT_EQ(table.KanjiLevels[static_cast<size_t>(r)], r);
        for (int d = 0; d < kDirectionClasses; ++d) {
            const std::string& cellText = table.KanjiTable[static_cast<size_t>(r)][static_cast<size_t>(d)];
            ASSERT_EQ(cellText.size() % 2, 0U);
            for (size_t i = 0; i < cellText.size(); i += 2) {
                const std::string piece = cellText.substr(i, 2);
                // The editor's order: direction, then density.
                const int direction = GlyphDirection(cell, size, piece, table.MaxRow);
                const int density = GlyphDensity(cell, size, piece);
                ASSERT_EQ(density, r) << SjisToUtf8(piece);
                ASSERT_EQ(direction, d) << SjisToUtf8(piece);
                ++characters;
            }
        }
    }
    // Nearly all of code page 932's drawable characters are light enough to be written.
    EXPECT_GT(characters, 7000);
}

TEST(BuildTableCommand, WritesWhereTheOtherCommandsWrite)
{
    TempFolder folder;
    folder.Write("sample.txt", Utf8ToSjis("問漢\r\n"));
    ::mkdir("adir", 0755);
    const BoundedResult file = RunCliBounded({"build-table", "-o", "built.dll", "sample.txt"});
    ASSERT_EQ(file.exitCode, 0) << file.err;
    const std::string built = ReadWholeFile("built.dll");
    const struct {
        std::vector<std::string> args;
        int status;
        std::string out;
        const char* err;  // on standard error, or nullptr for nothing
    } cases[] = {
        {{"-o", "-", "sample.txt"}, 0, built, nullptr},
        {{"-o", "/dev/null", "sample.txt"}, 0, "", nullptr},
        {{"-o", "/dev/full", "sample.txt"}, 1, "", "ファイル /dev/full に書き込めません"},
        // A place that cannot be written is found before the sample is read or anything measured.
        {{"-o", "no-folder/x.dll", "missing.txt"}, 1, "", "tessarune-cli: ファイル no-folder/x.dll を作成できません。フォルダがありません\n"},
        {{"-o", "adir", "--all-cp932"}, 1, "", "tessarune-cli: ファイル adir を作成できません。adir はフォルダです\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args {"build-table"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const BoundedResult run = RunCliBounded(args);
        EXPECT_EQ(run.exitCode, c.status) << c.args[1] << "\n" << run.err;
        EXPECT_TRUE(run.out == c.out) << c.args[1];
        if (c.err == nullptr) {
            EXPECT_EQ(run.err, "") << c.args[1];
        } else {
            EXPECT_NE(run.err.find(c.err), std::string::npos) << c.args[1] << "\n" << run.err;
        }
    }
    // Replaced safely: the file keeps its permissions and nothing else is left in the folder.
    folder.Write("built.dll", "old table");
    ::chmod("built.dll", 0640);
    ASSERT_EQ(RunCliBounded({"build-table", "-o", "built.dll", "sample.txt"}).exitCode, 0);
    EXPECT_EQ(ReadWholeFile("built.dll"), built);
    struct stat st {};
    ASSERT_EQ(::stat("built.dll", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640U);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string> {"adir", "built.dll", "sample.txt"}));
}
