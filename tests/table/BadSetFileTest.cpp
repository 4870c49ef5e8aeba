// Set files that are damaged, huge or hostile: the loader and the command-line tool's
// readers give their message or read the file, in bounded time and memory, and a refused
// file leaves the table as it was.

#include "platform/PlatformError.h"
#include "support/BadInputs.h"
#include "support/BoundedProcess.h"
#include "support/TempFolder.h"
#include "table/CharacterTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <vector>

namespace {

// A table as a 3-row set file leaves it.
CharacterTable LoadedTable()
{
    CharacterTable table;
    LoadSetFileBytes(table, "0,a,,,,,,,,\r\n5,b,,,,,,,,\r\n9,c,,,,,,,,\r\n", "good.dll");
    return table;
}

const std::string kIchi = "\x88\xea";  // 一
const std::string kNi = "\x93\xf1";    // 二

// What each set file that is read must give: one table row per line, its level the text
// before the first comma; after it cells 0 .. 7 each take the text up to the next comma, or
// nothing when no comma is left, and cell 8 takes the rest.
void ExpectReadAsItsLinesSay(const std::string& name, const CharacterTable& table)
{
    struct Row {
        int level;
        std::map<std::size_t, std::string> cells;  // the others are empty
    };
    std::vector<Row> rows;
    if (name == "long-line.dll") {
        // The 10 MB line is read as its first 4096 bytes: "1," and 2047 characters with no
        // comma after them, so all of them are cell 8.
        std::string kept;
        for (int k = 0; k < 2047; ++k) {
            kept += kIchi;
        }
        rows = {{0, {{0, kNi}}}, {1, {{8, kept}}}};
    } else if (name == "lone-cr.dll") {
        // A lone CR ends a line as CR LF does.
        rows = {{0, {{0, "a"}}}, {1, {{0, kNi}}}};
    } else if (name == "one-byte.dll") {
        // ASCII and half-width katakana are characters of their own, kept as the file has them.
        rows = {{0, {{0, "ab"}, {1, "\xb1\xb2"}, {8, "?"}}}, {1, {{0, kNi}}}};
    } else {
        ADD_FAILURE() << name << " was read; the test does not know what it must give";
        return;
    }
    EXPECT_EQ(table.MaxRow, static_cast<int>(rows.size()) - 1);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        EXPECT_EQ(table.KanjiLevels[r], rows[r].level) << "row " << r;
        for (std::size_t d = 0; d < static_cast<std::size_t>(kDirectionClasses); ++d) {
            const auto cell = rows[r].cells.find(d);
            EXPECT_EQ(table.KanjiTable[r][d], cell != rows[r].cells.end() ? cell->second : "")
                << "row " << r << " cell " << d;
        }
    }
}

}  // namespace

TEST(BadSetFile, LoaderGivesItsMessageAndKeepsTheTableOrReadsTheFile)
{
    TempFolder folder;
    for (const BadInput& input : BadSetFiles()) {
        SCOPED_TRACE(input.name + ": " + input.note);
        WriteInput(input);
        const CharacterTable before = LoadedTable();
        CharacterTable table = before;
        try {
            LoadSetFile(table, input.name);
            EXPECT_EQ(input.message, "") << "read, though it should be refused";
            ExpectReadAsItsLinesSay(input.name, table);
        } catch (const EPlatformError& error) {
            EXPECT_EQ(error.what(), input.message);
            EXPECT_EQ(table.KanjiTable, before.KanjiTable);
            EXPECT_EQ(table.KanjiLevels, before.KanjiLevels);
            EXPECT_EQ(table.MaxRow, before.MaxRow);
        }
    }
}

TEST(BadSetFile, MeasureAndBuildTableGiveTheMessageOrRun)
{
    TempFolder folder;
    folder.Write("sample.txt", "\x88\xea\x93\xf1\r\n");
    for (const BadInput& input : BadSetFiles()) {
        SCOPED_TRACE(input.name + ": " + input.note);
        WriteInput(input);
        std::filesystem::remove("out.dll");
        const BoundedResult measured = RunCliBounded({"measure", "--set", input.name, "一"});
        const BoundedResult built = RunCliBounded({"build-table", "--set", input.name, "-o", "out.dll", "sample.txt"});
        for (const BoundedResult* result : {&measured, &built}) {
            EXPECT_FALSE(result->timedOut);
            if (input.message.empty()) {
                EXPECT_EQ(result->exitCode, 0) << result->err;
            } else {
                EXPECT_EQ(result->exitCode, 1);
                EXPECT_EQ(result->err, "tessarune-cli: " + input.message + "\n");
            }
        }
        EXPECT_EQ(std::filesystem::exists("out.dll"), input.message.empty()) << "a refused set file still built a table";
    }
}
