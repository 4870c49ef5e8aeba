// Scores character art against its picture, for the standard picking rule with an old and a
// new set file and for the fine rule with the new one; with --dark, also for a dark table
// (build-table --dark) by the standard rule with full contrast and by the fine rule; with
// --bold, likewise for a table measured bold (build-table --bold), its art drawn bold.
//
// usage: ArtQuality [--montage PICTURE OUT.png] [--dark DARK.dll] [--bold BOLD.dll] OLD.dll NEW.dll PICTURE...
//
// Each picture (bigger ones first scaled to 1600 pixels on the longer side) is converted at
// the block size N the window starts with for it. The art is then drawn back in two ways,
// each brought to N x N pixels a character so that it lies over the picture's own pixels:
//
//   133 px   each character's glyph on the measuring cell, 1 bit a pixel, its 133 x 133
//            square averaged down to N x N (a cell inking 40 % becomes tone 255 x 0.6): the
//            ink the table and the fine rule measure;
//   8, 12, 16 px, export
//            the art as a screen and the export show it: drawn by the program's own renderer
//            (RenderArtGrid, antialiased IPAGothic fitted to the cell as the export fits it)
//            at that many pixels a character, "export" at the cell the 1280 x 960 export
//            (960 x 1280 for art of fewer columns than rows) gives this art, then each pixel
//            of the N x N cells the area-weighted mean of the drawing's pixels it covers.
//
// Picture and drawing are both blurred (Gaussian, sigma one cell and half a cell), the
// drawing's tones fitted to the picture's by one least-squares line per picture, rule and
// drawing (no character inks 100 %), and compared by SSIM (11 x 11 Gaussian window, sigma
// 1.5), mean absolute tone error, and the agreement of edge directions: mean cos 2(angle
// difference) of the Sobel gradients at the picture's strongest 5 % of edges (after the
// half-cell blur), 1 when every edge runs the same way in the art, 0 for no relation. Before the
// fitting, the contrast: the standard deviation of the drawing's tones over the picture's, both
// blurred by one cell (1 when the art spans the picture's range of tones; the default table's
// densest character inks 43 %, so its art spans less than half).
//
// --montage also writes part of one picture's art side by side as the program draws it at 12
// pixels a character: old table, new table, fine rule (and the dark and bold tables' two).

#include "convert/BlockRange.h"
#include "convert/Conversion.h"
#include "convert/FinePicker.h"
#include "document/ArtRender.h"
#include "document/JpegExport.h"
#include "document/PainterArtCanvas.h"
#include "picture/SourceImageLoader.h"
#include "picture/Tone.h"
#include "platform/Document.h"
#include "glyph/FinePickerCache.h"
#include "glyph/MeasuringCell.h"
#include "platform/FileNames.h"
#include "platform/FontSubstitution.h"
#include "table/CharacterTable.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

struct Plane {
    int width = 0;
    int height = 0;
    std::vector<float> v;
    float& at(int x, int y) { return v[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)]; }
    float at(int x, int y) const { return v[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)]; }
};

Plane MakePlane(int width, int height)
{
    Plane p;
    p.width = width;
    p.height = height;
    p.v.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0.0F);
    return p;
}

std::vector<float> GaussianKernel(double sigma)
{
    const int radius = std::max(1, static_cast<int>(std::ceil(3 * sigma)));
    std::vector<float> k(static_cast<std::size_t>(2 * radius + 1));
    double sum = 0;
    for (int i = -radius; i <= radius; ++i) {
        const double w = std::exp(-0.5 * i * i / (sigma * sigma));
        k[static_cast<std::size_t>(i + radius)] = static_cast<float>(w);
        sum += w;
    }
    for (float& w : k) {
        w = static_cast<float>(w / sum);
    }
    return k;
}

