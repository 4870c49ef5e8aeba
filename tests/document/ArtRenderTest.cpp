#include "document/ArtRender.h"
#include "platform/FontSubstitution.h"
#include "platform/ShiftJis.h"
#include "support/ArtGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>
#include <vector>

namespace {

const std::string kMon = "\x96\xe2";  // 問 in Shift-JIS

// Remembers every drawing call. Text heights and widths follow simple rules so that the
// expected positions can be worked out by hand: a cell height h measures `heightOf(h)`
// (exactly h unless a test says otherwise), and a text is 5 pixels a byte wide.
class RecordingCanvas : public ArtCanvas {
public:
    struct Text {
        int x;
        int y;
        std::string text;
        ArtFont font;
    };
    struct Fill {
        int left, top, right, bottom;
        std::uint32_t color;
        bool operator==(const Fill&) const = default;
    };

    void DrawText(int x, int y, const std::string& text, const ArtFont& font) override
    {
        texts.push_back({x, y, text, font});
    }
    int TextHeight(const std::string& text, const ArtFont& font) override
    {
        EXPECT_EQ(text, "問");
        measured.push_back(font.height);
        return heightOf(font.height);
    }
    int TextWidth(const std::string& text, const ArtFont& /*font*/) override
    {
        return 5 * static_cast<int>(text.size());
    }
    void FillRect(int left, int top, int right, int bottom, std::uint32_t color) override
    {
        fills.push_back({left, top, right, bottom, color});
    }
    double InkShare(const std::string& text, const ArtFont& font, int side) override
    {
        EXPECT_EQ(side, kInkMeasureCell);
        EXPECT_EQ(font.height, kInkMeasureCell) << "the font fitted to the measuring cell";
        inkMeasured.push_back(text);
        const auto found = inks.find(text);
        return found == inks.end() ? 0.0 : found->second;
    }
    // Grey bands are stitched into one picture of the area they cover.
    void DrawGreys(int x, int y, int width, int height, const std::vector<std::uint8_t>& band) override
    {
        if (greys.empty()) {
            greysLeft = x;
            greysTop = y;
            greysWidth = width;
        }
        EXPECT_EQ(x, greysLeft);
        EXPECT_EQ(width, greysWidth);
        EXPECT_EQ(y, greysTop + static_cast<int>(greys.size()) / width) << "bands follow each other";
        EXPECT_EQ(band.size(), static_cast<std::size_t>(width) * height);
        greys.insert(greys.end(), band.begin(), band.end());
    }
    int Grey(int x, int y) const { return greys[static_cast<std::size_t>(y - greysTop) * greysWidth + (x - greysLeft)]; }
    int GreysHeight() const { return greysWidth == 0 ? 0 : static_cast<int>(greys.size()) / greysWidth; }

    int (*heightOf)(int) = [](int h) { return h; };
    std::vector<Text> texts;
    std::vector<Fill> fills;
    std::vector<int> measured;
    std::map<std::string, double> inks;  // InkShare of each text; 0 for any other
    std::vector<std::string> inkMeasured;
    std::vector<std::uint8_t> greys;
    int greysLeft = 0;
    int greysTop = 0;
    int greysWidth = 0;
};

Document FromText(const std::string& text)
{
    Document doc;
    doc.SetText(text);
    return doc;
}

// The caption is drawn last; everything before it is the grid.
std::vector<RecordingCanvas::Text> GridTexts(const RecordingCanvas& canvas)
{
    return {canvas.texts.begin(), canvas.texts.end() - 1};
}

}  // namespace

