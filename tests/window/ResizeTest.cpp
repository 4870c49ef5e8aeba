// Resizing the window keeps the layout the controls' placement describes: the lists, the
// picture view and the text area grow with the window, panels aligned to a side stay on that
// side across the whole page, and everything else keeps its place from the top left.

#include "window/ShownWindow.h"

#include "app/TextView.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The rectangle of a widget in its page's coordinates.
QRect InPage(QWidget* widget, QWidget* page)
{
    return QRect(widget->mapTo(page, QPoint(0, 0)), widget->size());
}

}  // namespace

TEST(Resizing, KeepsFillAndSideAlignmentOnEveryPage)
{
    ShownWindow window;
    window.Folder().Write("MSG.dll", ShippedSetFile());
    window.Folder().Write("pic.bmp", SmallPicture(60, 40, 5));
    window.Start();
    TForm1& form = window.Form();
    window.ClickEntry(form.FileListBox1->Widget(), "pic.bmp");

    const QSize sizes[] = {QSize(570, 400), QSize(900, 660), QSize(420, 320)};
    for (const QSize& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        form.move(0, 0);  // the whole window on the screen, for the screenshots
        form.resize(size);
        window.Settle();
        ASSERT_EQ(form.size(), size);
        const QRect strip = form.TabSet1->Widget()->geometry();
        EXPECT_EQ(strip.bottom(), size.height() - 1);

        for (int pageIndex = 0; pageIndex < 5; ++pageIndex) {
            SCOPED_TRACE("page " + std::to_string(pageIndex));
            form.Notebook1->setCurrentIndex(pageIndex);
            window.Settle();
            QWidget* page = form.Notebook1->currentWidget();
            const int w = page->width();
            const int h = page->height();
            EXPECT_EQ(w, size.width());
            EXPECT_EQ(h, strip.top());
            if (pageIndex == 0 || pageIndex == 1) {
                QWidget* column = (pageIndex == 0 ? form.Panel1 : form.Panel8)->Widget();
                QWidget* bottom = (pageIndex == 0 ? form.Panel16 : form.Panel15)->Widget();
                QWidget* list = (pageIndex == 0 ? form.FileListBox1 : form.FileListBox2)->Widget();
                // Page 0's picture area holds the picture and its art's preview side by side.
                QWidget* rest = pageIndex == 0 ? form.ScrollBox1->parentWidget() : form.Memo1->Widget();
                EXPECT_EQ(InPage(column, page), QRect(0, 0, 169, h));
                EXPECT_EQ(InPage(rest, page), QRect(169, 0, w - 169, h));
                if (pageIndex == 0) {
                    const QRect picture = InPage(form.ScrollBox1, page);
                    const QRect art = InPage(form.PreviewBox, page);
                    EXPECT_EQ(picture.left(), 169);
                    EXPECT_EQ(art.right(), w - 1);
                    EXPECT_EQ(picture.bottom(), h - 1);
                    EXPECT_EQ(art.bottom(), h - 1);
                    EXPECT_LE(std::abs(picture.width() - art.width()), 1);
                }
                // The column's frame and margin: a few pixels.
                EXPECT_GE(InPage(bottom, page).bottom(), h - 6);
                EXPECT_EQ(InPage(list, page).bottom() + 1, InPage(bottom, page).top());
                EXPECT_LE(InPage(list, page).top(), 5);
            } else if (pageIndex == 2) {
                EXPECT_EQ(InPage(form.Panel3->Widget(), page), QRect(0, 0, w, 41));
                EXPECT_EQ(InPage(form.Edit4->Widget(), page), QRect(8, 48, 364, 26));
            } else if (pageIndex == 3) {
                EXPECT_EQ(InPage(form.Panel11->Widget(), page), QRect(0, h - 25, w, 25));
                EXPECT_EQ(InPage(form.Panel12->Widget(), page), QRect(8, 8, 185, 25));
            } else {
                EXPECT_EQ(InPage(form.Edit6->Widget(), page), QRect(16, 110, w - 30, 26));
            }
            window.Screenshot("page" + std::to_string(pageIndex) + "-" + std::to_string(size.width()) + "x" +
                              std::to_string(size.height()));
        }
    }
}