// Separable convolution, edges clamped.
Plane Blur(const Plane& in, double sigma)
{
    const std::vector<float> k = GaussianKernel(sigma);
    const int r = static_cast<int>(k.size() / 2);
    Plane tmp = MakePlane(in.width, in.height);
    for (int y = 0; y < in.height; ++y) {
        for (int x = 0; x < in.width; ++x) {
            float s = 0;
            for (int i = -r; i <= r; ++i) {
                s += k[static_cast<std::size_t>(i + r)] * in.at(std::clamp(x + i, 0, in.width - 1), y);
            }
            tmp.at(x, y) = s;
        }
    }
    Plane out = MakePlane(in.width, in.height);
    for (int y = 0; y < in.height; ++y) {
        for (int x = 0; x < in.width; ++x) {
            float s = 0;
            for (int i = -r; i <= r; ++i) {
                s += k[static_cast<std::size_t>(i + r)] * tmp.at(x, std::clamp(y + i, 0, in.height - 1));
            }
            out.at(x, y) = s;
        }
    }
    return out;
}

// art := a x art + b with the least-squares a, b against the picture.
void FitTones(Plane& art, const Plane& picture)
{
    double n = 0, sa = 0, sp = 0, saa = 0, sap = 0;
    for (std::size_t i = 0; i < art.v.size(); ++i) {
        const double a = art.v[i];
        const double p = picture.v[i];
        n += 1;
        sa += a;
        sp += p;
        saa += a * a;
        sap += a * p;
    }
    const double var = saa - sa * sa / n;
    const double gain = var > 1e-9 ? (sap - sa * sp / n) / var : 0.0;
    const double offset = (sp - gain * sa) / n;
    for (float& a : art.v) {
        a = static_cast<float>(gain * a + offset);
    }
}

double MeanAbsoluteError(const Plane& a, const Plane& b)
{
    double s = 0;
    for (std::size_t i = 0; i < a.v.size(); ++i) {
        s += std::fabs(a.v[i] - b.v[i]);
    }
    return s / static_cast<double>(a.v.size());
}

void Sobel(const Plane& p, int x, int y, double& gx, double& gy)
{
    const auto v = [&](int dx, int dy) { return static_cast<double>(p.at(x + dx, y + dy)); };
    gx = (v(1, -1) + 2 * v(1, 0) + v(1, 1)) - (v(-1, -1) + 2 * v(-1, 0) + v(-1, 1));
    gy = (v(-1, 1) + 2 * v(0, 1) + v(1, 1)) - (v(-1, -1) + 2 * v(0, -1) + v(1, -1));
}

// The picture's side of the comparisons at one blur, the same for every rule and drawing.
struct Reference {
    Plane blurred;
    Plane mean, meanSquares;          // SSIM's window over `blurred`
    std::vector<std::size_t> edges;   // the strongest 5 % of edges (after the half-cell blur)
    std::vector<double> edgeAngles;

