// Scores character art against its picture, for the standard picking rule with an old and a
// new set file and for the fine rule with the new one.
//
// usage: ArtQuality [--montage PICTURE OUT.png] OLD.dll NEW.dll PICTURE...
//
// Each picture (bigger ones first scaled to 1600 pixels on the longer side) is converted at
// the block size N the window starts with for it. The art is drawn back in the measuring
// font: each character's glyph on the measuring cell, its 133 x 133 square averaged down to
// N x N pixels, so a cell inking 40 % becomes tone 255 x 0.6. Picture and drawing are both
// blurred (Gaussian, sigma one cell and half a cell), the drawing's tones fitted to the
// picture's by one least-squares line per picture and rule (no character inks 100 %), and
// compared by SSIM (11 x 11 Gaussian window, sigma 1.5), mean absolute tone error, and the
// agreement of edge directions: mean cos 2(angle difference) of the Sobel gradients at the
// picture's strongest 5 % of edges (after the half-cell blur), 1 when every edge runs the
// same way in the art, 0 for no relation.
//
// --montage also writes part of one picture's art side by side, each character drawn in a
// 10-pixel cell so the characters can be told apart: old table, new table, fine rule.

#include "convert/BlockRange.h"
#include "convert/Conversion.h"
#include "convert/FinePicker.h"
#include "picture/SourceImageLoader.h"
#include "picture/Tone.h"
#include "platform/Document.h"
#include "glyph/FinePickerCache.h"
#include "glyph/MeasuringCell.h"
#include "platform/FileNames.h"
#include "table/CharacterTable.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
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

double Ssim(const Plane& x, const Plane& y)
{
    Plane xx = MakePlane(x.width, x.height);
    Plane yy = xx;
    Plane xy = xx;
    for (std::size_t i = 0; i < x.v.size(); ++i) {
        xx.v[i] = x.v[i] * x.v[i];
        yy.v[i] = y.v[i] * y.v[i];
        xy.v[i] = x.v[i] * y.v[i];
    }
    const Plane mx = Blur(x, 1.5), my = Blur(y, 1.5), mxx = Blur(xx, 1.5), myy = Blur(yy, 1.5), mxy = Blur(xy, 1.5);
    const double c1 = (0.01 * 255) * (0.01 * 255);
    const double c2 = (0.03 * 255) * (0.03 * 255);
    double sum = 0;
    for (std::size_t i = 0; i < x.v.size(); ++i) {
        const double ux = mx.v[i], uy = my.v[i];
        const double vx = mxx.v[i] - ux * ux, vy = myy.v[i] - uy * uy, cxy = mxy.v[i] - ux * uy;
        sum += ((2 * ux * uy + c1) * (2 * cxy + c2)) / ((ux * ux + uy * uy + c1) * (vx + vy + c2));
    }
    return sum / static_cast<double>(x.v.size());
}

void Sobel(const Plane& p, int x, int y, double& gx, double& gy)
{
    const auto v = [&](int dx, int dy) { return static_cast<double>(p.at(x + dx, y + dy)); };
    gx = (v(1, -1) + 2 * v(1, 0) + v(1, 1)) - (v(-1, -1) + 2 * v(-1, 0) + v(-1, 1));
    gy = (v(-1, 1) + 2 * v(0, 1) + v(1, 1)) - (v(-1, -1) + 2 * v(0, -1) + v(1, -1));
}

double EdgeAgreement(const Plane& picture, const Plane& art)
{
    std::vector<std::pair<double, std::size_t>> strength;
    for (int y = 1; y + 1 < picture.height; ++y) {
        for (int x = 1; x + 1 < picture.width; ++x) {
            double gx = 0, gy = 0;
            Sobel(picture, x, y, gx, gy);
            strength.emplace_back(gx * gx + gy * gy, static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) + static_cast<std::size_t>(x));
        }
    }
    const std::size_t keep = std::max<std::size_t>(1, strength.size() / 20);
    std::nth_element(strength.begin(), strength.begin() + static_cast<std::ptrdiff_t>(keep), strength.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    double sum = 0;
    for (std::size_t i = 0; i < keep; ++i) {
        const int x = static_cast<int>(strength[i].second % static_cast<std::size_t>(picture.width));
        const int y = static_cast<int>(strength[i].second / static_cast<std::size_t>(picture.width));
        double px = 0, py = 0, ax = 0, ay = 0;
        Sobel(picture, x, y, px, py);
        Sobel(art, x, y, ax, ay);
        const double pa = std::atan2(py, px);
        const double aa = std::atan2(ay, ax);
        sum += (ax == 0 && ay == 0) ? 0.0 : std::cos(2 * (pa - aa));
    }
    return sum / static_cast<double>(keep);
}

