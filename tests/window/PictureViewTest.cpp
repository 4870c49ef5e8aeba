// The picture view in the shown window: a large picture is fitted into its area, keeping its
// proportions, and zooms with Ctrl++ / Ctrl+- / Ctrl with the wheel, 1:1 with Ctrl+0 and fitted
// again with Ctrl+9; the block range and the grid keep counting the picture's own pixels.

#include "window/ShownWindow.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

TEST(PictureView, ALargePictureFitsItsAreaAndZoomsWithTheKeysAndTheWheel)
{
    ShownWindow window;
    window.Folder().Write("MSG.dll", ShippedSetFile());
    window.Folder().Write("wide.bmp", SmallPicture(1200, 600, 7));
    window.Folder().Write("small.bmp", SmallPicture(40, 30, 7));
    window.Start();
    TForm1& form = window.Form();
    window.ClickEntry(form.FileListBox1->Widget(), "wide.bmp");
    QLabel* view = form.Image1->Widget();
    const QSize room = form.ScrollBox1->maximumViewportSize();

    // Fitted: whole, proportions kept, no scroll bar; the grid counts the picture's pixels.
    EXPECT_EQ(form.Image1->Width(), 1200);
    EXPECT_LE(view->width(), room.width());
    EXPECT_LE(view->height(), room.height());
    EXPECT_NEAR(static_cast<double>(view->width()) / view->height(), 2.0, 0.02);
    EXPECT_TRUE(view->width() == room.width() || view->height() == room.height());
    EXPECT_FALSE(form.ScrollBox1->horizontalScrollBar()->isVisible());
    const std::string grid = form.Panel6->Caption();
    const int block = form.SpinEdit2->Value();
    EXPECT_EQ(grid, std::to_string(1200 / block) + "x" + std::to_string(600 / block));
    window.Screenshot("picture-fitted");

    // Keys through the X server arrive after the window's own events: each is waited for.
    const int fitted = view->width();
    window.XKeys("ctrl+plus");
    EXPECT_TRUE(QTest::qWaitFor([&]() { return view->width() > fitted; }, 5000));
    const int larger = view->width();
    window.XKeys("ctrl+minus");
    EXPECT_TRUE(QTest::qWaitFor([&]() { return view->width() < larger; }, 5000));
    window.XKeys("ctrl+minus");
    EXPECT_TRUE(QTest::qWaitFor([&]() { return view->width() < fitted; }, 5000));
    window.XKeys("ctrl+0");
    EXPECT_TRUE(QTest::qWaitFor([&]() { return view->width() == 1200; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&]() { return form.ScrollBox1->horizontalScrollBar()->isVisible(); }, 5000));
    window.Screenshot("picture-one-to-one");

    // Ctrl with the wheel, over the picture.
    const QPoint at = form.ScrollBox1->viewport()->rect().center();
    QWheelEvent wheel(at, form.ScrollBox1->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(form.ScrollBox1->viewport(), &wheel);
    EXPECT_LT(view->width(), 1200);
    window.XKeys("ctrl+9");
    EXPECT_TRUE(QTest::qWaitFor([&]() { return view->width() == fitted; }, 5000));
    EXPECT_EQ(form.Panel6->Caption(), grid);

    // A picture smaller than the area is shown as it is.
    window.ClickEntry(form.FileListBox1->Widget(), "small.bmp");
    EXPECT_EQ(view->width(), 40);
    EXPECT_EQ(view->height(), 30);
    EXPECT_TRUE(window.Boxes().Take().empty());
}
