// Draws the program's icon: a sheet of paper holding a 4 x 4 grid of character-like marks
// whose ink grows from the top-left to the bottom-right, as the art's characters follow a
// picture's darkness, with a red seal in the last cell. The one list of shapes below is
// written as an SVG file and painted into PNG files, so every size shows the same drawing.
//
// usage: make-icon FOLDER      writes FOLDER/tessarune.svg and FOLDER/tessarune-N.png
//                              for N = 48, 128, 256

#include <QColor>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Coordinates are in units of a 256 x 256 canvas.
constexpr int kCanvas = 256;

struct Shape {
    double x, y, w, h;
    double radius;
    const char* colour;  // "#rrggbb"
};

std::vector<Shape> IconShapes()
{
    std::vector<Shape> shapes;
    shapes.push_back({8, 8, 240, 240, 40, "#2e3440"});    // frame
    shapes.push_back({20, 20, 216, 216, 30, "#f7f2e6"});  // paper

    constexpr double kGridLeft = 38;
    constexpr double kCell = 45;
    constexpr double kInk = 5;  // stroke width
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            const double x = kGridLeft + column * kCell;
            const double y = kGridLeft + row * kCell;
            const int darkness = row + column;  // 0 .. 6
            if (darkness == 6) {
                shapes.push_back({x + 3, y + 3, kCell - 6, kCell - 6, 6, "#c23b22"});
                shapes.push_back({x + 12, y + 19, kCell - 24, kInk, 1, "#f7f2e6"});
                shapes.push_back({x + 19.5, y + 10, kInk, kCell - 20, 1, "#f7f2e6"});
                continue;
            }
            // One to four horizontal strokes and, from the middle of the grid on, a vertical
            // one: more ink towards the dark corner.
            const int bars = 1 + darkness / 2;
            const double span = kCell - 16;
            for (int bar = 0; bar < bars; ++bar) {
                const double barY = bars == 1 ? y + kCell / 2 - kInk / 2 : y + 8 + bar * (span - kInk) / (bars - 1);
                shapes.push_back({x + 8, barY, kCell - 16, kInk, 1.5, "#1f2328"});
            }
            if (darkness >= 2) {
                shapes.push_back({x + kCell / 2 - kInk / 2, y + 6, kInk, kCell - 12, 1.5, "#1f2328"});
            }
            if (darkness >= 4) {
                shapes.push_back({x + 8, y + 6, kInk, kCell - 12, 1.5, "#1f2328"});
            }
        }
    }
    return shapes;
}

std::string Svg(const std::vector<Shape>& shapes)
{
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n";
    char line[200];
    for (const auto& s : shapes) {
        std::snprintf(line, sizeof line,
                      "  <rect x=\"%g\" y=\"%g\" width=\"%g\" height=\"%g\" rx=\"%g\" fill=\"%s\"/>\n", s.x, s.y, s.w,
                      s.h, s.radius, s.colour);
        svg += line;
    }
    svg += "</svg>\n";
    return svg;
}

QImage Png(const std::vector<Shape>& shapes, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.scale(static_cast<double>(size) / kCanvas, static_cast<double>(size) / kCanvas);
    for (const auto& s : shapes) {
        painter.setBrush(QColor(QString::fromLatin1(s.colour)));
        painter.drawRoundedRect(QRectF(s.x, s.y, s.w, s.h), s.radius, s.radius);
    }
    painter.end();
    return image;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-icon FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    const auto shapes = IconShapes();
    std::ofstream svg(folder + "/tessarune.svg", std::ios::binary);
    svg << Svg(shapes);
    if (!svg.flush()) {
        std::fprintf(stderr, "make-icon: cannot write %s/tessarune.svg\n", folder.c_str());
        return 1;
    }
    for (const int size : {48, 128, 256}) {
        const std::string name = folder + "/tessarune-" + std::to_string(size) + ".png";
        if (!Png(shapes, size).save(QString::fromStdString(name), "PNG")) {
            std::fprintf(stderr, "make-icon: cannot write %s\n", name.c_str());
            return 1;
        }
    }
    return 0;
}
