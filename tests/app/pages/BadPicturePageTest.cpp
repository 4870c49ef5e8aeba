// Damaged, huge or hostile pictures on the picture page: choosing one shows it or gives the
// reader's message, and converting one whose file has gone bad gives the message; a refused
// picture leaves the picture shown, its name, the block range, the grid display, the
// character table and the document as they were.

#include "app/Unit1.h"
#include "support/BadInputs.h"
#include "support/RecordingDialogs.h"
#include "support/TempFolder.h"

#include <QImage>
#include <QTabBar>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Every row of the table holds one character in each class; 31 rows.
std::string FixtureSet()
{
    std::string set;
    for (int r = 0; r <= 30; ++r) {
        set += std::to_string(r) + ",";
        for (int d = 0; d < 9; ++d) {
            set += std::string {'\x88', static_cast<char>(0x9F + r)} + (d < 8 ? "," : "\r\n");
        }
    }
    return set;
}

// A FIFO nobody writes to is read as a stream: the window waits a few seconds for its
// bytes, then says so.
std::string ExpectedMessage(const BadInput& input, const std::string& name)
{
    if (input.kind == BadInput::Kind::Fifo) {
        return "ファイル " + name + " から 5 秒間データが届きません。書き込む側を動かしてから選び直してください";
    }
    return input.message;
}

std::vector<std::string> Errors(std::vector<std::string> boxes)
{
    std::erase_if(boxes, [](const std::string& box) { return box.rfind("error: ", 0) != 0; });
    return boxes;
}

// What a refused picture must leave as it was.
struct PageState {
    QImage picture;
    int width;
    int height;
    std::string name;
    std::string range;
    std::string grid;
    std::string document;
    int tab;
    CharacterTable table;

    explicit PageState(TForm1& form)
        : picture(form.Image1->Picture()), width(form.Image1->Width()), height(form.Image1->Height()),
          name(form.Panel17->Caption()),
          range(std::to_string(form.SpinEdit2->MinValue()) + ".." + std::to_string(form.SpinEdit2->MaxValue()) + " " +
                form.SpinEdit2->Text()),
          grid(form.Panel6->Caption() + " " + form.Panel14->Caption()), document(form.Memo1->ConstLines().Text()),
          tab(form.TabSet1->TabIndex()), table(form.Table)
    {
    }

    void ExpectSame(const PageState& other) const
    {
        EXPECT_TRUE(picture == other.picture);
        EXPECT_EQ(width, other.width);
        EXPECT_EQ(height, other.height);
        EXPECT_EQ(name, other.name);
        EXPECT_EQ(range, other.range);
        EXPECT_EQ(grid, other.grid);
        EXPECT_EQ(document, other.document);
        EXPECT_EQ(tab, other.tab);
        EXPECT_EQ(table.KanjiTable, other.table.KanjiTable);
        EXPECT_EQ(table.MaxRow, other.table.MaxRow);
    }
};

class BadPicturePage : public ::testing::Test {
protected:
    BadPicturePage()
    {
        std::filesystem::create_directory("bin");
        folder.Write("MSG.dll", FixtureSet());
        form = std::make_unique<TForm1>(folder.Path() + "/bin/tessarune");
        form->RadioGroup1->SetItemIndex(1);  // converted art is saved beside its picture
        dialogs.Take();
    }

    // A 640 x 480 picture chosen and converted, the art in the document.
    void ChooseGoodPicture()
    {
        QImage good(640, 480, QImage::Format_RGB32);
        good.fill(qRgb(90, 90, 90));
        std::filesystem::remove("good.bmp");  // it may be a pipe that a test left there
        ASSERT_TRUE(good.save("good.bmp", "BMP"));
        RunEvent([&]() { form->Edit2->SetText("good.bmp"); });
        RunEvent([&]() { form->Button2Click(); });
        form->TabSet1->SetTabIndex(0);
        ASSERT_EQ(Errors(dialogs.Take()), std::vector<std::string> {});
        ASSERT_EQ(form->Memo1->ConstLines().LineCount(), 160);
        std::filesystem::remove("good.txt");
    }

    TempFolder folder;
    RecordingDialogs dialogs;
    std::unique_ptr<TForm1> form;
};

}  // namespace

TEST_F(BadPicturePage, ChoosingShowsThePictureOrGivesItsMessageAndChangesNothing)
{
    for (const BadInput& input : BadPictures()) {
        SCOPED_TRACE(input.name + ": " + input.note);
        RunEvent([&]() { form->Edit2->SetText("*.bmp;*.jpg;*.jpeg"); });
        ChooseGoodPicture();
        WriteInput(input);
        const PageState before(*form);
        RunEvent([&]() { form->Edit2->SetText(input.name); });
        if (!input.message.empty()) {
            EXPECT_EQ(dialogs.Take(), std::vector<std::string> {"error: " + ExpectedMessage(input, input.name)});
            PageState(*form).ExpectSame(before);
        } else {
            EXPECT_EQ(Errors(dialogs.Take()), std::vector<std::string> {});
            EXPECT_EQ(std::to_string(form->Image1->Width()) + " x " + std::to_string(form->Image1->Height()), input.note);
            RunEvent([&]() { form->Button2Click(); });
            EXPECT_EQ(Errors(dialogs.Take()), std::vector<std::string> {});
            EXPECT_EQ(form->Panel17->Caption(), input.name);
            const Document& art = form->Memo1->ConstLines();
            const int n = form->SpinEdit2->Value();
            EXPECT_EQ(art.LineCount(), form->Image1->Height() / n);
            EXPECT_EQ(art.LineLength(0), static_cast<std::size_t>(form->Image1->Width() / n * 2));
        }
        std::filesystem::remove(input.name);
    }
}

TEST_F(BadPicturePage, ConvertingAPictureWhoseFileWentBadKeepsEverything)
{
    for (const BadInput& input : BadPictures()) {
        if (input.message.empty() || input.name.find(".bmp") == std::string::npos) {
            continue;  // the file keeps its name: the bitmaps that are refused
        }
        SCOPED_TRACE(input.name + ": " + input.note);
        ChooseGoodPicture();
        BadInput replacement = input;
        replacement.name = "good.bmp";
        WriteInput(replacement);
        const PageState before(*form);
        RunEvent([&]() { form->Button2Click(); });
        // A pipe's message names the file it stands in for.
        EXPECT_EQ(dialogs.Take(), std::vector<std::string> {"error: " + ExpectedMessage(input, "good.bmp")});
        PageState(*form).ExpectSame(before);
        EXPECT_FALSE(std::filesystem::exists("good.txt")) << "a failed conversion saved art";
    }
}