    Reference(const Plane& picture, double sigma, bool withEdges)
    {
        blurred = Blur(picture, sigma);
        Plane squares = blurred;
        for (float& v : squares.v) {
            v *= v;
        }
        mean = Blur(blurred, 1.5);
        meanSquares = Blur(squares, 1.5);
        if (!withEdges) {
            return;
        }
        std::vector<std::pair<double, std::size_t>> strength;
        for (int y = 1; y + 1 < blurred.height; ++y) {
            for (int x = 1; x + 1 < blurred.width; ++x) {
                double gx = 0, gy = 0;
                Sobel(blurred, x, y, gx, gy);
                strength.emplace_back(gx * gx + gy * gy, static_cast<std::size_t>(y) * static_cast<std::size_t>(blurred.width) + static_cast<std::size_t>(x));
            }
        }
        const std::size_t keep = std::max<std::size_t>(1, strength.size() / 20);
        std::nth_element(strength.begin(), strength.begin() + static_cast<std::ptrdiff_t>(keep), strength.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        for (std::size_t i = 0; i < keep && i < strength.size(); ++i) {
            const std::size_t at = strength[i].second;
            double px = 0, py = 0;
            Sobel(blurred, static_cast<int>(at % static_cast<std::size_t>(blurred.width)),
                  static_cast<int>(at / static_cast<std::size_t>(blurred.width)), px, py);
            edges.push_back(at);
            edgeAngles.push_back(std::atan2(py, px));
        }
    }
};

double Ssim(const Reference& x, const Plane& y)
{
    Plane yy = MakePlane(y.width, y.height);
    Plane xy = yy;
    for (std::size_t i = 0; i < y.v.size(); ++i) {
        yy.v[i] = y.v[i] * y.v[i];
        xy.v[i] = x.blurred.v[i] * y.v[i];
    }
    const Plane my = Blur(y, 1.5), myy = Blur(yy, 1.5), mxy = Blur(xy, 1.5);
    const double c1 = (0.01 * 255) * (0.01 * 255);
    const double c2 = (0.03 * 255) * (0.03 * 255);
    double sum = 0;
    for (std::size_t i = 0; i < y.v.size(); ++i) {
        const double ux = x.mean.v[i], uy = my.v[i];
        const double vx = x.meanSquares.v[i] - ux * ux, vy = myy.v[i] - uy * uy, cxy = mxy.v[i] - ux * uy;
        sum += ((2 * ux * uy + c1) * (2 * cxy + c2)) / ((ux * ux + uy * uy + c1) * (vx + vy + c2));
    }
    return sum / static_cast<double>(y.v.size());
}

double EdgeAgreement(const Reference& picture, const Plane& art)
{
    double sum = 0;
    for (std::size_t i = 0; i < picture.edges.size(); ++i) {
        const std::size_t at = picture.edges[i];
        double ax = 0, ay = 0;
        Sobel(art, static_cast<int>(at % static_cast<std::size_t>(art.width)), static_cast<int>(at / static_cast<std::size_t>(art.width)), ax, ay);
        sum += (ax == 0 && ay == 0) ? 0.0 : std::cos(2 * (picture.edgeAngles[i] - std::atan2(ay, ax)));
    }
    return picture.edges.empty() ? 0.0 : sum / static_cast<double>(picture.edges.size());
}

// Glyphs of the measuring font averaged down to n x n tones, per character.
class GlyphTiles {
public:
    explicit GlyphTiles(bool bold = false) { m_size = m_cell.Prepare(kMsGothic, bold); }

    const std::vector<float>& Tile(const std::string& piece, int n)
    {
        auto& tile = m_tiles[{piece, n}];
        if (!tile.empty()) {
            return tile;
        }
        m_cell.DrawText(piece);
        tile.resize(static_cast<std::size_t>(n * n));
        for (int ty = 0; ty < n; ++ty) {
            for (int tx = 0; tx < n; ++tx) {
                const int x0 = tx * m_size / n, x1 = (tx + 1) * m_size / n;
                const int y0 = ty * m_size / n, y1 = (ty + 1) * m_size / n;
                const int black = m_cell.CountBlack(x0, y0, x1 - x0, y1 - y0);
                const double ink = static_cast<double>(black) / std::max(1, (x1 - x0) * (y1 - y0));
                tile[static_cast<std::size_t>(ty * n + tx)] = static_cast<float>(255.0 * (1.0 - ink));
            }
        }
        return tile;
    }

private:
    MeasuringCell m_cell;
    int m_size = 0;
    std::map<std::pair<std::string, int>, std::vector<float>> m_tiles;
};

Plane DrawArt(const Document& art, int n, int columns, int rows, GlyphTiles& tiles)
{
    Plane p = MakePlane(columns * n, rows * n);
    for (int r = 0; r < rows && r < art.LineCount(); ++r) {
        const std::string line = art.Line(r);
        for (int c = 0; c < columns && 2 * static_cast<std::size_t>(c) + 1 < line.size(); ++c) {
            const std::vector<float>& tile = tiles.Tile(line.substr(2 * static_cast<std::size_t>(c), 2), n);
            for (int y = 0; y < n; ++y) {
                for (int x = 0; x < n; ++x) {
                    p.at(c * n + x, r * n + y) = tile[static_cast<std::size_t>(y * n + x)];
                }
            }
        }
    }
    return p;
}

// The art as the program draws it at `cell` pixels a character (RenderArtGrid on a white
// bitmap, as the export draws its grid), grey.
QImage RenderArtAt(const Document& art, int cell, int columns, int rows, bool bold)
{
    QImage image(columns * cell, rows * cell, QImage::Format_RGB888);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        PainterArtCanvas canvas(painter, 96);  // the export's bitmap: 96 dots an inch
        RenderArtGrid(canvas, image.width(), image.height(), art, ArtTypeface(kMsGothic, bold));
    }
    return image.convertToFormat(QImage::Format_Grayscale8);
}

