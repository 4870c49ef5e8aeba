#include "app/Unit1.h"
#include "support/RecordingDialogs.h"
#include "support/TempFolder.h"

#include <QImage>
#include <QStackedWidget>
#include <QTabBar>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sys/stat.h>

namespace {

// Row r of the fixture's table holds one character, 0x88 (0x9F + r), in its class-0 cell;
// 31 rows (MaxRow 30). The last row's level is 32, the density of "漢" that start-up measures,
// so start-up shows no box.
std::string RowChar(int row)
{
    return std::string {'\x88', static_cast<char>(0x9F + row)};
}

std::string FixtureSet()
{
    std::string set;
    for (int r = 0; r <= 30; ++r) {
        set += std::to_string(r == 30 ? 32 : r) + "," + RowChar(r) + ",,,,,,,,\r\n";
    }
    return set;
}

void SavePicture(const std::string& name, int width, int height, QRgb colour, const char* format = "BMP")
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(colour);
    ASSERT_TRUE(picture.save(QString::fromStdString(name), format)) << name;
}

class ConvertPageTest : public ::testing::Test {
protected:
    ConvertPageTest()
    {
        std::filesystem::create_directory("bin");
        folder.Write("MSG.dll", FixtureSet());
        SavePicture("wide.bmp", 640, 480, qRgb(128, 128, 128));
        SavePicture("small.bmp", 60, 40, qRgb(0, 0, 0));
        QImage pixels(3, 2, QImage::Format_RGB32);
        pixels.setPixel(0, 0, qRgb(255, 255, 255));
        pixels.setPixel(1, 0, qRgb(0, 0, 0));
        pixels.setPixel(2, 0, qRgb(64, 64, 64));
        pixels.setPixel(0, 1, qRgb(200, 200, 200));
        pixels.setPixel(1, 1, qRgb(128, 128, 128));
        pixels.setPixel(2, 1, qRgb(255, 255, 255));
        pixels.save("three.bmp", "BMP");
        form = std::make_unique<TForm1>(folder.Path() + "/bin/tessarune");
    }

    void Choose(const std::string& name) { RunEvent([&]() { form->Edit2->SetText(name); }); }
    std::string Range() const
    {
        return std::to_string(form->SpinEdit2->MinValue()) + ".." + std::to_string(form->SpinEdit2->MaxValue()) + " " +
               form->SpinEdit2->Text();
    }

    TempFolder folder;
    RecordingDialogs dialogs;
    std::unique_ptr<TForm1> form;
};

}  // namespace

TEST_F(ConvertPageTest, ChoosingAPictureSetsTheRangeAndShowsTheGrid)
{
    Choose("wide.bmp");
    EXPECT_EQ(form->Image1->Width(), 640);
    EXPECT_EQ(form->Panel17->Caption(), "wide.bmp");
    EXPECT_EQ(Range(), "3..14 3");
    EXPECT_EQ(form->Panel6->Caption(), "213x160");
    EXPECT_EQ(form->Panel14->Caption(), "213x160");

    form->RadioGroup2->SetItemIndex(1);  // "しない": the next choice of a picture takes it
    Choose("*.bmp;*.jpg;*.jpeg");
    Choose("wide.bmp");
    EXPECT_EQ(Range(), "1..678 1");
    EXPECT_EQ(form->Panel6->Caption(), "640x480");

    form->RadioGroup2->SetItemIndex(0);
    Choose("small.bmp");
    EXPECT_EQ(Range(), "1..1 1");
    form->SpinEdit2->StepBy(1);
    form->SpinEdit2->StepBy(1);
    EXPECT_EQ(form->SpinEdit2->Text(), "3");  // minimum equals maximum: nothing is limited
    EXPECT_EQ(form->Panel6->Caption(), "20x13");
    EXPECT_TRUE(dialogs.Boxes.empty());
}

TEST_F(ConvertPageTest, TypingLoadsAsSoonAsTheNameNamesAFile)
{
    for (const char* text : {"s", "sm", "small", "small.", "small.b", "small.bm"}) {
        Choose(text);
        EXPECT_EQ(form->Panel17->Caption(), "Panel17") << text;
    }
    Choose("small.bmp");
    EXPECT_EQ(form->Panel17->Caption(), "small.bmp");
}

TEST_F(ConvertPageTest, AFailedLoadOrAZeroBlockKeepsWhatWasShown)
{
    Choose("wide.bmp");
    folder.Write("broken.bmp", "BM\x10\x00\x00\x00garbage");
    Choose("broken.bmp");
    folder.Write("picture.xyz", "x");
    Choose("picture.xyz");
    RunEvent([this]() { form->SpinEdit2->SetText("0"); });  // typed: the display divides by zero
    EXPECT_EQ(dialogs.Take(), (std::vector<std::string> {"error: ビットマップイメージが不正です",
                                                          "error: 拡張子 .xyz の画像形式は処理できません",
                                                          "error: ゼロによる除算"}));
    EXPECT_EQ(form->Image1->Width(), 640);
    EXPECT_EQ(form->Panel17->Caption(), "wide.bmp");
    EXPECT_EQ(form->SpinEdit2->MinValue(), 3);
    EXPECT_EQ(form->Panel6->Caption(), "213x160");
}

