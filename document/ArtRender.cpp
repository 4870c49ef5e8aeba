#include "document/ArtRender.h"

#include "platform/Numbers.h"
#include "platform/FontSubstitution.h"
#include "platform/IntText.h"
#include "platform/ShiftJis.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// The sample character whose height decides the grid font: "問", full-width.
const char* const kSampleChar = "問";
const char* const kSignature = "★Velkoria";

// 0.023809524 as written, slightly above 1/42; the margin is computed in extended precision.
constexpr long double kMarginFactor = 0.023809524L;

}  // namespace

ArtGeometry ComputeArtGeometry(int cols, int rows, int width, int height)
{
    ArtGeometry g;
    const int shorter = width < height ? width : height;
    g.margin = static_cast<int>(RoundEven(static_cast<long double>(shorter) * kMarginFactor));
    g.captionHeight = g.margin / 2;
    const int availableWidth = width - 2 * g.margin;
    const int availableHeight = height - 2 * g.margin;
    // The surface is wider than the grid when aw / ah > cols / rows: the height limits the
    // cells. With cols = 0 there is no width to divide, so the height decides as well.
    const long double surfaceRatio = static_cast<long double>(availableWidth) / availableHeight;
    const long double gridRatio = static_cast<long double>(cols) / rows;
    if (surfaceRatio > gridRatio || cols == 0) {
        g.cell = availableHeight / rows;
    } else {
        g.cell = availableWidth / cols;
    }
    g.left = (width - cols * g.cell) / 2;
    g.top = (height - rows * g.cell) / 2;
    return g;
}

ArtGridArea ComputeArtGridArea(int cols, int rows, int width, int height)
{
    const ArtGeometry g = ComputeArtGeometry(cols, rows, width, height);
    if (g.cell > 0 || cols == 0) {
        return {g.left, g.top, cols * g.cell, rows * g.cell};
    }
    const long long availableWidth = width - 2 * g.margin;
    const long long availableHeight = height - 2 * g.margin;
    if (availableWidth <= 0 || availableHeight <= 0) {
        return {g.left, g.top, 0, 0};
    }
    long long gridWidth = availableWidth;
    long long gridHeight = availableHeight;
    // The same comparison as the cell's, aw / ah > cols / rows, without a division.
    if (availableWidth * rows > availableHeight * cols) {
        gridWidth = std::clamp((2 * cols * availableHeight + rows) / (2LL * rows), 1LL, availableWidth);
    } else {
        gridHeight = std::clamp((2 * rows * availableWidth + cols) / (2LL * cols), 1LL, availableHeight);
    }
    const int w = static_cast<int>(gridWidth);
    const int h = static_cast<int>(gridHeight);
    return {(width - w) / 2, (height - h) / 2, w, h};
}

int ArtColumns(const Document& doc)
{
    // The whole line, not the first 4096 bytes that line reading gives: a wide art keeps
    // all its columns.
    return static_cast<int>(doc.LineLength(0) / 2);
}

int ArtRows(const Document& doc)
{
    return doc.LineCount();
}

std::string ArtSourceName(const std::string& documentName, const std::string& pictureName)
{
    return documentName.find('*') != std::string::npos ? pictureName : documentName;
}

std::string ArtCaption(const std::string& name, int cols, int rows)
{
    return "File:" + name + " Size:" + IntToStr(cols) + "*" + IntToStr(rows) + " " + kSignature;
}

int FitFontHeight(ArtCanvas& canvas, const std::string& fontName, int cell)
{
    ArtFont font{fontName, 1, kArtBlack};
    int measured = canvas.TextHeight(kSampleChar, font);
    if (measured < cell) {
        do {
            ++font.height;
            measured = canvas.TextHeight(kSampleChar, font);
        } while (measured <= cell);
    }
    return font.height - 1;
}

namespace {

// The average ink of each character of a grid, measured once per distinct character.
class InkOfCells {
public:
    InkOfCells(ArtCanvas& canvas, const ArtTypeface& gridFace)
        : m_canvas(canvas),
          m_font{gridFace.name, FitFontHeight(canvas, gridFace.name, kInkMeasureCell), kArtBlack, gridFace.bold},
          m_pairs(1 << 16, kUnknown),
          m_singles(1 << 8, kUnknown)
    {
    }

    // The ink of the piece of line at byte 2c: two bytes, or the line's odd last byte alone.
    double At(std::string_view line, std::size_t at)
    {
        const auto first = static_cast<unsigned char>(line[at]);
        if (at + 1 < line.size()) {
            const auto second = static_cast<unsigned char>(line[at + 1]);
            double& ink = m_pairs[static_cast<std::size_t>(first) << 8 | second];
            if (ink == kUnknown) {
                ink = Measure(std::string(line.substr(at, 2)));
            }
            return ink;
        }
        double& ink = m_singles[first];
        if (ink == kUnknown) {
            ink = Measure(std::string(line.substr(at, 1)));
        }
        return ink;
    }

private:
    static constexpr double kUnknown = -1.0;

