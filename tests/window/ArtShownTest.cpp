// The window keeps faith with the art shown: its name, size, export, caption and save follow
// the art through every undo and redo, never a picture only chosen since; a reload of the table
// asks about its edits; "保存する" asks before replacing a file that this run did not write; the
// width box steps both ways; the picture list shows what is shown; 変換 says why it did
// nothing; the panels and the status line stay current and whole.

#include "window/ShownWindow.h"

#include "app/TextView.h"
#include "document/GridSize.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

const std::string kNotes = "rocket launch notes, kept by hand\r\n";

std::string GridOfArt(const Document& art)
{
    return GridSizeText(art);
}

// Whether a panel shows its whole caption, unshortened, inside its own width.
bool ShowsWhole(const TPanel& panel)
{
    const QLabel& label = *panel.Widget();
    return label.text() == ToQString(panel.Caption()) &&
           label.fontMetrics().horizontalAdvance(label.text()) <= label.contentsRect().width();
}

class ArtShownTest : public ::testing::Test {
protected:
    ArtShownTest()
    {
        window.Folder().Write("MSG.dll", ShippedSetFile());
        window.Folder().Write("grace.bmp", SmallPicture(40, 48, 1));
        window.Folder().Write("rocket.bmp", SmallPicture(64, 40, 2));
        window.Start();
    }

    TForm1& Form() { return window.Form(); }

    void Convert(const std::string& picture)
    {
        window.ClickTab(0);
        window.ClickEntry(Form().FileListBox1->Widget(), picture);
        window.Click(Form().Button2);
        ASSERT_EQ(Form().Notebook1->currentIndex(), 1);
    }

    ShownWindow window;
};

TEST_F(ArtShownTest, TheExportTheSaveAndThePanelsFollowTheArtNotAPictureChosenSince)
{
    TForm1& form = Form();
    Convert("grace.bmp");
    const std::string graceArt = form.Memo1->ConstLines().Text();
    window.Click(form.Button10);
    const std::string graceExport = window.Folder().Read("grace_P.Jpg");

    Convert("rocket.bmp");
    const std::string rocketArt = form.Memo1->ConstLines().Text();
    const std::string rocketGrid = GridOfArt(form.Memo1->ConstLines());
    EXPECT_EQ(form.windowTitle().toStdString(), "rocket.bmp[*] - Tessarune");
    EXPECT_TRUE(form.isWindowModified());
    // Only looked at: the picture page follows it, the document page keeps the rocket's names.
    window.ClickTab(0);
    window.ClickEntry(form.FileListBox1->Widget(), "grace.bmp");
    EXPECT_EQ(form.Panel6->Caption(), "40x48");
    window.ClickTab(1);
    EXPECT_EQ(form.Panel17->Caption(), "rocket.bmp");
    EXPECT_EQ(form.Panel14->Caption(), rocketGrid);

    window.Click(form.Button10);
    EXPECT_TRUE(window.Boxes().Take().empty());
    EXPECT_EQ(window.Folder().Read("grace_P.Jpg"), graceExport);
    EXPECT_TRUE(std::filesystem::exists("rocket_P.Jpg"));

    // Ctrl+S with no name in the name box saves beside the art's own picture.
    ASSERT_EQ(form.Edit5->Text(), "*.txt");
    window.Click(form.Memo1->Widget());
    window.Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(window.Folder().Read("rocket.txt"), rocketArt);
    EXPECT_FALSE(std::filesystem::exists("grace.txt"));
    EXPECT_FALSE(form.isWindowModified());

    // Undo brings back the grace art with its own names; redo the rocket's.
    window.Key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(form.Memo1->ConstLines().Text(), graceArt);
    EXPECT_EQ(form.Panel17->Caption(), "grace.bmp");
    EXPECT_EQ(form.Panel14->Caption(), GridOfArt(form.Memo1->ConstLines()));
    EXPECT_EQ(form.windowTitle().toStdString(), "grace.bmp[*] - Tessarune");
    window.Key(Qt::Key_Y, Qt::ControlModifier);
    ASSERT_EQ(form.Memo1->ConstLines().Text(), rocketArt);
    EXPECT_EQ(form.Panel17->Caption(), "rocket.bmp");
    EXPECT_EQ(form.ShownSaveName(), "rocket.txt");
}