TEST_F(ConvertPageTest, ConvertFillsTheDocumentAndTurnsToTheDocumentPage)
{
    form->Memo1->Lines().Append("kept");
    form->Button2Click();  // no picture chosen: nothing, not even clearing
    EXPECT_EQ(form->Memo1->ConstLines().Text(), "kept\r\n");

    Choose("three.bmp");
    form->SpinEdit2->SetText("1");
    form->Button2Click();
    // Tones 255, 0, 64 / 200, 128, 255 give rows 0, 30, 22 / 7, 15, 0 with MaxRow 30.
    EXPECT_EQ(form->Memo1->ConstLines().Text(), RowChar(0) + RowChar(30) + RowChar(22) + "\r\n" + RowChar(7) +
                                                    RowChar(15) + RowChar(0) + "\r\n");
    EXPECT_EQ(form->TabSet1->TabIndex(), 1);
    EXPECT_EQ(form->Notebook1->currentIndex(), 1);
    EXPECT_FALSE(std::filesystem::exists("three.txt"));  // saving is off

    form->TabSet1->SetTabIndex(0);
    RunEvent([this]() { form->SpinEdit2->SetText("0"); });
    EXPECT_EQ(dialogs.Take(), std::vector<std::string> {"error: ゼロによる除算"});
    form->RadioGroup1->SetItemIndex(1);
    form->Button2Click();  // block size 0 converts nothing, saves the empty document
    EXPECT_TRUE(form->Memo1->ConstLines().Empty());
    EXPECT_EQ(folder.Read("three.txt"), "");
    EXPECT_EQ(form->TabSet1->TabIndex(), 1);
}

TEST_F(ConvertPageTest, SavingBesideThePictureAndTheCommandLineAgree)
{
    SavePicture("photo.jpg", 50, 30, qRgb(90, 160, 30), "JPEG");
    SavePicture("a.b.bmp", 8, 8, qRgb(30, 30, 30));
    form->RadioGroup1->SetItemIndex(1);
    Choose("photo.jpg");
    form->SpinEdit2->SetText("4");
    form->Random.Seed(7);
    form->Button2Click();
    EXPECT_EQ(form->Memo1->ConstLines().LineCount(), 7);
    EXPECT_EQ(folder.Read("photo.txt"), form->Memo1->ConstLines().Text());
    EXPECT_EQ(form->Edit5->Text(), "*.txt");
    EXPECT_EQ(form->FileListBox2->Items(), std::vector<std::string> {"photo.txt"});  // re-read

    const std::string command = std::string(TESSARUNE_CLI) + " convert --set MSG.dll --block 4 --seed 7 -o cli.txt photo.jpg";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(folder.Read("cli.txt"), folder.Read("photo.txt"));

    Choose("a.b.bmp");
    form->Button2Click();
    EXPECT_TRUE(std::filesystem::exists("a.b.txt"));
    EXPECT_TRUE(dialogs.Boxes.empty());
}

TEST_F(ConvertPageTest, FailuresStopBeforeTheSaveAndThePageTurn)
{
    // A JPEG whose name has a second dot is shown but cannot be converted.
    SavePicture("a.b.jpg", 16, 16, qRgb(10, 10, 10), "JPEG");
    form->RadioGroup1->SetItemIndex(1);
    Choose("a.b.jpg");
    form->Memo1->Lines().Append("old art");
    RunEvent([this]() { form->Button2Click(); });
    EXPECT_EQ(dialogs.Take(), std::vector<std::string> {"error: ビットマップを持っている時のみイメージの変更が可能です"});
    EXPECT_EQ(form->Memo1->ConstLines().Text(), "old art\r\n");  // a failed conversion loses nothing
    EXPECT_FALSE(std::filesystem::exists("a.b.txt"));
    EXPECT_EQ(form->TabSet1->TabIndex(), 0);

    // A text file beside the picture that cannot be replaced: the art stays in the document.
    Choose("wide.bmp");
    folder.Write("wide.txt", "old");
    ::chmod("wide.txt", 0444);
    RunEvent([this]() { form->Button2Click(); });
    EXPECT_EQ(dialogs.Take(), std::vector<std::string> {"error: ファイル wide.txt を作成できません"});
    EXPECT_EQ(form->Memo1->ConstLines().LineCount(), 160);
    EXPECT_EQ(folder.Read("wide.txt"), "old");
    EXPECT_EQ(form->TabSet1->TabIndex(), 0);

    // A table of one row: the classifier divides by zero at the first block.
    folder.Write("one.dll", "32," + RowChar(0) + ",,,,,,,,\r\n");
    form->ComboBox1->SetText("one.dll");
    form->Button7Click();
    dialogs.Take();
    ::chmod("wide.txt", 0644);
    RunEvent([this]() { form->Button2Click(); });
    EXPECT_EQ(dialogs.Take(), std::vector<std::string> {"error: 0 による浮動小数点数除算"});
    EXPECT_EQ(form->Memo1->ConstLines().LineCount(), 160);  // the art of the conversion before
}

TEST_F(ConvertPageTest, ConvertedArtSavedFromTheDocumentPageOpensAgainUnchanged)
{
    Choose("wide.bmp");
    form->Button2Click();
    const std::string art = form->Memo1->ConstLines().Text();
    form->Save1Click();  // no document chosen after the conversion: the picture's name
    EXPECT_EQ(folder.Read("wide.txt"), art);
    form->Memo1->Lines().Clear();
    form->Button13Click();
    form->FileListBox2->SetItemIndex(0);
    EXPECT_EQ(form->Edit5->Text(), "wide.txt");
    EXPECT_EQ(form->Memo1->ConstLines().Text(), art);
    EXPECT_EQ(form->Panel14->Caption(), "213x160");
    EXPECT_TRUE(dialogs.Boxes.empty());
}