    double Measure(const std::string& piece)
    {
        return std::clamp(m_canvas.InkShare(SjisToUtf8(piece), m_font, kInkMeasureCell), 0.0, 1.0);
    }

    ArtCanvas& m_canvas;
    ArtFont m_font;
    std::vector<double> m_pairs;
    std::vector<double> m_singles;
};

// The pixels one cell of a grid scaled by `scale` pixels per cell covers along one axis,
// with the length of each overlap in pixels. Worked out for each cell when it is drawn, not
// kept for all: an art of 10 million rows, or of one row of 100 million characters, would
// need 16 bytes a cell for the table alone.
class CellSpans {
public:
    CellSpans(int cells, int pixels) : m_scale(static_cast<double>(pixels) / cells), m_pixels(pixels) {}

    // Calls f(pixel, overlap) for each pixel cell i covers, left to right (top to bottom).
    template <typename F>
    void ForEach(int i, F&& f) const
    {
        const double from = i * m_scale;
        const double to = (i + 1) * m_scale;
        for (int p = static_cast<int>(std::floor(from)); p < to && p < m_pixels; ++p) {
            const double overlap = std::min(to, p + 1.0) - std::max(from, static_cast<double>(p));
            if (overlap > 0) {
                f(p, overlap);
            }
        }
    }

private:
    double m_scale;
    int m_pixels;
};

// Rows of the grey picture are handed to the canvas in bands of this many pixel rows, so a
// printer page's grid never needs a whole second picture in memory.
constexpr int kGreyBandRows = 256;

// Paints the grid area as the area-weighted average ink of the cells over each pixel. Rows of
// the document are read in order and each pixel row is sent as soon as no later grid row
// reaches it.
void ReportRow(const ArtProgress& progress, int row, int rows)
{
    if (progress) {
        progress(static_cast<int>((row + 1LL) * 100 / rows));
    }
}

void PaintInk(ArtCanvas& canvas, const Document& doc, int cols, int rows, const ArtGridArea& area,
              const ArtTypeface& gridFace, const ArtProgress& progress)
{
    if (area.width <= 0 || area.height <= 0) {
        return;
    }
    InkOfCells ink(canvas, gridFace);
    const CellSpans across(cols, area.width);
    const CellSpans down(rows, area.height);
    const auto width = static_cast<std::size_t>(area.width);

    std::vector<double> rowInk(width);
    std::vector<std::pair<int, double>> rowSpans;  // the pixel rows grid row r covers
    std::deque<std::vector<double>> pending;  // pixel rows from pendingTop on, still summing
    int pendingTop = 0;
    std::vector<std::uint8_t> band;
    int bandTop = 0;

    auto flushBand = [&]() {
        if (!band.empty()) {
            const int bandRows = static_cast<int>(band.size() / width);
            canvas.DrawGreys(area.left, area.top + bandTop, area.width, bandRows, band);
            bandTop += bandRows;
            band.clear();
        }
    };
    auto finishRowsBefore = [&](int pixelRow) {
        while (pendingTop < pixelRow) {
            if (pending.empty()) {
                pending.emplace_back(width, 0.0);
            }
            for (const double sum : pending.front()) {
                // The weights of a pixel add up to its area, one.
                const double grey = 255.0 * (1.0 - std::min(sum, 1.0));
                band.push_back(static_cast<std::uint8_t>(std::lround(grey)));
            }
            pending.pop_front();
            ++pendingTop;
            if (static_cast<int>(band.size() / width) == kGreyBandRows) {
                flushBand();
            }
        }
    };

    for (int r = 0; r < rows; ++r) {
        const std::string_view line = doc.FullLine(r);
        const int drawn = std::min(cols, static_cast<int>((line.size() + 1) / 2));
        std::fill(rowInk.begin(), rowInk.end(), 0.0);
        bool inked = false;
        for (int c = 0; c < drawn; ++c) {
            const double cellInk = ink.At(line, static_cast<std::size_t>(c) * 2);
            if (cellInk <= 0) {
                continue;
            }
            inked = true;
            across.ForEach(c, [&](int pixel, double weight) { rowInk[static_cast<std::size_t>(pixel)] += cellInk * weight; });
        }
        ReportRow(progress, r, rows);
        rowSpans.clear();
        down.ForEach(r, [&](int pixel, double weight) { rowSpans.emplace_back(pixel, weight); });
        if (!rowSpans.empty()) {
            finishRowsBefore(rowSpans.front().first);
        }
        if (!inked) {
            continue;
        }
        for (const auto& [pixel, w] : rowSpans) {
            const auto index = static_cast<std::size_t>(pixel - pendingTop);
            while (pending.size() <= index) {
                pending.emplace_back(width, 0.0);
            }
            std::vector<double>& target = pending[index];
            for (std::size_t p = 0; p < width; ++p) {
                target[p] += rowInk[p] * w;
            }
        }
    }
    finishRowsBefore(area.height);
    flushBand();
}

// Draws the grid character by character in cells of `cell` pixels from (left, top).
void DrawCells(ArtCanvas& canvas, const Document& doc, int cols, int rows, int left, int top, int cell,
               const ArtTypeface& gridFace, const ArtProgress& progress)
{
    const ArtFont gridFont{gridFace.name, FitFontHeight(canvas, gridFace.name, cell), kArtBlack, gridFace.bold};
    // A grid repeats a few hundred distinct characters; convert each pair of bytes once.
    std::unordered_map<std::string, std::string> utf8Cells;
    for (int r = 0; r < rows; ++r) {
        const std::string_view line = doc.FullLine(r);
        const int drawn = std::min(cols, static_cast<int>((line.size() + 1) / 2));
        for (int c = 0; c < drawn; ++c) {
            // Two bytes from byte 2c (0-based); the line's odd last byte alone.
            const std::string piece(line.substr(static_cast<std::size_t>(c) * 2, 2));
            auto found = utf8Cells.find(piece);
            if (found == utf8Cells.end()) {
                found = utf8Cells.emplace(piece, SjisToUtf8(piece)).first;
            }
            canvas.DrawText(left + c * cell, top + r * cell, found->second, gridFont);
        }
        ReportRow(progress, r, rows);
    }
}

}  // namespace