TEST_F(ArtShownTest, AnExportAsksBeforeReplacingAFileThisRunDidNotWriteForThisArt)
{
    TForm1& form = Form();
    window.Folder().Write("grace_P.Jpg", "a picture of someone else's");
    Convert("grace.bmp");
    window.Boxes().YesNoAnswers = {false};
    window.Click(form.Button10);
    EXPECT_EQ(window.Boxes().Take(),
              std::vector<std::string> {"no/yes: ファイル grace_P.Jpg は既にあります。上書きしますか？"});
    EXPECT_EQ(window.Folder().Read("grace_P.Jpg"), "a picture of someone else's");

    window.Boxes().YesNoAnswers = {true};
    window.Click(form.Button10);
    EXPECT_EQ(window.Boxes().Take().size(), 1U);
    const std::string first = window.Folder().Read("grace_P.Jpg");
    EXPECT_NE(first, "a picture of someone else's");
    // The same art's export from this run is replaced unasked.
    window.Click(form.Button10);
    EXPECT_TRUE(window.Boxes().Take().empty());
}

TEST_F(ArtShownTest, SavingBesideThePictureAsksBeforeReplacingAFileThisRunDidNotWrite)
{
    TForm1& form = Form();
    window.Folder().Write("rocket.txt", kNotes);
    window.Folder().Write("grace.txt", kNotes);
    window.ClickTab(3);
    window.ChooseRadio(form.RadioGroup1->Widget(), "保存する");

    window.Boxes().ReplaceAnswers = {ReplaceAnswer::No};
    Convert("rocket.bmp");
    EXPECT_EQ(window.Boxes().Take(), std::vector<std::string> {"replace: ファイル rocket.txt は既にあります。上書きしますか？"});
    EXPECT_EQ(window.Folder().Read("rocket.txt"), kNotes);
    EXPECT_GT(form.Memo1->ConstLines().LineCount(), 0);
    EXPECT_EQ(form.StatusText(), "ファイル rocket.txt は上書きしませんでした");

    window.Boxes().ReplaceAnswers = {ReplaceAnswer::Yes};
    Convert("rocket.bmp");
    EXPECT_EQ(window.Boxes().Take().size(), 1U);
    EXPECT_EQ(window.Folder().Read("rocket.txt"), form.Memo1->ConstLines().Text());
    // Written by this run now: replaced unasked.
    Convert("rocket.bmp");
    EXPECT_TRUE(window.Boxes().Take().empty());

    window.Boxes().ReplaceAnswers = {ReplaceAnswer::YesToAll};
    Convert("grace.bmp");
    EXPECT_EQ(window.Boxes().Take().size(), 1U);
    EXPECT_EQ(window.Folder().Read("grace.txt"), form.Memo1->ConstLines().Text());
    window.Folder().Write("rocket.txt", kNotes);  // written anew by someone else
    window.Folder().Write("rocket.bmp", SmallPicture(64, 40, 2));
    Convert("rocket.bmp");
    EXPECT_TRUE(window.Boxes().Take().empty());
    EXPECT_EQ(window.Folder().Read("rocket.txt"), form.Memo1->ConstLines().Text());
}