TEST(ArtRender, GeometryOfTheExport)
{
    const struct {
        int cols, rows, width, height;
        int margin, captionHeight, cell, left, top;
        int captionRight, captionTop;
    } cases[] = {
        {40, 30, 1280, 960, 23, 11, 30, 40, 30, 1240, 930},
        {30, 40, 960, 1280, 23, 11, 30, 30, 40, 930, 1240},
        {50, 50, 1280, 960, 23, 11, 18, 190, 30, 1090, 930},
        {100, 20, 1280, 960, 23, 11, 12, 40, 360, 1240, 600},
        {1, 1, 1280, 960, 23, 11, 914, 183, 23, 1097, 937},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.cols) + " x " + std::to_string(c.rows));
        EXPECT_EQ(ComputeArtGeometry(c.cols, c.rows, c.width, c.height),
                  (ArtGeometry{c.margin, c.captionHeight, c.cell, c.left, c.top}));

        RecordingCanvas canvas;
        RenderArt(canvas, c.width, c.height, false, ArtGrid(c.cols, c.rows), kMsGothic, "art.txt");
        ASSERT_EQ(canvas.fills.size(), 1u);
        EXPECT_EQ(canvas.fills[0], (RecordingCanvas::Fill{0, 0, c.width - 1, c.height - 1, kArtWhite}));

        const auto grid = GridTexts(canvas);
        ASSERT_EQ(grid.size(), static_cast<size_t>(c.cols * c.rows));
        const ArtFont gridFont{kMsGothic, c.cell, kArtBlack};  // "問" measures its cell height here
        for (int i = 0; i < c.cols * c.rows; ++i) {
            const int row = i / c.cols;
            const int col = i % c.cols;
            ASSERT_EQ(grid[i].x, c.left + col * c.cell) << i;
            ASSERT_EQ(grid[i].y, c.top + row * c.cell) << i;
            ASSERT_EQ(grid[i].text, "問");
            ASSERT_EQ(grid[i].font, gridFont);
        }

        const auto& caption = canvas.texts.back();
        const std::string text = "File:art.txt Size:" + std::to_string(c.cols) + "*" + std::to_string(c.rows) + " ★Velkoria";
        EXPECT_EQ(caption.text, text);
        EXPECT_EQ(caption.font, (ArtFont{kMsPMincho, c.captionHeight, kArtBlack}));
        EXPECT_EQ(caption.x + 5 * static_cast<int>(text.size()), c.captionRight);
        EXPECT_EQ(caption.y, c.captionTop);
    }
}

TEST(ArtRender, PrinterPageIsNotPaintedAndItsWidthCanDecide)
{
    RecordingCanvas canvas;
    RenderArt(canvas, 4960, 7015, true, ArtGrid(30, 40), kMsGothic, "art.txt");
    EXPECT_TRUE(canvas.fills.empty());
    // m = Round(4960 x 0.023809524) = 118; aw = 4724, ah = 6779; 4724/6779 < 30/40, so the
    // width decides: s = 4724 div 30 = 157.
    EXPECT_EQ(canvas.texts.front().x, (4960 - 30 * 157) / 2);
    EXPECT_EQ(canvas.texts.front().y, (7015 - 40 * 157) / 2);
}

TEST(ArtRender, OnlyTheFirstLinesColumnsAreDrawnEachFromItsOwnTwoBytes)
{
    RecordingCanvas canvas;
    // The first line has two characters and an odd byte; the second is wider, the third
    // narrower, the fourth ends in a lone lead byte.
    const Document doc = FromText(kMon + "\x88\x9f\x96" + "\r\n" + kMon + kMon + kMon + "\r\n" + kMon + "\r\n" +
                                  "\x88\x9f\x96\r\n");
    RenderArt(canvas, 1280, 960, false, doc, kMsGothic, "art.txt");
    const auto grid = GridTexts(canvas);
    const ArtGeometry g = ComputeArtGeometry(2, 4, 1280, 960);
    std::vector<std::tuple<int, int, std::string>> drawn;
    for (const auto& t : grid) {
        drawn.emplace_back((t.x - g.left) / g.cell, (t.y - g.top) / g.cell, t.text);
    }
    const std::vector<std::tuple<int, int, std::string>> expected = {
        {0, 0, "問"}, {1, 0, "亜"},            // the first line's odd last byte is not drawn
        {0, 1, "問"}, {1, 1, "問"},            // the third character is beyond cols
        {0, 2, "問"},                          // a missing cell stays empty
        {0, 3, "亜"}, {1, 3, SjisToUtf8("\x96")},  // an odd last byte alone
    };
    EXPECT_EQ(drawn, expected);
    EXPECT_EQ(canvas.texts.back().text, "File:art.txt Size:2*4 ★Velkoria");
}

