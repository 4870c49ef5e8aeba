#pragma once

#include "document/ArtCanvas.h"
#include "platform/Document.h"

#include <QSize>

#include <functional>
#include <string>

// Drawing a document as a picture: every double-byte character in its own square cell of a
// grid centred on the surface, with a caption under the grid's right end. All sizes are
// pixels of the surface (bitmap pixels or printer device pixels).

// Where the grid lies on a surface of width x height for a document of cols x rows.
struct ArtGeometry {
    int margin = 0;         // m = Round(min(W, H) x 0.023809524)
    int captionHeight = 0;  // m div 2
    int cell = 0;           // side of one square cell; 0 when the grid has more cells than pixels
    int left = 0;           // x0
    int top = 0;            // y0

    bool operator==(const ArtGeometry&) const = default;
};

// rows must be at least 1.
ArtGeometry ComputeArtGeometry(int cols, int rows, int width, int height);

// Cells of fewer pixels than this are too small for any font to draw legibly: RenderArt
// paints each such cell as its character's average ink instead of drawing the character.
inline constexpr int kLegibleCell = 4;
// The cell side, in pixels, at which a character's average ink is measured: large enough for
// the glyph's strokes to keep their weight, as the art looks from afar.
inline constexpr int kInkMeasureCell = 32;

// The pixels the grid covers: [left, left + width) x [top, top + height). With a cell of at
// least one pixel (or no columns) this is the geometry's cols x s by rows x s block at
// (x0, y0). When the grid has more cells than the available area has pixels (s = 0), the grid
// is scaled down to fit the available area instead, keeping its proportions (one side fills
// aw or ah, the other is rounded to the nearest pixel), and centred on the surface.
struct ArtGridArea {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    bool operator==(const ArtGridArea&) const = default;
};

ArtGridArea ComputeArtGridArea(int cols, int rows, int width, int height);

// Columns = byte length of line 0 div 2 (an odd last byte does not count); rows = line count.
int ArtColumns(const Document& doc);
int ArtRows(const Document& doc);

// The name the caption and the print job carry: the document name box's text, or the picture
// name box's text as soon as the document's contains "*" (its mask, no document chosen).
std::string ArtSourceName(const std::string& documentName, const std::string& pictureName);

// "File:" + name + " Size:" + cols + "*" + rows + " ★Velkoria", UTF-8.
std::string ArtCaption(const std::string& name, int cols, int rows);

// The font height (cell height) for a grid cell of the given side: one less than the first
// height, counting from 2, at which "問" is taller than the cell. 0 (the surface's default
// height) when "問" at height 1 already fills the cell, which includes cell 0.
int FitFontHeight(ArtCanvas& canvas, const std::string& fontName, int cell);

// Draws the document on a surface of width x height: on a bitmap (toPrinter false) first
// paints it white; then the grid in gridFace, black, each cell's two bytes at its
// top-left corner, and the caption for sourceName in "ＭＳ Ｐ明朝" at the caption height with
// its right end at the grid's right edge and its top at the grid's bottom. A document
// without lines draws nothing beyond the white.
//
// Cells smaller than kLegibleCell are not drawn as characters: the grid area is painted as a
// grey picture in which every pixel is the area-weighted average of the ink of the cells it
// covers, each character's ink being its InkShare at kInkMeasureCell (an empty or missing
// cell has none). Cells of kLegibleCell pixels and more are drawn character by character.
//
// `progress`, when given, hears the share of grid rows drawn (0..100) after each row; it may
// throw to stop the drawing, which leaves the surface half drawn. Without `caption` the grid
// is drawn where it always is and the caption's line is left white.
using ArtProgress = std::function<void(int percent)>;
void RenderArt(ArtCanvas& canvas, int width, int height, bool toPrinter, const Document& doc,
               const ArtTypeface& gridFace, const std::string& sourceName, const ArtProgress& progress = {},
               bool caption = true);

// The grid alone, as large as it fits a box of width x height pixels: square cells of a whole
// number of pixels when they are kLegibleCell or more, else the whole box shrunk on one side
// to the grid's proportions (where the cells are painted as their ink). 0 x 0 for no grid.
QSize ArtGridSize(int cols, int rows, int width, int height);
// Draws the document's grid alone (no margin, no caption) on a surface of ArtGridSize, from
// its top-left corner, as RenderArt draws a grid: character by character in cells of
// kLegibleCell pixels or more, else as the ink of its cells. The surface is not painted first.
void RenderArtGrid(ArtCanvas& canvas, int width, int height, const Document& doc, const ArtTypeface& gridFace,
                   const ArtProgress& progress = {});
