/*
 * Draws through PainterArtCanvas on in-memory images and compares the result with Qt's own font
 * metrics, with expected pixels, or with a second rendering. The tests cover the choice of font
 * size for a cell height, opaque text cells, grey blocks, measured ink and bold weight. For the
 * glyph cache, RandomArt makes a document and Render draws it twice, with the cache on and off,
 * and both images must be equal. The GUI application has to exist before fonts are used, and a
 * painter has to finish before its image is read.
 */
#include "document/PainterArtCanvas.h"
#include "document/ArtRender.h"
#include "platform/FontSubstitution.h"
#include "support/GuiApplication.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <random>
#include <vector>

TEST(PainterArtCanvas, FontHeightIsACellHeightAnsweredAsQtMeasuresIt)
{
    EnsureGuiApplication();
    QImage image(8, 8, QImage::Format_RGB888);
    QPainter painter(&image);
    PainterArtCanvas canvas(painter, 96);

    // Covers each height up to 700 and then 15 samples from 1000 to 14958, because the search for
    // a fitting size must hold for large cells too.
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
            // The metrics are taken on the same image the canvas paints on, since font
            // measurements depend on the device's resolution.
            ASSERT_EQ(canvas.TextHeight("問", font), measured) << name << " at " << h;
            // The largest pixel size whose cell is not taller than asked.
            if (qtFont.pixelSize() > 1) {
                // Pixel size 1 is the smallest Qt accepts, and its cell may already be taller than
                // the height asked for, so the upper limit is checked only above it.
                ASSERT_LE(measured, h) << name << " at " << h;
            }
            // One pixel size more must overshoot. Together with the check before, this leaves one
            // right answer for each height.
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
    // On black, the white background that belongs to an opaque text cell becomes visible; on white
    // paper a missing background would pass unnoticed.
    image.fill(Qt::black);
    const ArtFont font{kMsGothic, 40, kArtBlack};
    int width = 0;
    int height = 0;
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter painter(&image);
        PainterArtCanvas canvas(painter, 96);
        canvas.DrawText(20, 10, "問", font);
        // Right and bottom are exclusive: columns 100 to 198 and rows 0 to 98 turn white, which
        // the last two checks confirm at (198, 98), (199, 50) and (150, 99).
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

namespace {

// A document of random characters: kanji, kana, symbols, full-width and half-width letters,
// half-width kana and lone odd bytes, lines of uneven length.
Document RandomArt(std::mt19937& random, int cols, int rows)
{
    std::vector<std::string> pieces;
    for (const int lead : {0x81, 0x82, 0x83, 0x88, 0x96, 0xe0, 0xea}) {
        // Steps of three give 63 trail bytes for each lead byte. They include 0x7f (0x40 + 21 *
        // 3), which Shift_JIS does not use as a trail byte, so the canvas also meets pairs that
        // are no character.
        for (int trail = 0x40; trail <= 0xfc; trail += 3) {
            pieces.push_back({static_cast<char>(lead), static_cast<char>(trail)});
        }
    }
    for (const char* ascii : {"AB", "ij", "W.", " |", "\xb1\xb2", "\xdf\xa1"}) {
        pieces.emplace_back(ascii);
    }
    Document doc;
    for (int r = 0; r < rows; ++r) {
        std::string line;
        // Gives cols - 1, cols or cols + 1 pieces of two bytes each; with cols 1 a line can come
        // out without any.
        const int length = cols + static_cast<int>(random() % 3) - 1;
        for (int c = 0; c < length; ++c) {
            line += pieces[random() % pieces.size()];
        }
        if (random() % 4 == 0) {
            // A lead byte without its trail byte makes the line's length odd.
            line += '\x96';
        }
        doc.Append(line);
    }
    return doc;
}

QImage Render(const Document& doc, QImage::Format format, bool glyphCache, bool bold)
{
    const int width = 1280;
    const int height = 960;
    QImage image(width, height, format);
    image.fill(Qt::white);
    QPainter painter(&image);
    PainterArtCanvas canvas(painter, 96);
    // The one setting that differs between the two images of a pair; all else must be equal for
    // the comparison to mean anything.
    canvas.SetGlyphCache(glyphCache);
    RenderArt(canvas, width, height, false, doc, ArtTypeface(kMsGothic, bold), "art.txt");
    return image;
}

}  // namespace

TEST(PainterArtCanvas, CopiedGlyphsAreTheBytesQPainterDraws)
{
    EnsureGuiApplication();
    // The fixed seed gives the same documents on each run, so a reported mismatch can be repeated.
    std::mt19937 random(20261215);
    // Cells from the smallest drawn (4) through Qt's cached glyph sizes to outline-drawn
    // fonts (above 64 pixels), and grids that run into the surface's edges.
    const struct {
        int cols, rows;
    } grids[] = {{300, 10}, {200, 150}, {120, 90}, {70, 40}, {40, 30}, {20, 15}, {13, 12}, {5, 6}, {1, 1}};
    for (const auto& grid : grids) {
        const Document doc = RandomArt(random, grid.cols, grid.rows);
        const int cell = ComputeArtGeometry(ArtColumns(doc), ArtRows(doc), 1280, 960).cell;
        // If a grid fell below this size, two images could agree without any glyph having been
        // copied.
        ASSERT_GE(cell, kLegibleCell);
        for (const auto format : {QImage::Format_RGB888, QImage::Format_RGB32}) {
            for (const bool bold : {false, true}) {
                const QImage drawn = Render(doc, format, false, bold);
                const QImage copied = Render(doc, format, true, bold);
                ASSERT_TRUE(drawn == copied) << grid.cols << " x " << grid.rows << " (cell " << cell << "), format "
                                             << format << (bold ? ", bold" : "");
            }
        }
    }
}

TEST(PainterArtCanvas, InkShareAndGreys)
{
    EnsureGuiApplication();
    QImage image(8, 4, QImage::Format_RGB888);
    image.fill(Qt::red);
    QPainter painter(&image);
    PainterArtCanvas canvas(painter, 96);
    const ArtFont font{kMsGothic, kInkMeasureCell, kArtBlack};
    EXPECT_EQ(canvas.InkShare("　", font, kInkMeasureCell), 0.0);  // the full-width space
    // Limits and an order are checked instead of exact shares, which depend on the installed font.
    // Even the solid square leaves a margin in its cell, so its share stays below 1.
    const double box = canvas.InkShare("■", font, kInkMeasureCell);
    const double mon = canvas.InkShare("問", font, kInkMeasureCell);
    const double dot = canvas.InkShare("・", font, kInkMeasureCell);
    EXPECT_GT(box, 0.4);
    EXPECT_LT(box, 1.0);
    EXPECT_GT(mon, 0.2);
    EXPECT_LT(mon, box);
    EXPECT_GT(dot, 0.0);
    EXPECT_LT(dot, 0.05);
    EXPECT_EQ(canvas.InkShare("問", font, kInkMeasureCell), mon) << "the surface below does not count";

    // The six values fill a block 3 wide and 2 high row by row from (1, 1): 255 lands at (3, 1)
    // and 7 at (1, 2). The pixels around it must stay red.
    canvas.DrawGreys(1, 1, 3, 2, {0, 128, 255, 7, 77, 200});
    painter.end();
    const int expected[2][3] = {{0, 128, 255}, {7, 77, 200}};
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool inside = x >= 1 && x < 4 && y >= 1 && y < 3;
            const QRgb want = inside ? qRgb(expected[y - 1][x - 1], expected[y - 1][x - 1], expected[y - 1][x - 1])
                                     : qRgb(255, 0, 0);
            EXPECT_EQ(image.pixel(x, y), want) << x << "," << y;
        }
    }
}

