/*
 * Exercises the document page: opening from the file list, editing, saving under a plain or
 * numbered name, and the font and back buttons. The fixture writes the set file and three text
 * files before it builds the form, so that the list already holds them, and Choose then selects
 * one by name. The save target depends on what was chosen or typed earlier, so the order of steps
 * within a test matters. Results are read from the document, the panels, the files and the
 * recorded dialogs.
 */
#include "app/TextView.h"
#include "app/Unit1.h"
#include "support/FontFigures.h"
#include "support/RecordingDialogs.h"
#include "support/TempFolder.h"

#include <QAction>
#include <QApplication>
#include <QInputMethodEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace {

const std::string kIchi = "\x88\xea";  // 一
const std::string kNi = "\x93\xf1";    // 二

class DocumentPageTest : public ::testing::Test {
protected:
    DocumentPageTest()
    {
        std::filesystem::create_directory("bin");
        // The last level is the density of "漢", which start-up measures: no box appears.
        const std::string kan = std::to_string(MeasureWithFreeType("漢").overall);
        folder.Write("MSG.dll", "0," + kIchi + ",,,,,,,,\r\n1," + kNi + ",,,,,,,,\r\n" + kan + "," + kNi + ",,,,,,,,\r\n");
        folder.Write("art.txt", kIchi + kNi + "\r\n" + kNi + kIchi + "\r\n");
        folder.Write("empty.txt", "");
        folder.Write("odd.txt", "abcde\r\nx\r\n");
        form = std::make_unique<TForm1>(folder.Path() + "/bin/tessarune");
    }

    // Selects through the list's index, as a click would. The name must already be listed, and
    // selecting the index that is already current opens nothing.
    void Choose(const std::string& name)
    {
        const auto& items = form->FileListBox2->Items();
        const auto at = std::find(items.begin(), items.end(), name);
        ASSERT_NE(at, items.end()) << name;
        form->FileListBox2->SetItemIndex(static_cast<int>(at - items.begin()));
    }

    TempFolder folder;
    RecordingDialogs dialogs;
    std::unique_ptr<TForm1> form;
};

}  // namespace

TEST_F(DocumentPageTest, OpeningShowsTheNameAndTheGridSize)
{
    const struct {
        const char* file;
        // Columns count two bytes each and round down: "abcde" has 5 bytes, which gives 2, and the
        // shorter second line does not lower it. With two lines that makes 2x2.
        const char* size;
    } cases[] = {{"art.txt", "2x2"}, {"empty.txt", "0x0"}, {"odd.txt", "2x2"}};
    for (const auto& c : cases) {
        Choose(c.file);
        EXPECT_EQ(form->Edit5->Text(), c.file);
        EXPECT_EQ(form->Panel17->Caption(), c.file);
        EXPECT_EQ(form->Panel14->Caption(), c.size) << c.file;
        EXPECT_EQ(form->Memo1->ConstLines().Text(), folder.Read(c.file));
    }
    EXPECT_TRUE(dialogs.Boxes.empty());
}

TEST_F(DocumentPageTest, ChoosingTheSameEntryAgainDoesNotReloadAndARefreshClearsTheChoice)
{
    Choose("art.txt");
    folder.Write("art.txt", "changed\r\n");
    // The index does not change, so the new contents on disk are not read.
    Choose("art.txt");
    EXPECT_EQ(form->Memo1->ConstLines().Line(0), kIchi + kNi);
    // Re-reading the list drops the selection, so the next Choose of the same name counts as a
    // change and loads the file.
    form->Button13Click();
    EXPECT_EQ(form->Edit5->Text(), "*.txt");
    EXPECT_EQ(form->Memo1->ConstLines().Line(0), kIchi + kNi);  // the document stays
    Choose("art.txt");
    EXPECT_EQ(form->Memo1->ConstLines().Line(0), "changed");
}

