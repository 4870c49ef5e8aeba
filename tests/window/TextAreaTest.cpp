// The document's text area as a person edits it: real keys and mouse on the shown window,
// the clipboard, Ctrl+Z, and a save whose bytes must be what was edited; a big art opened
// and scrolled to its far end.

#include "window/ShownWindow.h"

#include "app/TextView.h"
#include "platform/ShiftJis.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

std::string Sjis(const char* utf8)
{
    return Utf8ToSjis(utf8);
}

class TextAreaTest : public ::testing::Test {
protected:
    TextAreaTest()
    {
        window.Folder().Write("MSG.dll", ShippedSetFile());
        window.Folder().Write("a.txt", Sjis("一一\r\n二二\r\n"));
        window.Folder().Write("pic.bmp", SmallPicture(200, 150, 7));
        window.Start();
        window.ClickTab(1);
    }

    TextView* Area() { return window.Form().Memo1->Widget(); }
    std::string Text() { return window.Form().Memo1->ConstLines().Text(); }
    // The middle of the text area's row and column (half widths) as shown now.
    QPoint At(int row, int column)
    {
        return QPoint(static_cast<int>(column * Area()->HalfWidth()) + 1,
                      (row - Area()->FirstVisibleRow()) * Area()->RowHeight() + Area()->RowHeight() / 2);
    }

    ShownWindow window;
};

}  // namespace

TEST_F(TextAreaTest, TypingSelectingCuttingPastingAndUndoReachTheSavedFile)
{
    window.ClickEntry(window.Form().FileListBox2->Widget(), "a.txt");
    window.Click(Area()->viewport(), Qt::LeftButton, At(0, 0));
    ASSERT_EQ(window.FocusWidget(), Area());
    window.Type("ab");
    window.Key(Qt::Key_Right, Qt::ShiftModifier);
    window.Key(Qt::Key_Right, Qt::ShiftModifier);
    window.Screenshot("text-area-selection");
    window.Key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(Text(), Sjis("ab\r\n二二\r\n"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("一一"));
    window.Key(Qt::Key_Down);
    window.Key(Qt::Key_End);
    window.Key(Qt::Key_V, Qt::ControlModifier);
    window.Key(Qt::Key_Return);
    window.Type("c");
    EXPECT_EQ(Text(), Sjis("ab\r\n二二一一\r\nc\r\n"));
    window.Key(Qt::Key_Z, Qt::ControlModifier);  // the typed "c"
    window.Key(Qt::Key_Z, Qt::ControlModifier);  // the line split
    EXPECT_EQ(Text(), Sjis("ab\r\n二二一一\r\n"));
    EXPECT_EQ(window.ShownText(), Text());

    // A click between the two characters of the second row puts the caret there.
    window.Click(Area()->viewport(), Qt::LeftButton, At(1, 2));
    window.Type("x");
    window.ContextMenuItem("保存(&S)");
    EXPECT_EQ(window.Folder().Read("a.txt"), Sjis("ab\r\n二x二一一\r\n"));
    EXPECT_TRUE(window.Boxes().Boxes.empty());
}

TEST_F(TextAreaTest, ADragSelectsAndTypingReplacesTheSelection)
{
    window.ClickEntry(window.Form().FileListBox2->Widget(), "a.txt");
    QWidget* viewport = Area()->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, At(0, 2));
    QTest::mouseMove(viewport, At(1, 3));
    QTest::mouseMove(viewport, At(1, 2));
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, At(1, 2));
    window.Settle();
    window.Type("z");
    EXPECT_EQ(Text(), Sjis("一z二\r\n"));
}

TEST_F(TextAreaTest, ABigArtOpensScrollsAndTakesAnEditAtItsFarEnd)
{
    // 1000 rows of 3000 full-width characters: 6 MB of art.
    std::string row;
    for (int i = 0; i < 3000; ++i) {
        row += Sjis(i % 2 ? "漢" : "字");
    }
    std::string art;
    for (int i = 0; i < 1000; ++i) {
        art += row + "\r\n";
    }
    window.Folder().Write("big.txt", art);
    window.Click(window.Form().Button13);
    window.ClickEntry(window.Form().FileListBox2->Widget(), "big.txt");
    ASSERT_EQ(Text().size(), art.size());
    window.Click(Area()->viewport(), Qt::LeftButton, At(0, 0));
    window.Key(Qt::Key_PageDown);
    EXPECT_GT(Area()->verticalScrollBar()->value(), 0);
    window.Key(Qt::Key_End, Qt::ControlModifier);
    window.Key(Qt::Key_Up);
    window.Key(Qt::Key_End);
    EXPECT_EQ(Area()->Caret(), (TextView::Position {999, 6000}));
    EXPECT_EQ(Area()->verticalScrollBar()->value(), Area()->verticalScrollBar()->maximum());
    EXPECT_EQ(Area()->horizontalScrollBar()->value(), Area()->horizontalScrollBar()->maximum());
    EXPECT_TRUE(Area()->viewport()->rect().contains(Area()->CaretRect().center()));
    window.Screenshot("text-area-big-art-end");
    window.Type("E");
    window.ContextMenuItem("保存(&S)");
    art.insert(art.size() - 2, "E");
    EXPECT_EQ(window.Folder().Read("big.txt"), art);
}

TEST_F(TextAreaTest, ConvertedArtShowsAtEveryFontSize)
{
    window.ClickTab(0);
    window.ClickEntry(window.Form().FileListBox1->Widget(), "pic.bmp");
    window.Click(window.Form().Button2);
    ASSERT_EQ(window.Form().Notebook1->currentIndex(), 1);
    const Document& art = window.Form().Memo1->ConstLines();
    ASSERT_GT(art.LineCount(), 10);
    // Each size of the font button: the art's ink covers a share of the text area's pixels
    // (the characters drawn, or at 1 point their average ink), and the caret stays at the start.
    for (int i = 0; i < 4; ++i) {
        window.Click(window.Form().Button14);
        const int points = window.Form().Memo1->FontSize();
        window.Screenshot("text-area-art-" + std::to_string(points) + "pt");
        const QImage shown = Area()->viewport()->grab().toImage().convertToFormat(QImage::Format_Grayscale8);
        long long ink = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                ink += 255 - shown.constScanLine(y)[x];
            }
        }
        const double share = static_cast<double>(ink) / (255.0 * shown.width() * shown.height());
        EXPECT_GT(share, 0.03) << points << " points";
        EXPECT_EQ(window.ShownText(), art.Text()) << points << " points";
    }
}
