#include "document/ArtRender.h"

#include "platform/Numbers.h"
#include "platform/FontSubstitution.h"
#include "platform/IntText.h"
#include "platform/ShiftJis.h"

#include <algorithm>
#include <unordered_map>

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

void RenderArt(ArtCanvas& canvas, int width, int height, bool toPrinter, const Document& doc,
               const std::string& gridFontName, const std::string& sourceName)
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
    const ArtFont gridFont{gridFontName, FitFontHeight(canvas, gridFontName, g.cell), kArtBlack};

    // A grid repeats a few hundred distinct characters; convert each pair of bytes once.
    std::unordered_map<std::string, std::string> utf8Cells;
    for (int r = 0; r < rows; ++r) {
        const std::string& line = doc.FullLine(r);
        const int drawn = std::min(cols, static_cast<int>((line.size() + 1) / 2));
        for (int c = 0; c < drawn; ++c) {
            // Two bytes from byte 2c (0-based); the line's odd last byte alone.
            const std::string piece = line.substr(static_cast<std::size_t>(c) * 2, 2);
            auto found = utf8Cells.find(piece);
            if (found == utf8Cells.end()) {
                found = utf8Cells.emplace(piece, SjisToUtf8(piece)).first;
            }
            canvas.DrawText(g.left + c * g.cell, g.top + r * g.cell, found->second, gridFont);
        }
    }

    const std::string caption = ArtCaption(sourceName, cols, rows);
    const ArtFont captionFont{kMsPMincho, g.captionHeight, kArtBlack};
    const int right = g.left + cols * g.cell;
    canvas.DrawText(right - canvas.TextWidth(caption, captionFont), g.top + rows * g.cell, caption,
                    captionFont);
}