TEST_F(ArtShownTest, AReloadOfTheTableAsksAboutItsEditsFirst)
{
    TForm1& form = Form();
    const auto addToTable = [&]() {
        window.ClickTab(2);
        window.Click(form.Edit3->Widget());
        window.Key(Qt::Key_A, Qt::ControlModifier);
        window.Type("zz");
        window.Click(form.Button6);
    };
    const std::vector<std::string> question {"ask: 漢字セットが変更されています。保存しますか？"};
    const std::string setFile = window.Folder().Read("MSG.dll");
    addToTable();
    const CharacterTable edited = form.Table;

    // キャンセル: nothing is reloaded, the edits stay and closing would still ask.
    window.ClickTab(3);
    window.Boxes().SaveAnswers = {SaveAnswer::Cancel};
    window.Click(form.Button7);
    EXPECT_EQ(window.Boxes().Take(), question);
    EXPECT_TRUE(form.Table == edited);

    // The same through a set file opened from anywhere.
    window.Boxes().SaveAnswers = {SaveAnswer::Cancel};
    form.OpenFileNamed("MSG.dll");
    EXPECT_EQ(window.Boxes().Take(), question);
    EXPECT_TRUE(form.Table == edited);

    // いいえ: reloaded from the file, the edits dropped as the user said.
    window.Boxes().SaveAnswers = {SaveAnswer::No};
    window.Click(form.Button7);
    EXPECT_EQ(window.Boxes().Take().front(), question.front());
    EXPECT_FALSE(form.Table == edited);
    EXPECT_EQ(window.Folder().Read("MSG.dll"), setFile);

    // はい: saved first, then reloaded with the edit in it.
    addToTable();
    const CharacterTable again = form.Table;
    window.ClickTab(3);
    window.Boxes().SaveAnswers = {SaveAnswer::Yes};
    window.Click(form.Button7);
    EXPECT_EQ(window.Boxes().Take().front(), question.front());
    EXPECT_TRUE(form.Table == again);
    EXPECT_NE(window.Folder().Read("MSG.dll"), setFile);
}

TEST_F(ArtShownTest, TheWidthBoxStepsToTheNextWiderAndNarrowerArt)
{
    TForm1& form = Form();
    window.Folder().Write("wide.bmp", SmallPicture(640, 425, 5));
    ASSERT_TRUE(QTest::qWaitFor([&]() { return form.FileListBox1->Widget()->count() == 3; }, 3000));
    window.ClickEntry(form.FileListBox1->Widget(), "wide.bmp");
    ASSERT_EQ(form.SpinEdit2->MinValue(), 3);
    form.SpinEdit2->SetValue(5);
    ASSERT_EQ(form.WidthBox->value(), 128);
    window.Click(form.WidthBox);
    struct Case {
        Qt::Key key;
        int block, width;
    };
    // From block 5: wider at 4 and 3 (the smallest block), then no further; narrower again.
    for (const Case& c : {Case {Qt::Key_Up, 4, 160}, Case {Qt::Key_Up, 3, 213}, Case {Qt::Key_Up, 3, 213},
                          Case {Qt::Key_Down, 4, 160}, Case {Qt::Key_Down, 5, 128}, Case {Qt::Key_Down, 6, 106}}) {
        window.Key(c.key);
        EXPECT_EQ(form.SpinEdit2->Value(), c.block);
        EXPECT_EQ(form.WidthBox->value(), c.width);
        EXPECT_EQ(form.Panel6->Caption(), std::to_string(c.width) + "x" + std::to_string(425 / c.block));
    }
}

TEST_F(ArtShownTest, TheListShowsThePictureShownAndAClickOnAnyEntryShowsIt)
{
    TForm1& form = Form();
    std::filesystem::create_directory("elsewhere");
    window.Folder().Write("elsewhere/other.bmp", SmallPicture(30, 20, 7));
    QListWidget* pictures = form.FileListBox1->Widget();
    window.ClickEntry(pictures, "grace.bmp");
    ASSERT_EQ(form.Image1->Width(), 40);
    form.OpenFileNamed(std::filesystem::absolute("elsewhere/other.bmp").string());
    ASSERT_EQ(form.Image1->Width(), 30);
    EXPECT_TRUE(pictures->selectedItems().isEmpty());
    window.ClickEntry(pictures, "grace.bmp");
    EXPECT_EQ(form.Image1->Width(), 40);
    EXPECT_EQ(form.Edit2->Text(), "grace.bmp");
}