TEST(ArtRender, DegenerateGrids)
{
    {
        // An empty first line: cols = 0, no cells at all, s = ah div rows, and the caption
        // ends at the horizontal centre.
        RecordingCanvas canvas;
        RenderArt(canvas, 1280, 960, false, FromText("\r\n" + kMon + kMon + "\r\n"), kMsGothic, "x.txt");
        ASSERT_EQ(canvas.texts.size(), 1u);
        const auto& caption = canvas.texts.back();
        EXPECT_EQ(caption.x + 5 * static_cast<int>(caption.text.size()), 640);
        EXPECT_EQ(caption.y, 23 + 2 * (914 / 2));
        EXPECT_EQ(caption.text, "File:x.txt Size:0*2 ★Velkoria");
    }
    {
        // Empty lines, more of them than pixels: cols = 0, s = 0, still no cells.
        std::string text;
        for (int i = 0; i < 1000; ++i) {
            text += "\r\n";
        }
        RecordingCanvas canvas;
        RenderArt(canvas, 1280, 960, false, FromText(text), kMsGothic, "x.txt");
        const auto& caption = canvas.texts.back();
        EXPECT_EQ(canvas.texts.size(), 1u);
        EXPECT_TRUE(canvas.greys.empty());
        EXPECT_EQ(caption.x + 5 * static_cast<int>(caption.text.size()), 640);
        EXPECT_EQ(caption.y, 480);
    }
    {
        // A caption wider than x0 + cols x s starts left of the surface.
        RecordingCanvas canvas;
        RenderArt(canvas, 100, 100, false, ArtGrid(1, 1), kMsGothic, "art.txt");
        const auto& caption = canvas.texts.back();
        EXPECT_EQ(caption.x, 2 + 96 - 5 * static_cast<int>(caption.text.size()));
        EXPECT_LT(caption.x, 0);
        EXPECT_EQ(caption.font.height, 1);
    }
    {
        // No lines: only the white.
        RecordingCanvas canvas;
        RenderArt(canvas, 1280, 960, false, Document(), kMsGothic, "x.txt");
        EXPECT_EQ(canvas.fills.size(), 1u);
        EXPECT_TRUE(canvas.texts.empty());
    }
}

