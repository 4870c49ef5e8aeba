// Times fitting the grid font and the JPEG export. Prints figures; asserts nothing.

#include "document/ArtRender.h"
#include "document/JpegExport.h"
#include "document/PainterArtCanvas.h"
#include "platform/FontSubstitution.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <chrono>
#include <cstdio>

namespace {

// Takes the time since start on a clock that never steps backwards. The double count keeps
// fractions, so 1500 microseconds come out as 1.5, not 1.
double Milliseconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Counts the text-height measurements FitFontHeight makes.
class CountingCanvas : public ArtCanvas {
public:
    // Keeps only a reference, so the wrapped canvas must outlive this one.
    explicit CountingCanvas(ArtCanvas& inner) : m_inner(inner) {}
    void DrawText(int x, int y, const std::string& text, const ArtFont& font) override { m_inner.DrawText(x, y, text, font); }
    // The sole override that counts; widths, ink shares and drawing are passed on uncounted.
    int TextHeight(const std::string& text, const ArtFont& font) override
    {
        ++measurements;
        return m_inner.TextHeight(text, font);
    }
    int TextWidth(const std::string& text, const ArtFont& font) override { return m_inner.TextWidth(text, font); }
    void FillRect(int l, int t, int r, int b, std::uint32_t color) override { m_inner.FillRect(l, t, r, b, color); }
    double InkShare(const std::string& text, const ArtFont& font, int side) override
    {
        return m_inner.InkShare(text, font, side);
    }
    void DrawGreys(int x, int y, int w, int h, const std::vector<std::uint8_t>& greys) override
    {
        m_inner.DrawGreys(x, y, w, h, greys);
    }
    long measurements = 0;

private:
    ArtCanvas& m_inner;
};

// Builds rows identical lines of cols two-byte characters: Grid(40, 30) appends a line of 80 bytes
// 30 times.
Document Grid(int cols, int rows)
{
    std::string line;
    for (int c = 0; c < cols; ++c) {
        line += "\x96\xe2";
    }
    Document doc;
    for (int r = 0; r < rows; ++r) {
        doc.Append(line);
    }
    return doc;
}

void TimeExport(const char* what, const Document& doc)
{
    const auto start = std::chrono::steady_clock::now();
    const QImage image = RenderArtPicture(doc, kMsGothic, "art.txt");
    // Read before encoding starts, so that the encode time is the total less this: 120 ms here and
    // 150 ms at the print give 30 ms.
    const double rendered = Milliseconds(start);
    const std::string jpeg = EncodeJpeg(image);
    std::printf("%-52s render %7.1f ms, encode %5.1f ms, %zu bytes\n", what, rendered, Milliseconds(start) - rendered,
                jpeg.size());
}

}  // namespace

int main(int argc, char** argv)
{
    // Has to come before the application object, which picks its platform plugin when constructed.
    // A value already in the environment wins.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    // Can be far smaller than the cells, since the loop reports only heights, counts and times and
    // never reads the image.
    QImage surface(16, 16, QImage::Format_RGB888);
    QPainter painter(&surface);
    PainterArtCanvas canvas(painter, 1200);

    // One cell on an A4 page at 1200 dpi (printable area about 9450 x 13300 device pixels),
    // then the 1280 x 960 export's largest cell; the first call also checks the font's
    // metrics model against Qt once.
    for (const int cell : {9450, 9450, 914, 30}) {
        // A new wrapper for each cell starts the count at zero, while the canvas beneath is
        // shared; the second 9450 therefore shows the fit without the first call's check.
        CountingCanvas counting(canvas);
        const auto start = std::chrono::steady_clock::now();
        const int height = FitFontHeight(counting, kMsGothic, cell);
        std::printf("FitFontHeight(%5d) = %5d: %6ld measurements in %7.2f ms\n", cell, height, counting.measurements,
                    Milliseconds(start));
    }
    painter.end();

    TimeExport("export, 40 x 30 characters", Grid(40, 30));
    TimeExport("export, 1 x 1 character", Grid(1, 1));
    TimeExport("export, 300 x 200 characters", Grid(300, 200));
    TimeExport("export, 1000 x 1000 characters (all in one spot)", Grid(1000, 1000));
    return 0;
}
