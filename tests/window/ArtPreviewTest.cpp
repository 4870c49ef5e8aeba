// The conversion page's preview in the shown window: it follows the block box, the width box
// and the picking rule, never touches the document, the random draws of 変換 or any file, ends
// on the last of quick changes, switches between the picture, the art and both, magnifies the
// characters under the pointer, and lets the window close while it works.

#include "app/ArtPreview.h"
#include "convert/Conversion.h"
#include "document/ArtRender.h"
#include "window/ShownWindow.h"

#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QScrollArea>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Waits until the preview shows the finished art of the block box's value.
bool PreviewDone(ShownWindow& window)
{
    TForm1& form = window.Form();
    return QTest::qWaitFor(
        [&]() {
            return form.Preview->Finished() && form.Preview->Art() != nullptr &&
                   form.Preview->Inputs()->blockSize == form.SpinEdit2->LimitedValue();
        },
        20000);
}

// The art's grid as "columns x rows".
std::string GridOf(const Document& art)
{
    return std::to_string(ArtColumns(art)) + "x" + std::to_string(ArtRows(art));
}

std::vector<std::string> FolderEntries(ShownWindow& window)
{
    std::vector<std::string> names;
    for (const QString& name : QDir(QString::fromStdString(window.Folder().Path())).entryList(QDir::Files)) {
        names.push_back(name.toStdString());
    }
    return names;
}

// Replaces the text of a box that has the focus, as a person does: select all, type, Enter.
void TypeInto(ShownWindow& window, QWidget* box, const std::string& text)
{
    window.Click(box);
    window.Key(Qt::Key_A, Qt::ControlModifier);
    window.Type(text);
    window.Key(Qt::Key_Return);
}

}  // namespace

TEST(ArtPreviewTest, FollowsTheBlockBoxAndLeavesTheDocumentTheDrawsAndTheFilesAlone)
{
    ShownWindow window;
    window.Folder().Write("MSG.dll", ShippedSetFile());
    window.Folder().Write("photo.bmp", SmallPicture(600, 400, 3));
    window.Start();
    TForm1& form = window.Form();
    const std::vector<std::string> filesBefore = FolderEntries(window);
    window.ClickEntry(form.FileListBox1->Widget(), "photo.bmp");
    ASSERT_TRUE(PreviewDone(window));
    EXPECT_EQ(form.Panel6->Caption(), GridOf(*form.Preview->Art()));
    EXPECT_TRUE(form.Preview->isVisible());
    EXPECT_TRUE(form.Image1->Widget()->isVisible());
    window.Screenshot("preview-side-by-side");

    // Typing a block and stepping with the arrow key: the art follows each.
    TypeInto(window, form.SpinEdit2->Editor(), "9");
    ASSERT_TRUE(PreviewDone(window));
    EXPECT_EQ(GridOf(*form.Preview->Art()), "66x44");
    window.Click(form.SpinEdit2->Editor());
    window.Key(Qt::Key_Up);
    ASSERT_TRUE(PreviewDone(window));
    EXPECT_EQ(GridOf(*form.Preview->Art()), "60x40");

    // Quick changes, each before the last was drawn: the preview ends on the last one.
    for (int i = 0; i < 5; ++i) {
        window.Key(Qt::Key_Down);
    }
    ASSERT_TRUE(PreviewDone(window));
    EXPECT_EQ(form.SpinEdit2->Value(), 5);
    EXPECT_EQ(GridOf(*form.Preview->Art()), "120x80");

    // Nothing else moved: no document, no history, no file.
    EXPECT_TRUE(form.Memo1->ConstLines().Empty());
    EXPECT_FALSE(form.History.CanUndo(form.Memo1->ConstLines()));
    EXPECT_EQ(FolderEntries(window), filesBefore);

    // 変換 afterwards gives the art that the same draws give without any preview, and that
    // art is the one previewed.
    RandomGenerator draws = form.Random;
    Document expected;
    ConvertPicture(form.Picture, form.SpinEdit2->Value(), form.Table, draws, expected);
    const Document previewed = *form.Preview->Art();
    window.Click(form.Button2);
    ASSERT_TRUE(QTest::qWaitFor([&]() { return !form.Memo1->ConstLines().Empty(); }, 20000));
    EXPECT_EQ(form.Memo1->ConstLines(), expected);
    EXPECT_EQ(previewed, expected);
    EXPECT_TRUE(window.Boxes().Take().empty());
}

