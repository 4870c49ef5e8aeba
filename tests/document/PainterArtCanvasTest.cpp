#include "document/PainterArtCanvas.h"
#include "platform/FontSubstitution.h"
#include "support/GuiApplication.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <vector>

TEST(PainterArtCanvas, FontHeightIsACellHeightAnsweredAsQtMeasuresIt)
{
    EnsureGuiApplication();
    QImage image(8, 8, QImage::Format_RGB888);
    QPainter painter(&image);
    PainterArtCanvas canvas(painter, 96);

    std::vector<int> heights;
    for (int h = 1; h <= 700; ++h) {
        heights.push_back(h);
    }
    for (int h = 1000; h <= 15000; h += 997) {  // printer-page cells
        heights.push_back(h);
    }
    for (const char* name : {kMsGothic, kMsPMincho}) {
        const ArtFont probe{name, 16, kArtBlack};
        EXPECT_EQ(QFontInfo(canvas.FontFor(probe)).family().toStdString(), SubstituteFontFamily(name));
        for (const int h : heights) {
            const ArtFont font{name, h, kArtBlack};
            QFont qtFont = canvas.FontFor(font);
            const int measured = QFontMetrics(qtFont, &image).height();
            ASSERT_EQ(canvas.TextHeight("問", font), measured) << name << " at " << h;
            // The largest pixel size whose cell is not taller than asked.
            if (qtFont.pixelSize() > 1) {
                ASSERT_LE(measured, h) << name << " at " << h;
            }
            qtFont.setPixelSize(qtFont.pixelSize() + 1);
            ASSERT_GT(QFontMetrics(qtFont, &image).height(), h) << name << " at " << h;
        }
        // Height 0 is the default: 12 points, 16 pixels at 96 dpi.
        EXPECT_EQ(canvas.FontFor({name, 0, kArtBlack}), canvas.FontFor({name, 16, kArtBlack}));
    }
}

TEST(PainterArtCanvas, TextIsDrawnOpaqueInItsCellWithTheTopLeftAtThePoint)
{
    EnsureGuiApplication();
    QImage image(200, 100, QImage::Format_RGB888);
    image.fill(Qt::black);
    const ArtFont font{kMsGothic, 40, kArtBlack};
    int width = 0;
    int height = 0;
    {
        QPainter painter(&image);
        PainterArtCanvas canvas(painter, 96);
        canvas.DrawText(20, 10, "問", font);
        canvas.FillRect(100, 0, 199, 99, kArtWhite);  // the right column and bottom row stay
        width = canvas.TextWidth("問", font);
        height = canvas.TextHeight("問", font);
    }
    ASSERT_GT(width, 30);
    ASSERT_GT(height, 30);
    auto white = [&image](int x, int y) { return qGray(image.pixel(x, y)) > 250; };
    auto black = [&image](int x, int y) { return qGray(image.pixel(x, y)) < 5; };
    // The cell's corners are background, the pixels just outside them untouched.
    for (const auto& [x, y] : {std::pair{20, 10}, {19 + width, 10}, {20, 9 + height}, {19 + width, 9 + height}}) {
        EXPECT_TRUE(white(x, y)) << x << "," << y;
    }
    for (const auto& [x, y] : {std::pair{19, 10}, {20, 9}, {20 + width, 10}, {20, 10 + height}}) {
        EXPECT_TRUE(black(x, y)) << x << "," << y;
    }
    int ink = 0;
    for (int y = 10; y < 10 + height; ++y) {
        for (int x = 20; x < 20 + width; ++x) {
            ink += black(x, y) ? 1 : 0;
        }
    }
    EXPECT_GT(ink, width * height / 10) << "the glyph is black on the white cell";

    EXPECT_TRUE(white(100, 0) && white(198, 98));
    EXPECT_TRUE(black(199, 50) && black(150, 99));
}
