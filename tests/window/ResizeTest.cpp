// Resizing the window keeps the layout the controls' placement describes: the lists, the
// picture view and the text area grow with the window, panels aligned to a side stay on that
// side across the whole page, and everything else keeps its place from the top left. The
// smallest window still holds every control of every page, and the window comes back at the
// size, place and page it was closed at.

#include "window/ShownWindow.h"

#include "app/TextView.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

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

    const QSize sizes[] = {QSize(570, 400), QSize(900, 660), QSize(480, 360)};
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
                if (w >= 570) {
                    EXPECT_EQ(InPage(form.Edit4->Widget(), page), QRect(8, 48, 364, 26));
                } else {
                    // Narrower than the window's first width, the box ends before the cell picture.
                    EXPECT_EQ(InPage(form.Edit4->Widget(), page).topLeft(), QPoint(8, 48));
                    EXPECT_LT(InPage(form.Edit4->Widget(), page).right(), InPage(form.Image4->Widget(), page).left());
                }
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

namespace {

// A control a person uses or reads, shown on the page: not the inner parts of a scroll area
// (its viewport, scroll bars and the picture inside, which scroll by design).
bool IsShownControl(QWidget* widget, QWidget* page)
{
    if (!widget->isVisibleTo(page)) {
        return false;
    }
    for (QWidget* up = widget->parentWidget(); up != nullptr && up != page; up = up->parentWidget()) {
        if (qobject_cast<QAbstractScrollArea*>(up) != nullptr) {
            return false;
        }
    }
    return qobject_cast<QAbstractButton*>(widget) != nullptr || qobject_cast<QLineEdit*>(widget) != nullptr ||
           qobject_cast<QComboBox*>(widget) != nullptr || qobject_cast<QGroupBox*>(widget) != nullptr ||
           qobject_cast<QLabel*>(widget) != nullptr || qobject_cast<QAbstractScrollArea*>(widget) != nullptr ||
           qobject_cast<QProgressBar*>(widget) != nullptr;
}

std::string Describe(QWidget* widget, QWidget* window)
{
    const QRect r(widget->mapTo(window, QPoint(0, 0)), widget->size());
    return std::string(widget->metaObject()->className()) + " \"" +
           (qobject_cast<QAbstractButton*>(widget) ? qobject_cast<QAbstractButton*>(widget)->text().toStdString()
            : qobject_cast<QLabel*>(widget)        ? qobject_cast<QLabel*>(widget)->text().toStdString()
                                                   : std::string()) +
           "\" at " + std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

}  // namespace

TEST(Resizing, TheSmallestWindowHoldsEveryControlOfEveryPageWhole)
{
    ShownWindow window;
    window.Folder().Write("MSG.dll", ShippedSetFile());
    window.Folder().Write("pic.bmp", SmallPicture(600, 400, 5));
    window.Start();
    TForm1& form = window.Form();
    window.ClickEntry(form.FileListBox1->Widget(), "pic.bmp");
    window.Click(form.Button2);
    form.move(0, 0);
    form.resize(300, 200);  // below the smallest: the window stops there
    window.Settle();
    ASSERT_EQ(form.size(), QSize(480, 360));

    const QRect inside = form.rect();
    for (int pageIndex = 0; pageIndex < 5; ++pageIndex) {
        SCOPED_TRACE("page " + std::to_string(pageIndex));
        if (pageIndex < 4) {
            window.ClickTab(pageIndex);
        } else {
            form.Notebook1->setCurrentIndex(4);  // the table-building page has no tab
        }
        window.Settle();
        QWidget* page = form.Notebook1->currentWidget();
        std::vector<QWidget*> controls;
        for (QWidget* widget : page->findChildren<QWidget*>()) {
            if (IsShownControl(widget, page)) {
                controls.push_back(widget);
            }
        }
        // The bottom row is on every page.
        controls.push_back(form.TabSet1->Widget());
        controls.push_back(form.FileButton);
        controls.push_back(form.HelpButton);
        ASSERT_GT(controls.size(), 4U);
        for (QWidget* control : controls) {
            const QRect at(control->mapTo(&form, QPoint(0, 0)), control->size());
            EXPECT_TRUE(inside.contains(at)) << Describe(control, &form);
            EXPECT_GT(at.width(), 0);
            EXPECT_GT(at.height(), 0);
        }
        // No control covers another beside it.
        for (size_t i = 0; i < controls.size(); ++i) {
            for (size_t j = i + 1; j < controls.size(); ++j) {
                if (controls[i]->parentWidget() == controls[j]->parentWidget()) {
                    EXPECT_FALSE(controls[i]->geometry().intersects(controls[j]->geometry()))
                        << Describe(controls[i], &form) << " and " << Describe(controls[j], &form);
                }
            }
        }
        window.Screenshot("smallest-page" + std::to_string(pageIndex));
    }
    // Wide again, every control is back where it was.
    form.resize(570, 400);
    window.Settle();
    window.ClickTab(3);
    EXPECT_EQ(form.Notebook1->currentWidget()->width(), 570);
    EXPECT_EQ(form.RadioGroup3->Widget()->pos(), QPoint(416, 104)) << form.RadioGroup3->Widget()->width();
    window.ClickTab(2);
    EXPECT_EQ(InPage(form.Edit4->Widget(), form.Notebook1->currentWidget()), QRect(8, 48, 364, 26));
}

TEST(Resizing, TheWindowComesBackAtItsSizePlaceAndPageLeavingTheSettingsFileAsItWas)
{
    ShownWindow window;
    window.Folder().Write("MSG.dll", ShippedSetFile());
    window.Start();
    const std::string settings = window.Folder().Read("bin/tessarune.ini");
    EXPECT_EQ(window.Form().size(), QSize(570, 400));
    window.Form().move(37, 21);
    window.Form().resize(700, 520);
    window.ClickTab(2);
    window.Restart();
    EXPECT_EQ(window.Form().size(), QSize(700, 520));
    EXPECT_EQ(window.Form().pos(), QPoint(37, 21));
    EXPECT_EQ(window.Form().TabSet1->TabIndex(), 2);
    EXPECT_EQ(window.Form().Notebook1->currentIndex(), 2);
    window.Screenshot("remembered-700x520-page2");
    EXPECT_EQ(window.Folder().Read("bin/tessarune.ini"), settings);
    EXPECT_TRUE(std::filesystem::exists(window.Folder().Path() + "/bin/tessarune-window.ini"));

    // A start-up that fails (its set file is damaged) stays on the settings page.
    window.ClickTab(1);
    window.Folder().Write("MSG.dll", "not a set file");
    window.Boxes().Take();
    window.Restart();
    EXPECT_EQ(window.Form().Notebook1->currentIndex(), 3);
    EXPECT_EQ(window.Form().size(), QSize(700, 520));
}
