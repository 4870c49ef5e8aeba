#include "app/Unit1.h"
#include "support/RecordingDialogs.h"
#include "support/TempFolder.h"

#include <QBuffer>
#include <QImage>
#include <QStackedWidget>
#include <QTabBar>

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <vector>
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
    // Typed below the range: the grid shown is the smallest block's, which Convert will use.
    RunEvent([this]() { form->SpinEdit2->SetText("0"); });
    EXPECT_EQ(dialogs.Take(), (std::vector<std::string> {"error: ビットマップイメージが不正です",
                                                          "error: 拡張子 .xyz の画像形式は処理できません"}));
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
    dialogs.SaveAnswers = {SaveAnswer::No};  // the typed "kept" is dropped
    form->Button2Click();
    EXPECT_EQ(dialogs.Take(), std::vector<std::string> {"ask: 文書は変更されています。保存しますか？"});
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

TEST_F(ConvertPageTest, TypedNamesOfJpegsWithDotsAndOfOtherFormatsConvert)
{
    SavePicture("photo.jpg", 50, 30, qRgb(90, 160, 30), "JPEG");
    std::filesystem::create_directory("old.photos");
    std::filesystem::copy_file("photo.jpg", "photo.2024.JPG");
    std::filesystem::copy_file("photo.jpg", "old.photos/photo.jpg");
    SavePicture("photo.png", 50, 30, qRgb(90, 160, 30), "PNG");
    std::string first;
    for (const char* name : {"photo.jpg", "photo.2024.JPG", "old.photos/photo.jpg", "photo.png"}) {
        Choose(name);
        form->SpinEdit2->SetText("4");
        form->Random.Seed(7);
        form->TabSet1->SetTabIndex(0);
        RunEvent([this]() { form->Button2Click(); });
        EXPECT_EQ(dialogs.Take(), std::vector<std::string> {}) << name;
        EXPECT_EQ(form->Memo1->ConstLines().LineCount(), 7) << name;
        EXPECT_EQ(form->TabSet1->TabIndex(), 1) << name;
        if (first.empty()) {
            first = form->Memo1->ConstLines().Text();
        } else if (std::string(name) != "photo.png") {
            EXPECT_EQ(form->Memo1->ConstLines().Text(), first) << name;
        }
    }
}

TEST_F(ConvertPageTest, FailuresStopBeforeTheSaveAndThePageTurn)
{
    // An icon is shown but cannot be converted.
    SavePicture("shown.ico", 16, 16, qRgb(10, 10, 10), "ICO");
    form->RadioGroup1->SetItemIndex(1);
    Choose("shown.ico");
    form->Memo1->Lines().Append("old art");
    // The typed art is asked about before each conversion over it; いいえ converts.
    const std::string ask = "ask: 文書は変更されています。保存しますか？";
    dialogs.SaveAnswers = {SaveAnswer::No, SaveAnswer::No};
    RunEvent([this]() { form->Button2Click(); });
    EXPECT_EQ(dialogs.Take(), (std::vector<std::string> {ask, "error: ビットマップを持っている時のみイメージの変更が可能です"}));
    EXPECT_EQ(form->Memo1->ConstLines().Text(), "old art\r\n");  // a failed conversion loses nothing
    EXPECT_FALSE(std::filesystem::exists("shown.txt"));
    EXPECT_EQ(form->TabSet1->TabIndex(), 0);

    // A text file beside the picture that cannot be replaced: the art stays in the document.
    Choose("wide.bmp");
    folder.Write("wide.txt", "old");
    ::chmod("wide.txt", 0444);
    RunEvent([this]() { form->Button2Click(); });
    const std::string replace = "replace: ファイル wide.txt は既にあります。上書きしますか？";
    EXPECT_EQ(dialogs.Take(),
              (std::vector<std::string> {ask, replace, "error: ファイル wide.txt を作成できません。ファイルは読み取り専用です"}));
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
    EXPECT_EQ(dialogs.Take(), (std::vector<std::string> {replace, "error: 0 による浮動小数点数除算"}));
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
    dialogs.SaveAnswers = {SaveAnswer::No};  // the emptied document is dropped
    form->FileListBox2->SetItemIndex(0);
    EXPECT_EQ(form->Edit5->Text(), "wide.txt");
    EXPECT_EQ(form->Memo1->ConstLines().Text(), art);
    EXPECT_EQ(form->Panel14->Caption(), "213x160");
    EXPECT_EQ(dialogs.Take(), std::vector<std::string> {"ask: 文書は変更されています。保存しますか？"});
}