// Along one axis, the source pixels each of `to` pixels covers when `from` pixels are spread
// over them, with the share of each (the shares of a pixel add up to 1).
struct Spans {
    std::vector<std::size_t> first;  // into pixel/weight, one more entry at the end
    std::vector<int> pixel;
    std::vector<float> weight;
};

Spans AreaSpans(int from, int to)
{
    Spans s;
    const double scale = static_cast<double>(from) / to;
    for (int j = 0; j < to; ++j) {
        s.first.push_back(s.pixel.size());
        const double lo = j * scale, hi = (j + 1) * scale;
        for (int p = static_cast<int>(std::floor(lo)); p < hi && p < from; ++p) {
            const double overlap = std::min(hi, p + 1.0) - std::max(lo, static_cast<double>(p));
            if (overlap > 0) {
                s.pixel.push_back(p);
                s.weight.push_back(static_cast<float>(overlap / scale));
            }
        }
    }
    s.first.push_back(s.pixel.size());
    return s;
}

// A grey picture brought to width x height, each pixel the area-weighted mean of those it covers.
Plane Resample(const QImage& grey, int width, int height)
{
    const Spans across = AreaSpans(grey.width(), width);
    const Spans down = AreaSpans(grey.height(), height);
    Plane rows = MakePlane(width, grey.height());
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* line = grey.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            float s = 0;
            for (std::size_t k = across.first[static_cast<std::size_t>(x)]; k < across.first[static_cast<std::size_t>(x) + 1]; ++k) {
                s += across.weight[k] * static_cast<float>(line[across.pixel[k]]);
            }
            rows.at(x, y) = s;
        }
    }
    Plane out = MakePlane(width, height);
    for (int y = 0; y < height; ++y) {
        for (std::size_t k = down.first[static_cast<std::size_t>(y)]; k < down.first[static_cast<std::size_t>(y) + 1]; ++k) {
            const float w = down.weight[k];
            for (int x = 0; x < width; ++x) {
                out.at(x, y) += w * rows.at(x, down.pixel[k]);
            }
        }
    }
    return out;
}

double StandardDeviation(const Plane& p)
{
    double sum = 0, squares = 0;
    for (const float v : p.v) {
        sum += v;
        squares += static_cast<double>(v) * v;
    }
    const double n = static_cast<double>(p.v.size());
    return std::sqrt(std::max(0.0, squares / n - (sum / n) * (sum / n)));
}

struct Scores {
    double ssimCell = 0, ssimHalf = 0, errorCell = 0, errorHalf = 0, edges = 0, contrast = 0;

    void Add(const Scores& s)
    {
        contrast += s.contrast;
        ssimCell += s.ssimCell;
        ssimHalf += s.ssimHalf;
        errorCell += s.errorCell;
        errorHalf += s.errorHalf;
        edges += s.edges;
    }
};

Scores Score(const Reference& cell, const Reference& half, const Plane& drawn, int n)
{
    Scores s;
    for (const bool isHalf : {false, true}) {
        const Reference& reference = isHalf ? half : cell;
        Plane a = Blur(drawn, isHalf ? n / 2.0 : n);
        if (!isHalf) {
            s.contrast = StandardDeviation(a) / std::max(1e-9, StandardDeviation(reference.blurred));
        }
        FitTones(a, reference.blurred);
        (isHalf ? s.ssimHalf : s.ssimCell) = Ssim(reference, a);
        (isHalf ? s.errorHalf : s.errorCell) = MeanAbsoluteError(reference.blurred, a);
        if (isHalf) {
            s.edges = EdgeAgreement(reference, a);
        }
    }
    return s;
}

