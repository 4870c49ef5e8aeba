// After a conversion the document page's name and size panels describe the converted art,
// whatever was opened before, so the export is named after the picture it came from.

#include "window/ShownWindow.h"

#include <QPushButton>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include <filesystem>

TEST(ConversionPanels, AConversionNamesThePictureAndItsGridAndTheExportFollows)
{
    ShownWindow window;
    window.Folder().Write("MSG.dll", ShippedSetFile());
    window.Folder().Write("sample.bmp", SmallPicture(40, 30, 3));
    window.Folder().Write("sample01.txt", "\x88\xea\x88\xea\x88\xea\r\n");
    window.Folder().Write("sample01_P.Jpg", "an earlier export");
    window.Start();
    TForm1& form = window.Form();

    window.ClickEntry(form.FileListBox1->Widget(), "sample.bmp");
    window.ClickTab(1);
    window.ClickEntry(form.FileListBox2->Widget(), "sample01.txt");
    ASSERT_EQ(form.Panel17->Caption(), "sample01.txt");
    ASSERT_EQ(form.Panel14->Caption(), "3x1");
    window.ClickTab(0);
    window.Click(form.Button2);
    ASSERT_EQ(form.Notebook1->currentIndex(), 1);

    EXPECT_EQ(form.Panel17->Caption(), "sample.bmp");
    const Document& art = form.Memo1->ConstLines();
    ASSERT_GT(art.LineCount(), 1);
    EXPECT_EQ(form.Panel14->Caption(), std::to_string(art.LineLength(0) / 2) + "x" + std::to_string(art.LineCount()));

    window.Click(form.Button10);
    EXPECT_TRUE(window.Boxes().Boxes.empty());
    EXPECT_TRUE(std::filesystem::exists("sample_P.Jpg"));
    EXPECT_EQ(window.Folder().Read("sample01_P.Jpg"), "an earlier export");
}