QSize ArtGridSize(int cols, int rows, int width, int height)
{
    if (cols <= 0 || rows <= 0 || width <= 0 || height <= 0) {
        return {0, 0};
    }
    const int cell = std::min(width / cols, height / rows);
    if (cell >= kLegibleCell) {
        return {cols * cell, rows * cell};
    }
    // The whole box, shrunk on one side to the grid's proportions.
    if (static_cast<long long>(width) * rows > static_cast<long long>(height) * cols) {
        return {std::max(1, static_cast<int>((2LL * cols * height + rows) / (2LL * rows))), height};
    }
    return {width, std::max(1, static_cast<int>((2LL * rows * width + cols) / (2LL * cols)))};
}

void RenderArtGrid(ArtCanvas& canvas, int width, int height, const Document& doc, const ArtTypeface& gridFace,
                   const ArtProgress& progress)
{
    const int cols = ArtColumns(doc);
    const int rows = ArtRows(doc);
    if (cols <= 0 || rows <= 0 || width <= 0 || height <= 0) {
        return;
    }
    const int cell = std::min(width / cols, height / rows);
    if (cell < kLegibleCell) {
        PaintInk(canvas, doc, cols, rows, ArtGridArea{0, 0, width, height}, gridFace, progress);
    } else {
        DrawCells(canvas, doc, cols, rows, 0, 0, cell, gridFace, progress);
    }
}

void RenderArt(ArtCanvas& canvas, int width, int height, bool toPrinter, const Document& doc,
               const ArtTypeface& gridFace, const std::string& sourceName, const ArtProgress& progress,
               bool caption)
{
    if (!toPrinter) {
        // The bitmap's rectangle rule leaves the last column and row out; the bitmap starts
        // white, so the whole surface ends up white.
        canvas.FillRect(0, 0, width - 1, height - 1, kArtWhite);
    }
    const int cols = ArtColumns(doc);
    const int rows = ArtRows(doc);
    if (rows == 0) {
        return;
    }
    const ArtGeometry g = ComputeArtGeometry(cols, rows, width, height);
    const ArtGridArea area = ComputeArtGridArea(cols, rows, width, height);
    if (cols > 0 && g.cell < kLegibleCell) {
        PaintInk(canvas, doc, cols, rows, area, gridFace, progress);
    } else {
        DrawCells(canvas, doc, cols, rows, g.left, g.top, g.cell, gridFace, progress);
    }

    if (!caption) {
        return;
    }
    const std::string captionText = ArtCaption(sourceName, cols, rows);
    const ArtFont captionFont{kMsPMincho, g.captionHeight, kArtBlack};
    const int right = area.left + area.width;
    canvas.DrawText(right - canvas.TextWidth(captionText, captionFont), area.top + area.height, captionText,
                    captionFont);
}