TEST_F(DocumentPageTest, SaveGoesToTheTypedNameAndTheUsersEditsReachTheFile)
{
    form->Memo1->Lines().Append(kIchi);
    // The typed name still becomes the target of the save below.
    form->Edit5->SetText("new.txt");  // names no file: nothing opens
    EXPECT_EQ(form->Memo1->ConstLines().Text(), kIchi + "\r\n");
    form->Memo1->RefreshView();
    TextView* editor = form->Memo1->Widget();
    // Ctrl+End lands after the last line break, on a new empty line, so the typed text does not
    // join the first character.
    QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
    QInputMethodEvent committed;
    // Text from an input method arrives as a commit event rather than as key presses; the save
    // writes this character as the two bytes 90 6C.
    committed.setCommitString(QStringLiteral("人"));
    QApplication::sendEvent(editor, &committed);
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClicks(editor, "ab");
    form->Save1Click();
    // The last line was typed without Return, so the file ends in "ab" with no line break.
    EXPECT_EQ(folder.Read("new.txt"), kIchi + "\r\n\x90\x6c\r\nab");
}

TEST_F(DocumentPageTest, SaveAndNumberedSaveFollowThePictureWhenNoDocumentIsChosen)
{
    form->Memo1->Lines().Append("art");
    form->Save1Click();  // nothing chosen: nothing happens and nothing is reported
    EXPECT_EQ(dialogs.Take().size(), 0u);
    // The numbered save takes the picture box's mask as its base, a name that cannot be created.
    RunEvent([this]() { form->A1Click(); });
    // The mask "*.bmp;*.jpg;*.jpeg" loses its last extension and gains "01.txt", which leaves the
    // asterisks in the name.
    EXPECT_EQ(dialogs.Take(), std::vector<std::string> {"error: ファイル *.bmp;*.jpg;*01.txt を作成できません。名前に使えない文字 (* ? \" < > |) があります"});
    EXPECT_FALSE(std::filesystem::exists("*.bmp;*.jpg;*01.txt"));

    // No document has been chosen yet, so both saves take their base from this name: cat.txt, and
    // cat01.txt for the first free number.
    RunEvent([this]() { form->Edit2->SetText("cat.bmp"); });  // a picture name, no picture file
    dialogs.Take();
    form->Save1Click();
    form->A1Click();
    EXPECT_EQ(folder.Read("cat.txt"), "art\r\n");
    EXPECT_EQ(folder.Read("cat01.txt"), "art\r\n");
    // Occupies art01.txt to art99.txt, so that the numbered save has to go on to three digits.
    for (int k = 1; k <= 99; ++k) {
        folder.Write("art" + std::string(k < 10 ? "0" : "") + std::to_string(k) + ".txt", "");
    }
    Choose("art.txt");
    form->Memo1->Lines().Append("more");
    form->A1Click();
    // The numbered save leaves art.txt itself alone, so its contents on disk still lack the added
    // line.
    EXPECT_EQ(folder.Read("art100.txt"), folder.Read("art.txt") + "more\r\n");
}

TEST_F(DocumentPageTest, AnUncreatableTargetGivesItsMessageAndKeepsEverything)
{
    Choose("art.txt");
    ::chmod("art.txt", 0444);
    const std::string before = form->Memo1->ConstLines().Text();
    RunEvent([this]() { form->Save1Click(); });
    EXPECT_EQ(dialogs.Take(), std::vector<std::string> {"error: ファイル art.txt を作成できません。ファイルは読み取り専用です"});
    EXPECT_EQ(form->Memo1->ConstLines().Text(), before);
    // The refused save must leave the bytes on disk as they were, not an emptied file.
    EXPECT_EQ(folder.Read("art.txt"), before);
}

TEST_F(DocumentPageTest, FontButtonStepsThroughItsSizesAndBackButtonShowsPageZero)
{
    std::vector<std::string> captions;
    // Five clicks pass through the four sizes and show the return from 12 to 1.
    for (int i = 0; i < 5; ++i) {
        form->Button14Click();
        captions.push_back(form->Button14->text().toStdString());
    }
    EXPECT_EQ(captions, (std::vector<std::string> {"1", "3", "6", "12", "1"}));
    // 9 is not one of the button's sizes: the click leaves it alone, and the caption stays at the
    // "1" of the fifth click.
    form->Memo1->SetFontSize(9);
    form->Button14Click();
    EXPECT_EQ(form->Memo1->FontSize(), 9);
    EXPECT_EQ(form->Button14->text().toStdString(), "1");

    form->TabSet1->SetTabIndex(1);
    EXPECT_EQ(form->Notebook1->currentIndex(), 1);
    // The button must move the tab and the page together, so both are checked.
    form->Button9Click();
    EXPECT_EQ(form->TabSet1->TabIndex(), 0);
    EXPECT_EQ(form->Notebook1->currentIndex(), 0);
}
