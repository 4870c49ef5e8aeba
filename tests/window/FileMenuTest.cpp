// The ファイル menu's last conventions, tried in the shown window through the X server:
// "すべての画像を表示" lists every kind of picture the program reads and is kept for the next
// run, "漢字セットを作る..." opens the table-building page, "終了" (Ctrl+Q) closes as the
// window's other closes do, and the text area's context menu shows the keys of its items.

#include "window/ShownWindow.h"

#include "app/TextView.h"
#include "platform/ShiftJis.h"

#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyleOptionMenuItem>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <map>

namespace {

std::vector<std::string> Listed(QListWidget* list)
{
    std::vector<std::string> names;
    for (int i = 0; i < list->count(); ++i) {
        names.push_back(list->item(i)->text().toStdString());
    }
    return names;
}

// The text a menu draws for its item: the caption and, after a tab, the keys it shows.
struct MenuItemText : QMenu {
    static QString Of(QMenu* menu, QAction* action)
    {
        QStyleOptionMenuItem option;
        (menu->*(&MenuItemText::initStyleOption))(&option, action);
        return option.text;
    }
};

}  // namespace

TEST(FileMenu, AllPicturesListsEveryKindReadAndIsKeptForTheNextRun)
{
    ShownWindow window;
    window.Folder().Write("MSG.dll", ShippedSetFile());
    window.Folder().Write("a.bmp", SmallPicture(40, 30, 1));
    QImage png(36, 24, QImage::Format_RGB32);
    png.fill(qRgb(70, 110, 150));
    ASSERT_TRUE(png.save(QString::fromStdString(window.Folder().Path() + "/b.png"), "PNG"));
    // Only listed, never opened here: a GIF of one pixel, and names of the other kinds.
    static const char gif[] = "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00"
                              ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;";
    window.Folder().Write("c.gif", std::string(gif, sizeof gif - 1));
    for (const char* name : {"d.webp", "E.TIF", "f.ppm", "g.tiff", "h.pnm"}) {
        window.Folder().Write(name, "picture");
    }
    window.Folder().Write("notes.txt", "text");
    window.Folder().Write("b.png.bak", "old");
    window.Start();
    TForm1& form = window.Form();
    QListWidget* list = form.FileListBox1->Widget();
    ASSERT_FALSE(form.AllPicturesAction->isChecked()) << "off by default";
    EXPECT_EQ(Listed(list), std::vector<std::string> {"a.bmp"});
    EXPECT_EQ(form.Edit2->Text(), "*.bmp;*.jpg;*.jpeg");

    window.FileMenuEntry("すべての画像を表示");
    ASSERT_TRUE(form.AllPicturesAction->isChecked());
    const std::vector<std::string> all {"a.bmp", "b.png", "c.gif", "d.webp", "E.TIF", "f.ppm", "g.tiff", "h.pnm"};
    EXPECT_EQ(Listed(list), all);
    // Nothing chosen still reads as nothing chosen: the name box holds the list's mask, and
    // 変換 and the block box convert nothing.
    EXPECT_EQ(form.Edit2->Text(), form.FileListBox1->Mask());
    EXPECT_NE(form.Edit2->Text(), "*.bmp;*.jpg;*.jpeg");
    window.Click(form.Button2);
    EXPECT_TRUE(form.Memo1->ConstLines().Empty());
    EXPECT_TRUE(window.Boxes().Take().empty());

    window.ClickEntry(list, "b.png");
    EXPECT_EQ(form.Edit2->Text(), "b.png");
    EXPECT_EQ(form.Image1->Width(), 36);
    EXPECT_EQ(form.Image1->Height(), 24);
    EXPECT_TRUE(window.Boxes().Take().empty());

    window.Restart();
    TForm1& next = window.Form();
    EXPECT_TRUE(next.AllPicturesAction->isChecked()) << "kept in the window's own settings";
    EXPECT_EQ(Listed(next.FileListBox1->Widget()), all);
    EXPECT_EQ(next.Edit2->Text(), next.FileListBox1->Mask());

    window.FileMenuEntry("すべての画像を表示");
    EXPECT_FALSE(next.AllPicturesAction->isChecked());
    EXPECT_EQ(Listed(next.FileListBox1->Widget()), std::vector<std::string> {"a.bmp"});
    EXPECT_EQ(next.Edit2->Text(), "*.bmp;*.jpg;*.jpeg");
    EXPECT_TRUE(window.Boxes().Take().empty());
}