namespace {

// The bytes of a BMP file of one colour; pictures of the same size give files of the same
// size.
std::string BitmapBytes(int width, int height, QRgb colour)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "BMP");
    return bytes.toStdString();
}

// Writes over a file's bytes in place: the same inode, a new modification time.
void WriteInPlace(const std::string& name, const std::string& bytes)
{
    std::FILE* file = std::fopen(name.c_str(), "r+b");
    ASSERT_NE(file, nullptr) << name;
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    std::fclose(file);
}

void SetModified(const std::string& name, timespec when)
{
    const timespec times[2] = {when, when};
    ASSERT_EQ(::utimensat(AT_FDCWD, name.c_str(), times, 0), 0) << name;
}

timespec Modified(const std::string& name)
{
    struct stat st {};
    ::stat(name.c_str(), &st);
    return st.st_mtim;
}

}  // namespace

TEST_F(ConvertPageTest, ConvertUsesThePictureShownWhileItsFileIsUnchanged)
{
    // The picture shown is black; each case then writes a white picture of the same size
    // over its file in some way. Black art after Convert: the picture shown was converted;
    // white: the file was decoded again.
    const std::string black = RowChar(30) + RowChar(30) + "\r\n";
    const std::string white = RowChar(0) + RowChar(0) + "\r\n";
    const std::string whiteBytes = BitmapBytes(2, 1, qRgb(255, 255, 255));
    const timespec longAgo {1'600'000'000, 123'456'789};
    struct Case {
        const char* change;
        bool settled;  // the file was last modified long before it was shown
        std::function<void()> apply;
        const std::string& art;
    };
    const std::vector<Case> cases = {
        // The old time put back: device, inode, size and time are all as they were.
        {"same stamp", true,
         [&] {
             WriteInPlace("pic.bmp", whiteBytes);
             SetModified("pic.bmp", longAgo);
         },
         black},
        {"touched with another time", true,
         [&] {
             WriteInPlace("pic.bmp", whiteBytes);
             SetModified("pic.bmp", timespec {longAgo.tv_sec, longAgo.tv_nsec + 1});
         },
         white},
        {"rewritten with the same size", true, [&] { WriteInPlace("pic.bmp", whiteBytes); }, white},
        {"replaced by another file", true,
         [&] {
             folder.Write("other.bmp", whiteBytes);
             SetModified("other.bmp", longAgo);
             std::filesystem::rename("other.bmp", "pic.bmp");
         },
         white},
        // Modified just before it was shown: a rewrite in the same tick of the file system's
        // clock could keep the time, so the stamp is not trusted.
        {"recent, same stamp", false,
         [&] {
             const timespec before = Modified("pic.bmp");
             WriteInPlace("pic.bmp", whiteBytes);
             SetModified("pic.bmp", before);
         },
         white},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        folder.Write("pic.bmp", BitmapBytes(2, 1, qRgb(0, 0, 0)));
        if (c.settled) {
            SetModified("pic.bmp", longAgo);
        }
        Choose("none.bmp");  // names no file: the next choice is a change of the text
        Choose("pic.bmp");
        RunEvent([this]() { form->SpinEdit2->SetText("1"); });
        c.apply();
        RunEvent([this]() { form->Button2Click(); });
        EXPECT_EQ(form->Memo1->ConstLines().Text(), c.art);
        EXPECT_EQ(form->Image1->Width(), 2);
        EXPECT_TRUE(dialogs.Boxes.empty());
    }
}