TEST(ArtRender, CellsTooSmallToDrawArePaintedAsTheirAverageInk)
{
    const std::string kA = "\x88\x9f";  // 亜
    const struct {
        const char* what;
        int cols, rows, width, height;
        ArtGridArea area;
    } cases[] = {
        // s = 3 keeps the grid's geometry: every cell a 3 x 3 block.
        {"s = 3", 400, 300, 1280, 960, {40, 30, 1200, 900}},
        // s = 0: scaled to fill the available height (914), the other side rounded:
        // 4000 x 914 / 3000 = 1218.7 -> 1219.
        {"s = 0, wide", 4000, 3000, 1280, 960, {30, 23, 1219, 914}},
        {"s = 0, tall", 1, 1000, 1280, 960, {639, 23, 1, 914}},
        {"s = 0, a single row", 2468, 1, 1280, 960, {23, 479, 1234, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ComputeArtGridArea(c.cols, c.rows, c.width, c.height), c.area);
        // Columns alternate 亜 (all ink) and 問 (half ink).
        std::string line;
        for (int i = 0; i < c.cols; ++i) {
            line += i % 2 == 0 ? kA : kMon;
        }
        Document doc;
        for (int r = 0; r < c.rows; ++r) {
            doc.Append(line);
        }
        RecordingCanvas canvas;
        canvas.inks = {{"亜", 1.0}, {"問", 0.5}};
        RenderArt(canvas, c.width, c.height, false, doc, kMsGothic, "x.txt");
        ASSERT_EQ(canvas.texts.size(), 1u) << "only the caption is text";
        EXPECT_EQ(canvas.inkMeasured.size(), c.cols > 1 ? 2u : 1u) << "each character measured once";
        EXPECT_EQ(canvas.greysLeft, c.area.left);
        EXPECT_EQ(canvas.greysTop, c.area.top);
        EXPECT_EQ(canvas.greysWidth, c.area.width);
        EXPECT_EQ(canvas.GreysHeight(), c.area.height);
        const auto& caption = canvas.texts.back();
        EXPECT_EQ(caption.x + 5 * static_cast<int>(caption.text.size()), c.area.left + c.area.width);
        EXPECT_EQ(caption.y, c.area.top + c.area.height);
        EXPECT_EQ(caption.font, (ArtFont{kMsPMincho, 11, kArtBlack}));
    }
    {
        // Whole cells: flat blocks of 255 x (1 - ink), rounded. 2 x 2 cells (m = 0): on
        // 8 x 8 pixels s = 4, drawn as characters; on 6 x 6 pixels s = 3, painted.
        const Document doc = FromText(kA + kMon + "\r\n" + kMon + "\r\n");
        RecordingCanvas four;
        RenderArt(four, 8, 8, false, doc, kMsGothic, "x.txt");
        EXPECT_EQ(GridTexts(four).size(), 3u);
        EXPECT_TRUE(four.greys.empty());
        RecordingCanvas three;
        three.inks = {{"亜", 1.0}, {"問", 0.5}};
        RenderArt(three, 6, 6, false, doc, kMsGothic, "x.txt");
        ASSERT_EQ(three.GreysHeight(), 6);
        const int expected[2][2] = {{0, 128}, {128, 255}};  // the missing cell has no ink
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 6; ++x) {
                ASSERT_EQ(three.Grey(x, y), expected[y / 3][x / 3]) << x << "," << y;
            }
        }
    }
    {
        // Cells narrower than a pixel: each pixel is the area-weighted ink of what it covers.
        // 3 x 3 cells on 2 x 2 pixels (m = 0): pixel 0 takes 2/3 of cell 0 and 1/3 of cell
        // 1, pixel 1 the rest, in both directions. An odd last byte is a character of its own.
        RecordingCanvas canvas;
        canvas.inks = {{"亜", 1.0}, {"問", 0.5}, {SjisToUtf8("\x96"), 0.125}};
        const std::string text = kA + kMon + kMon + "\r\n" + kMon + kA + "\x96" + "\r\n" + kA + "\r\n";
        RenderArt(canvas, 2, 2, false, FromText(text), kMsGothic, "x.txt");
        EXPECT_EQ(ComputeArtGridArea(3, 3, 2, 2), (ArtGridArea{0, 0, 2, 2}));
        const double ink[3][3] = {{1.0, 0.5, 0.5}, {0.5, 1.0, 0.125}, {1.0, 0.0, 0.0}};
        const double w[2][3] = {{2.0 / 3, 1.0 / 3, 0.0}, {0.0, 1.0 / 3, 2.0 / 3}};
        for (int py = 0; py < 2; ++py) {
            for (int px = 0; px < 2; ++px) {
                double sum = 0;
                for (int r = 0; r < 3; ++r) {
                    for (int c = 0; c < 3; ++c) {
                        sum += ink[r][c] * w[px][c] * w[py][r];
                    }
                }
                EXPECT_EQ(canvas.Grey(px, py), static_cast<int>(std::lround(255 * (1 - sum)))) << px << "," << py;
            }
        }
    }
}