TEST(FileMenu, TheTableBuildingPageOpensFromTheMenuAndTheAccessCodeAndTheTabsLeaveIt)
{
    ShownWindow window;
    window.Folder().Write("MSG.dll", ShippedSetFile());
    window.Start();
    TForm1& form = window.Form();
    window.FileMenuEntry("漢字セットを作る...");
    EXPECT_EQ(form.Notebook1->currentIndex(), 4);
    EXPECT_TRUE(form.Button17->isVisible());
    // The tab still selected goes back to its page, as another tab goes to its own.
    window.ClickTab(0);
    EXPECT_EQ(form.Notebook1->currentIndex(), 0);
    window.FileMenuEntry("漢字セットを作る...");
    window.ClickTab(3);
    EXPECT_EQ(form.Notebook1->currentIndex(), 3);

    window.EnterAccessCode();
    EXPECT_EQ(form.Notebook1->currentIndex(), 4) << "the access code still opens it";
    window.ClickTab(2);
    EXPECT_EQ(form.Notebook1->currentIndex(), 2);
    EXPECT_TRUE(window.Boxes().Take().empty());
}

TEST(FileMenu, QuitAndCtrlQCloseAfterTheCloseQuestions)
{
    ShownWindow window;
    window.Folder().Write("MSG.dll", ShippedSetFile());
    window.Folder().Write("a.txt", Utf8ToSjis("一一\r\n"));
    window.Start();
    TForm1& form = window.Form();
    window.ClickTab(1);
    window.ClickEntry(form.FileListBox2->Widget(), "a.txt");
    window.Click(form.Memo1->Widget()->viewport(), Qt::LeftButton, QPoint(4, 4));
    window.Type("q");
    ASSERT_TRUE(form.History.Unsaved(form.Memo1->ConstLines()));

    window.Boxes().SaveAnswers = {SaveAnswer::Cancel};
    window.XKeys("ctrl+q");
    EXPECT_EQ(window.Boxes().Take(), std::vector<std::string> {"ask: 文書は変更されています。保存しますか？"});
    EXPECT_TRUE(form.isVisible()) << "キャンセル keeps the window";

    window.Boxes().SaveAnswers = {SaveAnswer::No};
    window.FileMenuEntry("終了");
    EXPECT_EQ(window.Boxes().Take(), std::vector<std::string> {"ask: 文書は変更されています。保存しますか？"});
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(window.Folder().Read("a.txt"), Utf8ToSjis("一一\r\n")) << "いいえ saves nothing";
}

TEST(FileMenu, TheTextAreaMenuShowsTheKeysThatStillRunEachItemOnce)
{
    ShownWindow window;
    window.Folder().Write("MSG.dll", ShippedSetFile());
    window.Folder().Write("a.txt", Utf8ToSjis("一一\r\n"));
    window.Start();
    TForm1& form = window.Form();
    window.ClickTab(1);
    window.ClickEntry(form.FileListBox2->Widget(), "a.txt");

    TextView* area = form.Memo1->Widget();
    window.XClick(area->viewport(), QPoint(20, 20), 3);
    ASSERT_TRUE(QTest::qWaitFor([]() { return QApplication::activePopupWidget() != nullptr; }, 5000));
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    std::map<std::string, std::string> shown;
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator()) {
            shown[action->text().toStdString()] = MenuItemText::Of(menu, action).toStdString();
        }
    }
    menu->close();
    window.Settle();
    EXPECT_EQ(shown, (std::map<std::string, std::string> {{"前残す(&F)", "前残す(&F)"},
                                                          {"後残す(&R)", "後残す(&R)"},
                                                          {"保存(&S)", "保存(&S)\tCtrl+S"},
                                                          {"新規保存(&A)", "新規保存(&A)"},
                                                          {"元に戻す(&U)", "元に戻す(&U)\tCtrl+Z"},
                                                          {"やり直し(&Y)", "やり直し(&Y)\tCtrl+Y"}}));

    // The keys are the window's and the text area's as before: each runs its command once.
    window.Click(area->viewport(), Qt::LeftButton, QPoint(4, 4));
    window.Type("q");
    const std::string typed = form.Memo1->ConstLines().Text();
    window.XKeys("ctrl+s");
    EXPECT_EQ(window.Folder().Read("a.txt"), typed);
    window.Type("w");
    window.XKeys("ctrl+z");
    EXPECT_EQ(form.Memo1->ConstLines().Text(), typed) << "one step back";
    window.XKeys("ctrl+y");
    EXPECT_NE(form.Memo1->ConstLines().Text(), typed) << "and forward again";
    EXPECT_TRUE(window.Boxes().Take().empty());
}
