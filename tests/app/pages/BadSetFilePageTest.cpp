// Damaged, huge or hostile set files and settings files at start-up and when the settings
// are applied: each is read or gives its message in the error box; a refused set file leaves
// the character table and the document as they were.

#include "app/Unit1.h"
#include "support/BadInputs.h"
#include "support/RecordingDialogs.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

// Levels 0, 1 and 2 with one character each, so a successful read leaves MaxRow at 2.
const std::string kGoodSet = "0,\x88\xea,,,,,,,,\r\n1,\x93\xf1,,,,,,,,\r\n2,\x90\x6c,,,,,,,,\r\n";

// Keeps the boxes that begin with "error: ", so that other boxes shown at start-up or on applying
// do not disturb the comparison.
std::vector<std::string> Errors(std::vector<std::string> boxes)
{
    boxes.erase(std::remove_if(boxes.begin(), boxes.end(), [](const std::string& box) { return box.rfind("error: ", 0) != 0; }),
                boxes.end());
    return boxes;
}

// Start is separate from the constructor because the set file and the settings file must be in
// place before a form is built, and the tests build a new form for each input.
class BadSetFilePage : public ::testing::Test {
protected:
    BadSetFilePage() { std::filesystem::create_directory("bin"); }
    std::unique_ptr<TForm1> Start() { return std::make_unique<TForm1>(folder.Path() + "/bin/tessarune"); }

    TempFolder folder;
    RecordingDialogs dialogs;
};

}  // namespace

TEST_F(BadSetFilePage, StartUpReadsTheSetFileOrShowsItsMessage)
{
    for (const BadInput& input : BadSetFiles()) {
        SCOPED_TRACE(input.name + ": " + input.note);
        WriteInput(input);
        // The first settings line names the set file, which is how start-up comes to read this
        // input.
        folder.Write("bin/tessarune.ini", input.name + "\r\n0\r\n0\r\n\r\n\r\n");
        auto form = Start();
        if (input.message.empty()) {
            EXPECT_EQ(Errors(dialogs.Take()), std::vector<std::string> {});
            EXPECT_GE(form->Table.MaxRow, 0);
        } else {
            EXPECT_EQ(Errors(dialogs.Take()), std::vector<std::string> {"error: " + input.message});
            // MaxRow 0 would also fit a table of one row, so the cells are checked to be empty
            // too.
            EXPECT_EQ(form->Table.MaxRow, 0);
            EXPECT_EQ(form->Table.KanjiTable[0][0], "");
            EXPECT_EQ(form->Table.KanjiTable[1][0], "");
        }
    }
}

TEST_F(BadSetFilePage, ApplyingARefusedSetFileKeepsTheTableAndTheDocument)
{
    folder.Write("MSG.dll", kGoodSet);
    auto form = Start();
    ASSERT_EQ(Errors(dialogs.Take()), std::vector<std::string> {});
    // This character is not in kGoodSet, and the text must come through every round unchanged.
    form->Memo1->Lines().SetText("\x96\xe2\x96\xe2\r\n");
    for (const BadInput& input : BadSetFiles()) {
        SCOPED_TRACE(input.name + ": " + input.note);
        WriteInput(input);
        // Applying the good set first gives each round the same starting table, even after a round
        // whose input was accepted and replaced it.
        form->ComboBox1->SetText("MSG.dll");
        RunEvent([&]() { form->Button7Click(); });
        ASSERT_EQ(form->Table.MaxRow, 2);
        dialogs.Take();
        // A copy, because the next click may change the form's own table.
        const CharacterTable before = form->Table;

        form->ComboBox1->SetText(input.name);
        RunEvent([&]() { form->Button7Click(); });
        const auto boxes = dialogs.Take();
        // Stops the test here if no box appeared, since front() needs at least one.
        ASSERT_FALSE(boxes.empty());
        // The notice that the settings took effect comes first even when the set file is then
        // refused, and the refused name stays in SetFileName; only the table keeps its old
        // contents.
        EXPECT_EQ(boxes.front(), "info: 設定を有効にしました。");
        EXPECT_EQ(form->SetFileName, input.name);
        EXPECT_EQ(form->Memo1->ConstLines().Text(), "\x96\xe2\x96\xe2\r\n");
        if (input.message.empty()) {
            EXPECT_EQ(Errors(boxes), std::vector<std::string> {});
            EXPECT_NE(form->Table.KanjiTable, before.KanjiTable);
        } else {
            EXPECT_EQ(Errors(boxes), std::vector<std::string> {"error: " + input.message});
            EXPECT_EQ(form->Table.KanjiTable, before.KanjiTable);
            EXPECT_EQ(form->Table.KanjiLevels, before.KanjiLevels);
            EXPECT_EQ(form->Table.MaxRow, before.MaxRow);
        }
    }
}

TEST_F(BadSetFilePage, StartUpReadsTheSettingsFileOrShowsItsMessage)
{
    folder.Write("MSG.dll", kGoodSet);
    for (const BadInput& input : BadSettingsFiles()) {
        SCOPED_TRACE(input.name + ": " + input.note);
        folder.Write("bin/tessarune.ini", input.bytes);
        auto form = Start();
        if (input.message.empty()) {
            EXPECT_EQ(Errors(dialogs.Take()), std::vector<std::string> {});
            EXPECT_EQ(form->Table.MaxRow, 2);
        } else {
            EXPECT_EQ(Errors(dialogs.Take()), std::vector<std::string> {"error: " + input.message});
            // A size still at 0 shows that start-up stopped at the error.
            EXPECT_EQ(form->GlyphCellSize, 0) << "the start-up sequence went on after the error";
        }
    }
    folder.Write("bin/tessarune.ini", "MSG.dll\r1\r-1\r");  // lone CRs end lines too
    auto form = Start();
    // The second settings line sets RadioGroup1 and the third RadioGroup2, where -1 leaves nothing
    // selected.
    EXPECT_EQ(form->RadioGroup1->ItemIndex(), 1);
    EXPECT_EQ(form->RadioGroup2->ItemIndex(), -1);
}