// Qt's own synthetic bold leaves fonts of 64 pixels and more regular; the art's bold weight is
// the same at every size, and each character keeps to its cell.
TEST(PainterArtCanvas, BoldInksAlikeAtEverySizeWithinItsCell)
{
    EnsureGuiApplication();
    double smallest = 1.0;
    double largest = 0.0;
    // 63 and 64 stand on both sides of the size at which Qt's synthetic bold stops working.
    for (const int cell : {12, 16, 32, 63, 64, 100, 300}) {
        // The character goes into the middle of a larger red image, for cell 16 at (16, 8) in 48 x
        // 32, so ink or background spilling over any side replaces red and is seen.
        QImage image(3 * cell, 2 * cell, QImage::Format_RGB888);
        image.fill(Qt::red);
        QPainter painter(&image);
        PainterArtCanvas canvas(painter, 96);
        const ArtFont regular{kMsGothic, cell, kArtBlack};
        const ArtFont bold{kMsGothic, cell, kArtBlack, true};
        // Bold must not widen the advance, or the columns of the art would shift.
        const int side = canvas.TextWidth("問", bold);
        EXPECT_EQ(side, canvas.TextWidth("問", regular)) << "the advance stays at " << cell;
        const double thin = canvas.InkShare("問", regular, side);
        const double thick = canvas.InkShare("問", bold, side);
        // The lower limit fails if bold falls back to the regular glyph, the upper one if the
        // strokes grow too thick.
        EXPECT_GT(thick, thin * 1.4) << "cell " << cell;
        EXPECT_LT(thick, thin * 2.0) << "cell " << cell;
        smallest = std::min(smallest, thick);
        largest = std::max(largest, thick);

        const int height = canvas.TextHeight("■", bold);
        canvas.DrawText(cell, cell / 2, "■", bold);
        painter.end();
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const bool inCell = x >= cell && x < cell + side && y >= cell / 2 && y < cell / 2 + height;
                if (!inCell) {
                    ASSERT_EQ(image.pixel(x, y), qRgb(255, 0, 0)) << "cell " << cell << " at " << x << "," << y;
                }
            }
        }
    }
    // The heaviest and lightest bold shares over all sizes may differ by less than 0.06 of the
    // cell, so no size looks bolder than the rest.
    EXPECT_LT(largest - smallest, 0.06);
}