// Glyphs of the measuring font averaged down to n x n tones, per character.
class GlyphTiles {
public:
    GlyphTiles() { m_size = m_cell.Prepare(); }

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

struct Scores {
    double ssimCell = 0, ssimHalf = 0, errorCell = 0, errorHalf = 0, edges = 0;
};

Scores Score(const Plane& picture, const Plane& drawn, int n)
{
    Scores s;
    for (const bool half : {false, true}) {
        const double sigma = half ? n / 2.0 : n;
        const Plane p = Blur(picture, sigma);
        Plane a = Blur(drawn, sigma);
        FitTones(a, p);
        (half ? s.ssimHalf : s.ssimCell) = Ssim(p, a);
        (half ? s.errorHalf : s.errorCell) = MeanAbsoluteError(p, a);
        if (half) {
            s.edges = EdgeAgreement(p, a);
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

QImage ToImage(const Plane& p)
{
    QImage image(p.width, p.height, QImage::Format_Grayscale8);
    for (int y = 0; y < p.height; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < p.width; ++x) {
            line[x] = static_cast<uchar>(std::clamp(p.at(x, y), 0.0F, 255.0F));
        }
    }
    return image;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string montagePicture, montageOut;
    if (args.size() >= 3 && args[0] == "--montage") {
        montagePicture = args[1];
        montageOut = args[2];
        args.erase(args.begin(), args.begin() + 3);
    }
    if (args.size() < 3) {
        std::fputs("usage: ArtQuality [--montage PICTURE OUT.png] OLD.dll NEW.dll PICTURE...\n", stderr);
        return 2;
    }
    CharacterTable oldTable, newTable;
    LoadSetFile(oldTable, args[0]);
    LoadSetFile(newTable, args[1]);
    FinePickerCache cache;
    FinePicker& fine = cache.For(newTable);
    GlyphTiles tiles;
    const char* names[3] = {"standard, old table", "standard, new table", "fine, new table"};
    Scores total[3];
    int pictures = 0;
    std::printf("%-28s %5s %5s | %-20s | ssim 1 cell | ssim 1/2 | tone err 1 | tone err 1/2 | edges\n", "picture", "size", "N", "rule");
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
        Plane drawn[3];
        Document arts[3];
        for (int rule = 0; rule < 3; ++rule) {
            RandomGenerator random;
            random.Seed(12345);
            Document& art = arts[rule];
            ConvertPicture(picture, n, rule == 0 ? oldTable : newTable, random, art, rule == 2 ? &fine : nullptr);
            drawn[rule] = DrawArt(art, n, columns, rows, tiles);
            const Scores s = Score(tones, drawn[rule], n);
            std::printf("%-28.28s %5dx%-5d %3d | %-20s | %11.4f | %8.4f | %10.2f | %12.2f | %5.3f\n",
                        rule == 0 ? ExtractFileName(args[i]).c_str() : "", image.width(), image.height(), n, names[rule],
                        s.ssimCell, s.ssimHalf, s.errorCell, s.errorHalf, s.edges);
            total[rule].ssimCell += s.ssimCell;
            total[rule].ssimHalf += s.ssimHalf;
            total[rule].errorCell += s.errorCell;
            total[rule].errorHalf += s.errorHalf;
            total[rule].edges += s.edges;
        }
        std::fflush(stdout);
        ++pictures;
        if (args[i] == montagePicture) {
            // At most 56 x 42 cells around 45 % across and 30 % down, where a portrait's face is.
            const int cropColumns = std::min(columns, 56), cropRows = std::min(rows, 42);
            const int left = std::clamp(columns * 45 / 100 - cropColumns / 2, 0, columns - cropColumns);
            const int top = std::clamp(rows * 30 / 100 - cropRows / 2, 0, rows - cropRows);
            const int cell = 10, gap = 12;
            QImage montage(3 * cropColumns * cell + 2 * gap, cropRows * cell, QImage::Format_Grayscale8);
            montage.fill(255);
            QPainter painter(&montage);
            for (int rule = 0; rule < 3; ++rule) {
                Document crop;
                for (int r = top; r < top + cropRows; ++r) {
                    crop.Append(arts[rule].Line(r).substr(2 * static_cast<std::size_t>(left), 2 * static_cast<std::size_t>(cropColumns)));
                }
                painter.drawImage(rule * (cropColumns * cell + gap), 0, ToImage(DrawArt(crop, cell, cropColumns, cropRows, tiles)));
            }
            painter.end();
            montage.save(QString::fromStdString(montageOut));
        }
    }
    if (pictures == 0) {
        return 1;
    }
    std::printf("\naverages over %d pictures\n", pictures);
    for (int rule = 0; rule < 3; ++rule) {
        std::printf("%-20s | ssim 1 cell %.4f | ssim 1/2 %.4f | tone err 1 %.2f | tone err 1/2 %.2f | edges %.3f\n",
                    names[rule], total[rule].ssimCell / pictures, total[rule].ssimHalf / pictures,
                    total[rule].errorCell / pictures, total[rule].errorHalf / pictures, total[rule].edges / pictures);
    }
    return 0;
}