TEST_F(ArtShownTest, ConvertSaysWhyItDidNothing)
{
    TForm1& form = Form();
    window.ClickEntry(form.FileListBox1->Widget(), "grace.bmp");
    std::filesystem::remove("grace.bmp");
    window.Click(form.Button2);
    EXPECT_EQ(form.StatusText(), "ファイル grace.bmp はありません");
    EXPECT_EQ(form.Notebook1->currentIndex(), 0);
    EXPECT_TRUE(form.Memo1->ConstLines().Empty());
    EXPECT_TRUE(window.Boxes().Take().empty());
}

TEST_F(ArtShownTest, ThePanelsStayCurrentAndWholeAndTheStatusLineShortens)
{
    TForm1& form = Form();
    // Before any art: the picture's name and grid, as always.
    EXPECT_EQ(form.windowTitle().toStdString(), "Tessarune");
    window.ClickEntry(form.FileListBox1->Widget(), "grace.bmp");
    EXPECT_EQ(form.Panel17->Caption(), "grace.bmp");
    EXPECT_EQ(form.Panel14->Caption(), form.Panel6->Caption());
    EXPECT_EQ(form.windowTitle().toStdString(), "grace.bmp[*] - Tessarune");
    EXPECT_FALSE(form.isWindowModified());

    // A four-digit grid is shown whole.
    std::string row;
    for (int i = 0; i < 1411; ++i) {
        row += "\x88\xea";
    }
    std::string art;
    for (int i = 0; i < 1411; ++i) {
        art += row + "\r\n";
    }
    window.Folder().Write("big.txt", art);
    window.ClickTab(1);
    ASSERT_TRUE(QTest::qWaitFor([&]() { return form.FileListBox2->Widget()->count() == 1; }, 3000));
    window.ClickEntry(form.FileListBox2->Widget(), "big.txt");
    EXPECT_EQ(form.Panel14->Caption(), "1411x1411");
    EXPECT_TRUE(ShowsWhole(*form.Panel14));
    EXPECT_EQ(form.windowTitle().toStdString(), "big.txt[*] - Tessarune");

    // Typing: the size follows as the text changes, and the title marks the art unsaved.
    window.Folder().Write("small.txt", "\x88\xea\x88\xea\r\n\x93\xf1\x93\xf1\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&]() { return form.FileListBox2->Widget()->count() == 2; }, 3000));
    window.ClickEntry(form.FileListBox2->Widget(), "small.txt");
    ASSERT_EQ(form.Panel14->Caption(), "2x2");
    window.Click(form.Memo1->Widget());
    window.Key(Qt::Key_Home, Qt::ControlModifier);
    window.Type("ab");
    window.Settle();
    EXPECT_EQ(form.Panel14->Caption(), "3x2");
    EXPECT_TRUE(form.isWindowModified());

    // A trim (the second line shortened marks it): the size follows.
    window.Key(Qt::Key_Down);
    window.Key(Qt::Key_End);
    window.Key(Qt::Key_Backspace);
    const std::string beforeTrim = form.Memo1->ConstLines().Text();
    window.ContextMenuItem("後残す(&R)");
    window.Settle();
    EXPECT_NE(form.Memo1->ConstLines().Text(), beforeTrim);
    EXPECT_EQ(form.Panel14->Caption(), GridOfArt(form.Memo1->ConstLines()));

    // 設定の更新 leaves the size of the art shown.
    const std::string size = form.Panel14->Caption();
    window.ClickTab(3);
    window.Click(form.Button7);
    window.Boxes().Take();
    EXPECT_EQ(form.Panel14->Caption(), size);

    // The status line is shortened with "…" as the window narrows, never cut.
    form.ShowStatus("/a/very/long/folder/name/that/goes/on/and/on/and/on/for/a/while/art.txt に保存しました",
                    "…/art.txt に保存しました");
    form.resize(480, form.height());
    window.Settle();
    const QLabel& status = *form.StatusLine;
    EXPECT_TRUE(status.text().contains(QStringLiteral("…")));
    EXPECT_LE(status.fontMetrics().horizontalAdvance(status.text()), status.contentsRect().width());
}

}  // namespace
