// Opening damaged, huge or hostile art text files on the document page: each one opens, or
// gives its message in the error box and leaves the document and both panels as they were.

#include "app/Unit1.h"
#include "support/BadInputs.h"
#include "support/RecordingDialogs.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(BadArtTextPage, EachFileOpensOrGivesItsMessageAndChangesNothing)
{
    TempFolder folder;
    RecordingDialogs dialogs;
    std::filesystem::create_directory("bin");
    folder.Write("MSG.dll", "0,\x88\xea,,,,,,,,\r\n1,\x93\xf1,,,,,,,,\r\n");
    const std::string previous = "\x88\xea\x93\xf1\r\n\x93\xf1\x88\xea\r\n";
    folder.Write("good.txt", previous);
    TForm1 form(folder.Path() + "/bin/tessarune");
    dialogs.Take();  // start-up measures 漢, which this set file may not hold

    for (const BadInput& input : BadArtTexts()) {
        SCOPED_TRACE(input.name);
        WriteInput(input);
        RunEvent([&]() { form.Edit5->SetText("good.txt"); });
        ASSERT_EQ(form.Memo1->ConstLines().Text(), previous);
        RunEvent([&]() { form.Edit5->SetText(input.name); });
        if (input.message.empty()) {
            EXPECT_TRUE(dialogs.Take().empty());
            EXPECT_EQ(form.Panel17->Caption(), input.name);
            EXPECT_EQ(form.Panel14->Caption(), input.note);
        } else {
            EXPECT_EQ(dialogs.Take(), std::vector<std::string> {"error: " + input.message});
            EXPECT_EQ(form.Memo1->ConstLines().Text(), previous);
            EXPECT_EQ(form.Panel17->Caption(), "good.txt");
            EXPECT_EQ(form.Panel14->Caption(), "2x2");
        }
    }
}
