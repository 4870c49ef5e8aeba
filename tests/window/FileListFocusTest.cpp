// A file list chooses an entry only when the user chooses it: a click on an entry, the
// arrow keys or Enter on the list. The focus reaching a list (by Tab, by a page switch, by a
// tab click) never chooses one, so nothing is opened or loaded behind the user's back.

#include "window/ShownWindow.h"

#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>

#include <gtest/gtest.h>

namespace {

class FileListFocusTest : public ::testing::Test {
protected:
    FileListFocusTest()
    {
        window.Folder().Write("MSG.dll", ShippedSetFile());
        window.Folder().Write("a.txt", "a-text\r\n");
        window.Folder().Write("pic.bmp", SmallPicture(24, 16, 1));
        window.Folder().Write("second.bmp", SmallPicture(16, 16, 2));
        window.Start();
    }

    ShownWindow window;
};

}  // namespace

TEST_F(FileListFocusTest, ConvertingTurnsToTheDocumentPageWithoutOpeningTheFirstTextFile)
{
    TForm1& form = window.Form();
    window.ClickEntry(form.FileListBox1->Widget(), "pic.bmp");
    ASSERT_EQ(form.Edit2->Text(), "pic.bmp");
    window.Click(form.Button2);
    ASSERT_EQ(form.Notebook1->currentIndex(), 1);
    EXPECT_EQ(form.Edit5->Text(), "*.txt");
    EXPECT_EQ(form.FileListBox2->ItemIndex(), -1);
    EXPECT_EQ(form.Panel17->Caption(), "pic.bmp");
    EXPECT_FALSE(form.Memo1->ConstLines().Empty());
    EXPECT_EQ(window.ShownText(), form.Memo1->ConstLines().Text());
    EXPECT_NE(form.Memo1->ConstLines().Line(0), "a-text");
    EXPECT_TRUE(window.Boxes().Boxes.empty());
}

TEST_F(FileListFocusTest, TheFirstClickOnTheDocumentTabOpensNothing)
{
    TForm1& form = window.Form();
    // The focus is in the picture list when its page goes: it moves on to the text list.
    window.ClickEntry(form.FileListBox1->Widget(), "pic.bmp");
    window.ClickTab(1);
    ASSERT_EQ(form.Notebook1->currentIndex(), 1);
    EXPECT_EQ(form.Edit5->Text(), "*.txt");
    EXPECT_TRUE(form.Memo1->ConstLines().Empty());
    EXPECT_EQ(form.Panel17->Caption(), "pic.bmp");
    window.ClickTab(0);
    window.ClickTab(1);
    EXPECT_EQ(form.Edit5->Text(), "*.txt");
    EXPECT_TRUE(form.Memo1->ConstLines().Empty());
}

TEST_F(FileListFocusTest, TabbingIntoThePictureListLoadsNothingButTheKeysAndClicksChoose)
{
    TForm1& form = window.Form();
    QListWidget* list = form.FileListBox1->Widget();
    for (int i = 0; i < 12 && window.FocusWidget() != list; ++i) {
        window.Key(Qt::Key_Tab);
    }
    ASSERT_EQ(window.FocusWidget(), list);
    EXPECT_EQ(form.Edit2->Text(), "*.bmp;*.jpg;*.jpeg");
    EXPECT_TRUE(form.Picture.Image().isNull());
    EXPECT_EQ(form.FileListBox1->ItemIndex(), -1);

    // The user's own choices: Enter on the entry that has the focus, then an arrow key.
    window.Key(Qt::Key_Return);
    EXPECT_EQ(form.Edit2->Text(), "pic.bmp");
    window.Key(Qt::Key_Down);
    EXPECT_EQ(form.Edit2->Text(), "second.bmp");
    EXPECT_EQ(form.Picture.Image().width(), 16);
    window.ClickEntry(list, "pic.bmp");
    EXPECT_EQ(form.Edit2->Text(), "pic.bmp");
    EXPECT_EQ(form.Picture.Image().width(), 24);
    EXPECT_TRUE(window.Boxes().Boxes.empty());
}
