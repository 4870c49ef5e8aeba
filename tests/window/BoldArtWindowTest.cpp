// The art's bold weight in the shown window: 太字で描く on the settings page draws the text
// area, the preview and the export bold, and 設定の更新 keeps it for the next start.

#include "window/ShownWindow.h"

#include "app/ArtPreview.h"
#include "app/Memo.h"
#include "app/TextView.h"

#include "document/JpegExport.h"
#include "platform/FontSubstitution.h"

#include <QCheckBox>
#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// The sum of 255 minus each pixel's grey.
long long Darkness(const QImage& picture)
{
    // One byte a pixel after this, so the byte at index x of a scan line is pixel x's grey.
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    long long sum = 0;
    for (int y = 0; y < grey.height(); ++y) {
        for (int x = 0; x < grey.width(); ++x) {
            // White adds 0 and black 255, so thicker strokes raise the sum. One white and one
            // black pixel give 0 + 255 = 255.
            sum += 255 - grey.constScanLine(y)[x];
        }
    }
    return sum;
}

// Bytes that do not decode give a null image of height 0, so the result is 0 and a broken or empty
// bold export fails the comparison below.
long long DarknessOfFile(const std::string& bytes)
{
    return Darkness(QImage::fromData(QByteArray::fromStdString(bytes)));
}

}  // namespace

TEST(BoldArtWindow, 太字で描くDrawsTheTextAreaThePreviewAndTheExportBoldAndIsKept)
{
    ShownWindow window;
    window.Folder().Write("MSG.dll", ShippedSetFile());
    window.Folder().Write("photo.bmp", SmallPicture(160, 120, 7));
    // 6 columns, 3 rows of 一, 二 and 問.
    window.Folder().Write("art.txt", "\x88\xea\x88\xea\x88\xea\x88\xea\x88\xea\x88\xea\r\n"
                                     "\x93\xf1\x93\xf1\x93\xf1\x93\xf1\x93\xf1\x93\xf1\r\n"
                                     "\x96\xe2\x96\xe2\x96\xe2\x96\xe2\x96\xe2\x96\xe2\r\n");
    window.Start();
    TForm1& form = window.Form();
    ASSERT_FALSE(form.BoldArtBox->isChecked());

    window.ClickEntry(form.FileListBox1->Widget(), "photo.bmp");
    const auto previewDone = [&]() {
        return QTest::qWaitFor([&]() { return form.Preview->Finished() && form.Preview->Art() != nullptr; }, 20000);
    };
    ASSERT_TRUE(previewDone());
    // The thin measures have to be taken before the box is ticked, as they are what the bold ones
    // are compared with.
    const long long thinPreview = Darkness(form.Preview->grab().toImage());

    window.ClickTab(1);
    window.ClickEntry(form.FileListBox2->Widget(), "art.txt");
    QWidget* text = form.Memo1->Widget()->viewport();
    const long long thinText = Darkness(text->grab().toImage());
    window.Click(form.Button10);
    const std::string thinExport = window.Folder().Read("art_P.Jpg");
    ASSERT_FALSE(thinExport.empty());
    // The bold export gets the same file name. With the thin one removed, the later read cannot
    // pick up its bytes.
    std::filesystem::remove(window.Folder().Path() + "/art_P.Jpg");

    window.ClickTab(3);
    // Aims at the left end of the check box, where its tick square is, instead of the middle of
    // the widget.
    window.Click(form.BoldArtBox, Qt::LeftButton, QPoint(8, form.BoldArtBox->height() / 2));
    ASSERT_TRUE(form.BoldArtBox->isChecked());
    window.Screenshot("settings-bold");

    window.ClickTab(1);
    window.Screenshot("text-bold");
    EXPECT_TRUE(form.Memo1->Bold());
    // Asks for over a quarter more darkness, in whole numbers: a thin sum of 1000 needs at least
    // 1251.
    EXPECT_GT(Darkness(text->grab().toImage()), thinText * 5 / 4);
    window.Click(form.Button10);
    const std::string boldExport = window.Folder().Read("art_P.Jpg");
    // Compares byte for byte with a picture rendered here from the same lines, the bold typeface
    // and the same caption, so a change in any of them shows.
    EXPECT_EQ(boldExport, EncodeJpeg(RenderArtPicture(form.Memo1->ConstLines(), ArtTypeface(kMsGothic, true), "art.txt")));
    EXPECT_GT(DarknessOfFile(boldExport), DarknessOfFile(thinExport) * 5 / 4);

    window.ClickTab(0);
    ASSERT_TRUE(previewDone());
    // A finished preview does not say which settings it was made with, so its inputs are checked
    // before its darkness is compared.
    ASSERT_TRUE(form.Preview->Inputs()->bold);
    window.Screenshot("preview-bold");
    // The margin is an eighth here, less than for the text area: 800 must grow past 900.
    EXPECT_GT(Darkness(form.Preview->grab().toImage()), thinPreview * 9 / 8);

    // 設定の更新 keeps the weight in the settings file's line 8, read at the next start.
    window.ClickTab(3);
    window.Click(form.Button7);
    window.Boxes().Take();
    const std::string ini = window.Folder().Read("bin/tessarune.ini");
    EXPECT_EQ(ini.substr(ini.size() - 7), "\r\n\r\n1\r\n") << ini;
    window.Restart();
    // Asks the window for its form again, because the earlier reference was taken before the
    // restart.
    EXPECT_TRUE(window.Form().BoldArtBox->isChecked());
    EXPECT_TRUE(window.Form().Memo1->Bold());
}