QImage LoadPicture(const std::string& path)
{
    QString lower = QString::fromStdString(path).toLower();
    QImage image;
    if (lower.endsWith(".jpg") || lower.endsWith(".jpeg") || lower.endsWith(".bmp")) {
        image = LoadSourceImage(path).Image();
    } else {
        image.load(QString::fromStdString(path));
    }
    if (!image.isNull() && std::max(image.width(), image.height()) > 1600) {
        image = image.scaled(1600, 1600, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string montagePicture, montageOut;
    if (args.size() >= 3 && args[0] == "--montage") {
        montagePicture = args[1];
        montageOut = args[2];
        args.erase(args.begin(), args.begin() + 3);
    }
    std::string darkFile, boldFile;
    if (args.size() >= 2 && args[0] == "--dark") {
        darkFile = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.size() >= 2 && args[0] == "--bold") {
        boldFile = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.size() < 3) {
        std::fputs("usage: ArtQuality [--montage PICTURE OUT.png] [--dark DARK.dll] [--bold BOLD.dll] OLD.dll NEW.dll "
                   "PICTURE...\n",
                   stderr);
        return 2;
    }
    CharacterTable oldTable, newTable, darkTable, boldTable;
    LoadSetFile(oldTable, args[0]);
    LoadSetFile(newTable, args[1]);
    if (!darkFile.empty()) {
        LoadSetFile(darkTable, darkFile);
    }
    if (!boldFile.empty()) {
        LoadSetFile(boldTable, boldFile);
    }
    FinePickerCache cache, darkCache, boldCache(FinePickerCache::DefaultInkFolder(), {}, true);
    FinePicker& fine = cache.For(newTable);
    FinePicker* darkFine = darkFile.empty() ? nullptr : &darkCache.For(darkTable);
    FinePicker* boldFine = boldFile.empty() ? nullptr : &boldCache.For(boldTable);
    GlyphTiles tiles, boldTiles(true);
    // Each rule: its name, table, fine picker (null: the standard rule) and contrast.
    struct Rule {
        const char* name;
        const CharacterTable* table;
        FinePicker* fine;
        Contrast contrast;
        bool bold = false;  // measured and drawn in the bold weight
    };
    std::vector<Rule> rules = {{"standard, old table", &oldTable, nullptr, Contrast::Table},
                               {"standard, new table", &newTable, nullptr, Contrast::Table},
                               {"fine, new table", &newTable, &fine, Contrast::Table}};
    if (darkFine != nullptr) {
        rules.push_back({"standard, dark, full", &darkTable, nullptr, Contrast::Full});
        rules.push_back({"fine, dark table", &darkTable, darkFine, Contrast::Table});
    }
    if (boldFine != nullptr) {
        rules.push_back({"standard, bold, full", &boldTable, nullptr, Contrast::Full, true});
        rules.push_back({"fine, bold table", &boldTable, boldFine, Contrast::Table, true});
    }
    const int kRules = static_cast<int>(rules.size());
    // The drawings: 0 the 133-pixel measuring cell, else pixels a character; the last one the
    // export's cell, found per picture.
    constexpr int kDrawings = 5;
    const int fixedCells[kDrawings] = {0, 8, 12, 16, -1};
    const char* drawingNames[kDrawings] = {"133 px", "8 px", "12 px", "16 px", "export"};
    std::vector<std::array<Scores, kDrawings>> total(rules.size());
    int pictures = 0;
    std::printf("%-20s %9s %3s | %-20s | %-11s | ssim 1 cell | ssim 1/2 | tone err 1 | tone err 1/2 | edges | contrast\n", "picture",
                "size", "N", "rule", "drawing");
    for (std::size_t i = 2; i < args.size(); ++i) {
        const QImage image = LoadPicture(args[i]);
        if (image.isNull()) {
            std::fprintf(stderr, "cannot read %s\n", args[i].c_str());
            continue;
        }
        const SourcePicture picture(image, PictureKind::Bitmap);
        const int n = InitialBlockSize(ComputeBlockRange(image.width(), image.height(), kAutoUpperDivisor, kAutoLowerDivisor));
        const int columns = image.width() / n, rows = image.height() / n;
        Plane tones = MakePlane(columns * n, rows * n);
        for (int y = 0; y < tones.height; ++y) {
            for (int x = 0; x < tones.width; ++x) {
                tones.at(x, y) = static_cast<float>(PixelTone(picture.Pixel(x, y)));
            }
        }
        const Reference cellReference(tones, n, false);
        const Reference halfReference(tones, n / 2.0, true);
        const QSize exportSize = ArtPictureSize(columns, rows);
        const int exportCell = ComputeArtGeometry(columns, rows, exportSize.width(), exportSize.height()).cell;
        std::vector<Document> arts(rules.size());
        for (int rule = 0; rule < kRules; ++rule) {
            RandomGenerator random;
            random.Seed(12345);
            Document& art = arts[rule];
            const Rule& r = rules[static_cast<std::size_t>(rule)];
            ConvertPicture(picture, n, *r.table, random, art, {.fine = r.fine, .contrast = r.contrast});
            for (int d = 0; d < kDrawings; ++d) {
                const int cell = fixedCells[d] < 0 ? exportCell : fixedCells[d];
                const Plane drawn = cell == 0 ? DrawArt(art, n, columns, rows, r.bold ? boldTiles : tiles)
                                              : Resample(RenderArtAt(art, cell, columns, rows, r.bold), columns * n, rows * n);
                const Scores s = Score(cellReference, halfReference, drawn, n);
                char drawing[32];
                if (fixedCells[d] < 0) {
                    std::snprintf(drawing, sizeof(drawing), "export %d px", exportCell);
                } else {
                    std::snprintf(drawing, sizeof(drawing), "%s", drawingNames[d]);
                }
                std::printf("%-20.20s %4dx%-4d %3d | %-20s | %-11s | %11.4f | %8.4f | %10.2f | %12.2f | %5.3f | %8.3f\n",
                            rule == 0 && d == 0 ? ExtractFileName(args[i]).c_str() : "", image.width(), image.height(), n,
                            d == 0 ? r.name : "", drawing, s.ssimCell, s.ssimHalf, s.errorCell, s.errorHalf, s.edges,
                            s.contrast);
                total[static_cast<std::size_t>(rule)][static_cast<std::size_t>(d)].Add(s);
            }
        }
        std::fflush(stdout);
        ++pictures;
        if (args[i] == montagePicture) {
            // At most 40 x 30 cells around 45 % across and 30 % down, where a portrait's face
            // is, each rule's art drawn as the program draws it at 12 pixels a character.
            const int cropColumns = std::min(columns, 40), cropRows = std::min(rows, 30);
            const int left = std::clamp(columns * 45 / 100 - cropColumns / 2, 0, columns - cropColumns);
            const int top = std::clamp(rows * 30 / 100 - cropRows / 2, 0, rows - cropRows);
            const int cell = 12, gap = 12;
            QImage montage(kRules * cropColumns * cell + (kRules - 1) * gap, cropRows * cell, QImage::Format_Grayscale8);
            montage.fill(255);
            QPainter painter(&montage);
            for (int rule = 0; rule < kRules; ++rule) {
                Document crop;
                for (int r = top; r < top + cropRows; ++r) {
                    crop.Append(arts[static_cast<std::size_t>(rule)].Line(r).substr(2 * static_cast<std::size_t>(left), 2 * static_cast<std::size_t>(cropColumns)));
                }
                painter.drawImage(rule * (cropColumns * cell + gap), 0,
                                  RenderArtAt(crop, cell, cropColumns, cropRows, rules[static_cast<std::size_t>(rule)].bold));
            }
            painter.end();
            montage.save(QString::fromStdString(montageOut));
        }
    }
    if (pictures == 0) {
        return 1;
    }
    std::printf("\naverages over %d pictures (the export's cell differs from picture to picture)\n", pictures);
    std::printf("%-20s | %-8s | ssim 1 cell | ssim 1/2 | tone err 1 | tone err 1/2 | edges | contrast\n", "rule",
                "drawing");
    for (int rule = 0; rule < kRules; ++rule) {
        for (int d = 0; d < kDrawings; ++d) {
            const Scores& t = total[static_cast<std::size_t>(rule)][static_cast<std::size_t>(d)];
            std::printf("%-20s | %-8s | %11.4f | %8.4f | %10.2f | %12.2f | %5.3f | %8.3f\n",
                        d == 0 ? rules[static_cast<std::size_t>(rule)].name : "", drawingNames[d], t.ssimCell / pictures,
                        t.ssimHalf / pictures, t.errorCell / pictures, t.errorHalf / pictures, t.edges / pictures,
                        t.contrast / pictures);
        }
    }
    return 0;
}
