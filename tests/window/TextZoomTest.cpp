// The text area's zoom as a person uses it: Ctrl++, Ctrl+- and Ctrl+0 on the X server's
// keyboard, Ctrl with the wheel on the X server's pointer, the font button going on from its
// own size, and "全体" showing the whole art; the zoom keys act on the page shown only.

#include "window/ShownWindow.h"

#include "app/TextView.h"

#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// An art of `columns` full-width characters a row (2 x columns bytes) and `rows` rows.
std::string Art(int columns, int rows)
{
    std::string art;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            art += (row + column) % 2 == 0 ? "\x88\xea" : "\x81\x40";  // 一, the full-width space
        }
        art += "\r\n";
    }
    return art;
}

class TextZoomTest : public ::testing::Test {
protected:
    TextZoomTest()
    {
        window.Folder().Write("MSG.dll", ShippedSetFile());
        window.Folder().Write("wide.txt", Art(60, 40));
        window.Folder().Write("huge.txt", Art(3000, 2000));
        window.Folder().Write("pic.bmp", SmallPicture(300, 200, 4));
        window.Start();
        window.ClickTab(1);
        window.ClickEntry(Form().FileListBox2->Widget(), "wide.txt");
        window.Click(Area()->viewport());
        if (window.FocusWidget() != Area()) {
            throw std::runtime_error("the text area did not take the focus");
        }
    }

    TForm1& Form() { return window.Form(); }
    TextView* Area() { return Form().Memo1->Widget(); }
    int Points() { return Form().Memo1->FontSize(); }
    bool Scrolls() { return Area()->horizontalScrollBar()->maximum() > 0 || Area()->verticalScrollBar()->maximum() > 0; }
    void CtrlWheel(int button)
    {
        const QPoint at = Area()->viewport()->mapToGlobal(Area()->viewport()->rect().center());
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                           QStringLiteral("keydown"), QStringLiteral("ctrl"), QStringLiteral("click"),
                           QString::number(button), QStringLiteral("keyup"), QStringLiteral("ctrl")});
        window.Settle();
    }

    ShownWindow window;
};

}  // namespace

TEST_F(TextZoomTest, KeysAndTheWheelZoomAndCtrl0GoesBackToTheFontButtonsSize)
{
    ASSERT_EQ(Points(), 12);
    window.XKeys("ctrl+equal");
    EXPECT_EQ(Points(), 14);
    window.XKeys("ctrl+plus");
    EXPECT_EQ(Points(), 16);
    window.XKeys("ctrl+minus");
    window.XKeys("ctrl+minus");
    window.XKeys("ctrl+minus");
    EXPECT_EQ(Points(), 11);
    CtrlWheel(4);  // up: larger
    EXPECT_EQ(Points(), 12);
    CtrlWheel(5);
    CtrlWheel(5);
    EXPECT_EQ(Points(), 10);
    // The button keeps its size, and goes on from it.
    EXPECT_EQ(Form().Button14->text().toStdString(), "12");
    window.XKeys("ctrl+0");
    EXPECT_EQ(Points(), 12);
    window.XKeys("ctrl+minus");
    window.Click(Form().Button14);
    EXPECT_EQ(Form().Button14->text().toStdString(), "1");
    EXPECT_EQ(Points(), 1);
    window.Click(Area()->viewport());
    window.XKeys("ctrl+minus");
    EXPECT_EQ(Points(), 1);  // the smallest size
    window.XKeys("ctrl+0");
    EXPECT_EQ(Points(), 1);
    // The wheel alone still scrolls.
    window.Click(Form().Button14);
    window.Click(Form().Button14);
    window.Click(Form().Button14);
    ASSERT_EQ(Points(), 12);
    ASSERT_GT(Area()->verticalScrollBar()->maximum(), 0);
    const QPoint at = Area()->viewport()->mapToGlobal(Area()->viewport()->rect().center());
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(at.x()),
                                                  QString::number(at.y()), QStringLiteral("click"), QStringLiteral("5")});
    window.Settle();
    EXPECT_GT(Area()->verticalScrollBar()->value(), 0);
    EXPECT_EQ(Points(), 12);

    // On the picture page the keys zoom the picture, not the text.
    window.ClickTab(0);
    window.ClickEntry(Form().FileListBox1->Widget(), "pic.bmp");
    const double scale = Form().Image1->Scale();
    window.XKeys("ctrl+minus");
    EXPECT_LT(Form().Image1->Scale(), scale);
    EXPECT_EQ(Points(), 12);
}

TEST_F(TextZoomTest, AHorizontalWheelWithCtrlScrollsSidewaysAndZoomsNothing)
{
    // As on the picture page: only a vertical turn zooms; the wide art still scrolls sideways.
    ASSERT_EQ(Points(), 12);
    ASSERT_GT(Area()->horizontalScrollBar()->maximum(), 0);
    ASSERT_EQ(Area()->horizontalScrollBar()->value(), 0);
    CtrlWheel(7);  // X pointer button 7: the wheel turned right
    EXPECT_GT(Area()->horizontalScrollBar()->value(), 0);
    EXPECT_EQ(Points(), 12);
    CtrlWheel(5);  // down: a size smaller, as before
    EXPECT_LT(Points(), 12);
}

TEST_F(TextZoomTest, WholeShowsTheArtAtTheLargestSizeThatNeedsNoScrolling)
{
    ASSERT_TRUE(Scrolls());
    window.Click(Form().FitTextButton);
    const int whole = Points();
    EXPECT_GT(whole, 1);
    EXPECT_LT(whole, 12);
    EXPECT_FALSE(Scrolls());
    window.Screenshot("text-whole-570x400");
    window.Click(Area()->viewport());
    window.XKeys("ctrl+plus");
    EXPECT_TRUE(Scrolls());
    EXPECT_EQ(Form().Button14->text().toStdString(), "12");

    // A larger window, a larger size; Ctrl+9 is the same command.
    Form().resize(900, 700);
    window.Settle();
    window.Click(Area()->viewport());
    window.XKeys("ctrl+9");
    EXPECT_GT(Points(), whole);
    EXPECT_FALSE(Scrolls());
    window.Screenshot("text-whole-900x700");

    // An art too large to be seen whole is shown at the smallest size.
    window.ClickEntry(Form().FileListBox2->Widget(), "huge.txt");
    window.Click(Form().FitTextButton);
    EXPECT_EQ(Points(), 1);
    EXPECT_TRUE(Scrolls());
    window.Screenshot("text-whole-huge");
}
