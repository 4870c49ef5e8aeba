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

namespace {

// A table as a 3-row set file leaves it.
CharacterTable LoadedTable()
{
    CharacterTable table;
    LoadSetFileBytes(table, "0,a,,,,,,,,\r\n5,b,,,,,,,,\r\n9,c,,,,,,,,\r\n", "good.dll");
    return table;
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
            EXPECT_GE(table.MaxRow, 0);
        } catch (const EPlatformError& error) {
            EXPECT_EQ(error.what(), input.message);
            EXPECT_EQ(table.KanjiTable, before.KanjiTable);
            EXPECT_EQ(table.KanjiLevels, before.KanjiLevels);
            EXPECT_EQ(table.MaxRow, before.MaxRow);
        }
    }
    // The 10 MB line is read as its first 4096 bytes: level 1 and, with no comma left in
    // them, 2047 characters in cell 8.
    CharacterTable table;
    LoadSetFile(table, "long-line.dll");
    EXPECT_EQ(table.MaxRow, 1);
    EXPECT_EQ(table.KanjiLevels[1], 1);
    EXPECT_EQ(table.KanjiTable[1][8].size(), 4094u);
    EXPECT_EQ(table.KanjiTable[1][0], "");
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
