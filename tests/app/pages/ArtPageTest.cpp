/*
 * Calls the form's click handlers for trimming, picture export and printing, then checks the
 * document text, the files written and the recorded dialogs. The fixture writes a small set file
 * before it builds the form, since start-up reads it. SetLines then gives each case a known
 * document.
 */
#include "app/Unit1.h"
#include "support/FontFigures.h"
#include "support/RecordingDialogs.h"
#include "support/TempFolder.h"

#include <QImage>
#include <QProgressBar>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class ArtPageTest : public ::testing::Test {
protected:
    ArtPageTest()
    {
        std::filesystem::create_directory("bin");
        // The last level is the density of "漢", which start-up measures: no box appears.
        const std::string kan = std::to_string(MeasureWithFreeType("漢").overall);
        folder.Write("MSG.dll", "0,\x88\xea,,,,,,,,\r\n1,\x88\xea,,,,,,,,\r\n" + kan + ",\x88\xea,,,,,,,,\r\n");
        form = std::make_unique<TForm1>(folder.Path() + "/bin/tessarune");
    }

    void SetLines(const std::vector<std::string>& lines)
    {
        Document& document = form->Memo1->Lines();
        document.Clear();
        for (const auto& line : lines) {
            document.Append(line);
        }
    }

    // Members are destroyed in reverse order, so the form goes first, while the dialogs and the
    // folder still exist.
    TempFolder folder;
    RecordingDialogs dialogs;
    std::unique_ptr<TForm1> form;
};

}  // namespace

TEST_F(ArtPageTest, TrimsRewriteTheDocumentAndShowTheTextAreaAgain)
{
    const std::vector<std::string> lines = {"0123456789", "abcdefghij", "ABCD", "KLMNOPQRST", "uvwxyz", "9876543210"};
    SetLines(lines);
    form->F1Click();
    // The two trims keep complementary parts: "0123456789" gives "0123" here and "456789" below,
    // while KLMNOPQRST survives whole only here and uvwxyz only below.
    EXPECT_EQ(form->Memo1->ConstLines().Text(), "0123\r\nabcd\r\nABCD\r\nKLMNOPQRST\r\n9876\r\n");
    EXPECT_EQ(form->ProgressBar1->value(), 100);
    EXPECT_TRUE(form->Memo1->Visible());

    // The first trim rewrote the document, so the second needs the lines again.
    SetLines(lines);
    form->R1Click();
    EXPECT_EQ(form->Memo1->ConstLines().Text(), "456789\r\nefghij\r\nuvwxyz\r\n543210\r\n");
    EXPECT_TRUE(form->Memo1->Visible());
}

TEST_F(ArtPageTest, ExportIsNamedAfterTheNamePanel)
{
    form->Button10Click();  // no lines: nothing
    EXPECT_FALSE(std::filesystem::exists("Panel17_P.Jpg"));
    SetLines({"\x88\xea\x88\xea", "\x88\xea\x88\xea"});
    form->Button10Click();
    const QImage exported(QStringLiteral("Panel17_P.Jpg"), "JPEG");
    // Two rows of two double-byte characters: columns are not fewer than rows, so the picture lies
    // on its side.
    EXPECT_EQ(exported.size(), QSize(1280, 960));
    form->Panel17->SetCaption("art01.txt");
    SetLines({"\x88\xea", "\x88\xea", "\x88\xea"});  // fewer columns than rows: upright
    form->Button10Click();
    EXPECT_EQ(QImage(QStringLiteral("art01_P.Jpg"), "JPEG").size(), QSize(960, 1280));
    EXPECT_TRUE(dialogs.Boxes.empty());
}

TEST_F(ArtPageTest, PrintingAsksFirstAndCancelPrintsNothing)
{
    form->Button11Click();  // no lines: not even the question
    EXPECT_TRUE(dialogs.Take().empty());
    SetLines({"\x88\xea"});
    // The queued false answers the coming question with cancel.
    dialogs.Answers.push_back(false);
    form->Button11Click();
    EXPECT_EQ(dialogs.Take(), std::vector<std::string> {"confirm: 確認: 印刷しますか？"});
    EXPECT_EQ(dialogs.PrintDialogs, 0) << "the print dialog comes only after OK";
}