TEST(ArtPreviewTest, TheWidthBoxChoosesTheSmallestBlockThatKeepsTheArtWithinIt)
{
    ShownWindow window;
    window.Folder().Write("MSG.dll", ShippedSetFile());
    window.Folder().Write("photo.bmp", SmallPicture(600, 400, 5));
    window.Start();
    TForm1& form = window.Form();
    window.ClickEntry(form.FileListBox1->Widget(), "photo.bmp");
    EXPECT_EQ(form.WidthBox->value(), 600 / form.SpinEdit2->Value());

    struct Case {
        const char* typed;
        int block;       // the smallest block whose art is no wider
        int shownWidth;  // what the width box shows then: 600 div block
    };
    // The picture's block range is 3..12, so its art is 50 to 200 characters wide.
    const Case cases[] = {
        {"100", 6, 100},  // a width a block gives exactly
        {"70", 9, 66},    // between two blocks' widths: the narrower art
        {"199", 4, 150},
        {"50", 12, 50},   // the narrowest
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        TypeInto(window, form.WidthBox, c.typed);
        EXPECT_EQ(form.SpinEdit2->Value(), c.block);
        EXPECT_EQ(form.WidthBox->value(), c.shownWidth);
        EXPECT_EQ(form.Panel6->Caption(), std::to_string(600 / c.block) + "x" + std::to_string(400 / c.block));
        ASSERT_TRUE(PreviewDone(window));
        EXPECT_EQ(ArtColumns(*form.Preview->Art()), c.shownWidth);
    }

    // The block box's arrows move the width box along.
    TypeInto(window, form.SpinEdit2->Editor(), "10");
    window.Key(Qt::Key_Down);
    EXPECT_EQ(form.WidthBox->value(), 600 / 9);
    EXPECT_TRUE(window.Boxes().Take().empty());

    // A table the conversion cannot use (one row: nothing to classify by) gives no art: the
    // preview writes the conversion's message where the art was, and no box interrupts.
    form.Table.MaxRow = 0;
    window.ClickTab(3);
    window.ClickTab(0);
    ASSERT_TRUE(QTest::qWaitFor([&]() { return form.Preview->Finished() && !form.Preview->Error().empty(); }, 20000));
    EXPECT_EQ(form.Preview->Error(), "0 による浮動小数点数除算");
    EXPECT_EQ(form.Preview->Art(), nullptr);
    EXPECT_GT(form.Preview->width(), 100);
    window.Screenshot("preview-error");
    EXPECT_TRUE(window.Boxes().Take().empty());
}

TEST(ArtPreviewTest, TheViewSwitchesTheFineRuleAndTheMagnifier)
{
    ShownWindow window;
    window.Folder().Write("MSG.dll", ShippedSetFile());
    window.Folder().Write("photo.bmp", SmallPicture(480, 360, 9));
    window.Start();
    TForm1& form = window.Form();
    window.ClickEntry(form.FileListBox1->Widget(), "photo.bmp");
    ASSERT_TRUE(PreviewDone(window));

    // Alone, the art has the whole area: it is drawn larger.
    const int besideWidth = form.Preview->width();
    window.Click(form.ViewArtButton);
    EXPECT_FALSE(form.ScrollBox1->isVisible());
    EXPECT_TRUE(form.PreviewBox->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&]() { return form.Preview->width() > besideWidth * 3 / 2; }, 10000))
        << besideWidth << " -> " << form.Preview->width();
    ASSERT_TRUE(PreviewDone(window));
    window.Screenshot("preview-art-only");
    window.Click(form.ViewPictureButton);
    EXPECT_TRUE(form.ScrollBox1->isVisible());
    EXPECT_FALSE(form.PreviewBox->isVisible());
    window.Click(form.ViewBothButton);
    EXPECT_TRUE(form.ScrollBox1->isVisible());
    EXPECT_TRUE(form.PreviewBox->isVisible());
    ASSERT_TRUE(PreviewDone(window));

    // The picking rule is chosen on the settings page: back on this page the preview follows.
    const Document standard = *form.Preview->Art();
    window.ClickTab(3);
    window.ChooseRadio(form.RadioGroup3->Widget(), "精密");
    ASSERT_EQ(form.RadioGroup3->ItemIndex(), 1);
    window.ClickTab(0);
    ASSERT_TRUE(PreviewDone(window));
    ASSERT_TRUE(form.Preview->Inputs()->fine != nullptr);
    EXPECT_NE(*form.Preview->Art(), standard);
    Document fine;
    RandomGenerator unused = form.Random;
    ConvertPicture(form.Picture, form.SpinEdit2->Value(), form.Table, unused, fine, {.fine = form.PickingRule()});
    EXPECT_EQ(*form.Preview->Art(), fine);

    // The magnifier shows the characters around the pointer over the art.
    const QImage plain = form.Preview->grab().toImage();
    window.Click(form.MagnifierButton);
    ASSERT_TRUE(form.Preview->Magnifier());
    const QPoint at = form.Preview->rect().center();
    QTest::mouseMove(form.Preview, at);
    // The lens (up to 13 x 9 characters of 16 pixels) covers part of the drawing beside the
    // pointer, once the pointer's move has arrived.
    int changed = 0;
    const bool lensShown = QTest::qWaitFor(
        [&]() {
            const QImage magnified = form.Preview->grab().toImage();
            changed = 0;
            for (int y = 0; y < plain.height() && magnified.size() == plain.size(); y += 4) {
                for (int x = 0; x < plain.width(); x += 4) {
                    changed += plain.pixel(x, y) != magnified.pixel(x, y) ? 1 : 0;
                }
            }
            return changed > 300;
        },
        5000);
    window.Screenshot("preview-magnifier");
    EXPECT_TRUE(lensShown) << changed << " samples changed";
    EXPECT_TRUE(window.Boxes().Take().empty());
}

TEST(ArtPreviewTest, TheWindowClosesWhileThePreviewWorks)
{
    // The window goes while the art of the smallest block (millions of cells) is still being
    // made: its thread stops at the next row and is waited for, and nothing is left running.
    for (int round = 0; round < 3; ++round) {
        ShownWindow window;
        window.Folder().Write("MSG.dll", ShippedSetFile());
        window.Folder().Write("large.bmp", SmallPicture(2400, 1800, 11));
        window.Start();
        TForm1& form = window.Form();
        window.ClickEntry(form.FileListBox1->Widget(), "large.bmp");
        TypeInto(window, form.SpinEdit2->Editor(), "1");
        EXPECT_EQ(form.Preview->Inputs()->blockSize, form.SpinEdit2->MinValue());
    }
}