TEST(ArtRender, FitFontHeightStepsOnePixelUntilTheSampleIsTallerThanTheCell)
{
    // A font whose cell grows faster than its height: 1->2, 2->3, 3->4, 4->6, 5->7, 6->8.
    const struct {
        int cell;
        int height;
        std::vector<int> measured;
    } cases[] = {
        {0, 0, {1}},
        {1, 0, {1}},
        {2, 0, {1}},  // the sample at height 1 already fills the cell
        {3, 2, {1, 2, 3}},
        {5, 3, {1, 2, 3, 4}},
        {6, 4, {1, 2, 3, 4, 5}},
    };
    for (const auto& c : cases) {
        RecordingCanvas canvas;
        canvas.heightOf = [](int h) { return h + (h + 2) / 3; };
        EXPECT_EQ(FitFontHeight(canvas, kMsGothic, c.cell), c.height) << c.cell;
        EXPECT_EQ(canvas.measured, c.measured) << c.cell;
    }
}

TEST(ArtRender, SourceNameAndCaption)
{
    EXPECT_EQ(ArtSourceName("art01.txt", "cat.bmp"), "art01.txt");
    EXPECT_EQ(ArtSourceName("*.txt", "cat.bmp"), "cat.bmp");
    EXPECT_EQ(ArtSourceName("*.txt", "*.bmp;*.jpg;*.jpeg"), "*.bmp;*.jpg;*.jpeg");
    EXPECT_EQ(ArtCaption("*.bmp;*.jpg;*.jpeg", 40, 30), "File:*.bmp;*.jpg;*.jpeg Size:40*30 ★Velkoria");
}

TEST(ArtRender, TheGridAloneFillsItsBox)
{
    // Whole cells of 4 pixels and more; smaller, the box shrunk on one side to the grid.
    const struct {
        int cols, rows, width, height;
        QSize size;
    } sizes[] = {
        {10, 5, 100, 100, QSize(100, 50)},  // cells of 10
        {10, 5, 47, 100, QSize(40, 20)},    // cells of 4, the remainder left out
        {100, 50, 300, 300, QSize(300, 150)},  // cells of 3: painted, the width fills
        {100, 50, 300, 100, QSize(200, 100)},  // the height decides
        {3, 1000, 640, 480, QSize(1, 480)},    // 1.44 rounds to 1, never 0
        {0, 5, 100, 100, QSize(0, 0)},
        {10, 5, 0, 100, QSize(0, 0)},
    };
    for (const auto& c : sizes) {
        SCOPED_TRACE(std::to_string(c.cols) + "x" + std::to_string(c.rows) + " in " + std::to_string(c.width) + "x" +
                     std::to_string(c.height));
        EXPECT_EQ(ArtGridSize(c.cols, c.rows, c.width, c.height), c.size);
    }

    // Characters from the top-left corner, no margin and no caption.
    RecordingCanvas drawn;
    RenderArtGrid(drawn, 40, 20, ArtGrid(4, 2), kMsGothic);
    ASSERT_EQ(drawn.texts.size(), 8u);
    EXPECT_EQ(drawn.texts[0].x, 0);
    EXPECT_EQ(drawn.texts[0].y, 0);
    EXPECT_EQ(drawn.texts[7].x, 30);
    EXPECT_EQ(drawn.texts[7].y, 10);
    EXPECT_TRUE(drawn.fills.empty()) << "the surface is not painted";

    // Cells too small: the whole surface is the ink painting.
    RecordingCanvas painted;
    painted.inks = {{"問", 0.5}};
    RenderArtGrid(painted, 6, 3, ArtGrid(4, 2), kMsGothic);
    EXPECT_TRUE(painted.texts.empty());
    EXPECT_EQ(painted.greysLeft, 0);
    EXPECT_EQ(painted.greysTop, 0);
    EXPECT_EQ(painted.greysWidth, 6);
    EXPECT_EQ(painted.GreysHeight(), 3);
    EXPECT_EQ(painted.Grey(5, 2), 128);
}
