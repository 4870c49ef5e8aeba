// Times the JPEG export of a huge art against a small one, and compares the huge art's
// picture with the picture it came from. Prints figures; asserts nothing.
//
// The picture is converted twice with a fixed seed: at block size 1 (one character per
// pixel, 12 million characters for 4000 x 3000) and at its default block size. Each art is
// exported (rendered and encoded) several times; the best processor time and the median
// wall time are shown, and the small art also with every character laid out by QPainter
// (no glyph copies) for comparison.
//
// Likeness: the export's grid area and the source picture scaled to the same size (box
// averages of grey levels), both blurred by a box of 9 x 9 pixels, give the correlation of
// their grey levels (1 is the same picture up to brightness and contrast).
//
// usage: ExportBench SETFILE PICTURE [--runs N] [--save FOLDER]

#include "convert/PictureFileConversion.h"
#include "document/ArtRender.h"
#include "document/JpegExport.h"
#include "document/PainterArtCanvas.h"
#include "picture/SourceImageLoader.h"
#include "platform/Document.h"
#include "platform/FileNames.h"
#include "platform/FontSubstitution.h"
#include "platform/PlatformError.h"
#include "platform/RandomGenerator.h"
#include "table/CharacterTable.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace {

double CpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double WallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Timing {
    double bestCpu = 1e30;
    double medianWall = 0;
};

template <typename F>
Timing Time(int runs, F&& work)
{
    Timing timing;
    std::vector<double> walls;
    for (int i = 0; i < runs; ++i) {
        const double cpu = CpuSeconds();
        const double wall = WallSeconds();
        work();
        timing.bestCpu = std::min(timing.bestCpu, CpuSeconds() - cpu);
        walls.push_back(WallSeconds() - wall);
    }
    std::sort(walls.begin(), walls.end());
    timing.medianWall = walls[walls.size() / 2];
    return timing;
}

Document Convert(const std::string& picture, const CharacterTable& table, std::optional<int> block, int& usedBlock)
{
    Document doc;
    RandomGenerator random;
    random.Seed(1);
    usedBlock = ConvertPictureFile(picture, ExtractFileName(picture), table, random,
                                   [&doc](const std::string& line) { doc.Append(line); }, {.sizing = block});
    return doc;
}

// The export as RenderArtPicture makes it, with the glyph copies on or off.
QImage Render(const Document& doc, bool glyphCache)
{
    const QSize size = ArtPictureSize(ArtColumns(doc), ArtRows(doc));
    QImage image(size, QImage::Format_RGB888);
    image.fill(Qt::white);
    QPainter painter(&image);
    PainterArtCanvas canvas(painter, 96);
    canvas.SetGlyphCache(glyphCache);
    RenderArt(canvas, size.width(), size.height(), false, doc, kMsGothic, "art.txt");
    return image;
}

// Grey levels (0..255) of an image, width x height.
struct Greys {
    int width = 0;
    int height = 0;
    std::vector<double> values;
    double At(int x, int y) const { return values[static_cast<std::size_t>(y) * width + x]; }
};

// The source picture reduced to width x height by box averages of its grey levels.
Greys Reduce(const QImage& source, int width, int height)
{
    const QImage rgb = source.convertToFormat(QImage::Format_RGB888);
    Greys out{width, height, std::vector<double>(static_cast<std::size_t>(width) * height, 0.0)};
    std::vector<double> counts(out.values.size(), 0.0);
    for (int y = 0; y < rgb.height(); ++y) {
        const uchar* row = rgb.constScanLine(y);
        const int oy = static_cast<int>(static_cast<long long>(y) * height / rgb.height());
        for (int x = 0; x < rgb.width(); ++x) {
            const int ox = static_cast<int>(static_cast<long long>(x) * width / rgb.width());
            const std::size_t at = static_cast<std::size_t>(oy) * width + ox;
            out.values[at] += 0.299 * row[3 * x] + 0.587 * row[3 * x + 1] + 0.114 * row[3 * x + 2];
            counts[at] += 1;
        }
    }
    for (std::size_t i = 0; i < out.values.size(); ++i) {
        out.values[i] /= std::max(counts[i], 1.0);
    }
    return out;
}

Greys Crop(const QImage& image, const ArtGridArea& area)
{
    Greys out{area.width, area.height, {}};
    for (int y = 0; y < area.height; ++y) {
        for (int x = 0; x < area.width; ++x) {
            out.values.push_back(qGray(image.pixel(area.left + x, area.top + y)));
        }
    }
    return out;
}

Greys Blur(const Greys& in, int radius)
{
    Greys out = in;
    for (int y = 0; y < in.height; ++y) {
        for (int x = 0; x < in.width; ++x) {
            double sum = 0;
            int count = 0;
            for (int dy = -radius; dy <= radius; ++dy) {
                for (int dx = -radius; dx <= radius; ++dx) {
                    const int sx = x + dx;
                    const int sy = y + dy;
                    if (sx >= 0 && sy >= 0 && sx < in.width && sy < in.height) {
                        sum += in.At(sx, sy);
                        ++count;
                    }
                }
            }
            out.values[static_cast<std::size_t>(y) * in.width + x] = sum / count;
        }
    }
    return out;
}

double Correlation(const Greys& a, const Greys& b)
{
    const double n = static_cast<double>(a.values.size());
    double meanA = 0;
    double meanB = 0;
    for (std::size_t i = 0; i < a.values.size(); ++i) {
        meanA += a.values[i] / n;
        meanB += b.values[i] / n;
    }
    double ab = 0;
    double aa = 0;
    double bb = 0;
    for (std::size_t i = 0; i < a.values.size(); ++i) {
        ab += (a.values[i] - meanA) * (b.values[i] - meanB);
        aa += (a.values[i] - meanA) * (a.values[i] - meanA);
        bb += (b.values[i] - meanB) * (b.values[i] - meanB);
    }
    return ab / std::sqrt(aa * bb);
}

}  // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    std::vector<std::string> positional;
    int runs = 5;
    std::string saveFolder;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--save" && i + 1 < argc) {
            saveFolder = argv[++i];
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() != 2) {
        std::fprintf(stderr, "usage: ExportBench SETFILE PICTURE [--runs N] [--save FOLDER]\n");
        return 2;
    }
    try {
        CharacterTable table;
        LoadSetFile(table, positional[0]);
        const std::string& picture = positional[1];

        int bigBlock = 0;
        int smallBlock = 0;
        const Document big = Convert(picture, table, 1, bigBlock);
        const Document small = Convert(picture, table, std::nullopt, smallBlock);
        std::printf("%s: block %d gives %d x %d characters (%llu bytes), block %d gives %d x %d\n",
                    ExtractFileName(picture).c_str(), bigBlock, ArtColumns(big), ArtRows(big), static_cast<unsigned long long>(big.ByteLength()),
                    smallBlock, ArtColumns(small), ArtRows(small));

        std::string bigJpeg;
        const Timing bigTime = Time(runs, [&] { bigJpeg = EncodeJpeg(RenderArtPicture(big, kMsGothic, "art.txt")); });
        std::string smallJpeg;
        const Timing smallTime =
            Time(runs, [&] { smallJpeg = EncodeJpeg(RenderArtPicture(small, kMsGothic, "art.txt")); });
        const Timing smallDrawn = Time(runs, [&] { EncodeJpeg(Render(small, false)); });
        std::printf("export (render + encode), best processor / median wall seconds:\n");
        std::printf("  %5d x %-5d  %6.3f / %6.3f\n", ArtColumns(big), ArtRows(big), bigTime.bestCpu, bigTime.medianWall);
        std::printf("  %5d x %-5d  %6.3f / %6.3f   (every character laid out by QPainter: %6.3f / %6.3f)\n",
                    ArtColumns(small), ArtRows(small), smallTime.bestCpu, smallTime.medianWall, smallDrawn.bestCpu,
                    smallDrawn.medianWall);
        std::printf("  big / small: %.2f (processor), %.2f (wall)\n", bigTime.bestCpu / smallTime.bestCpu,
                    bigTime.medianWall / smallTime.medianWall);

        const QImage bigPicture = RenderArtPicture(big, kMsGothic, "art.txt");
        const QImage smallPicture = RenderArtPicture(small, kMsGothic, "art.txt");
        const SourcePicture source = LoadSourceImage(picture, ExtractFileName(picture));
        for (const auto& [what, doc, image] :
             {std::tuple{"block 1", &big, &bigPicture}, std::tuple{"default block", &small, &smallPicture}}) {
            const ArtGridArea area =
                ComputeArtGridArea(ArtColumns(*doc), ArtRows(*doc), image->width(), image->height());
            const Greys art = Blur(Crop(*image, area), 4);
            const Greys reference = Blur(Reduce(source.Image(), area.width, area.height), 4);
            std::printf("likeness of the %s export (%d x %d grid area, 9 x 9 blur): correlation %.3f\n", what,
                        area.width, area.height, Correlation(art, reference));
        }
        if (!saveFolder.empty()) {
            std::ofstream(saveFolder + "/block1_P.Jpg", std::ios::binary) << bigJpeg;
            std::ofstream(saveFolder + "/default_P.Jpg", std::ios::binary) << smallJpeg;
        }
    } catch (const EPlatformError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
