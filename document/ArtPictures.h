#pragma once

#include "document/ArtRender.h"
#include "platform/Document.h"

#include <QImage>

#include <string>

// The art drawn as a picture file of a chosen size and kind: the export's drawing (every
// character in its own square cell, the caption under the grid) on a surface of any size,
// written as JPEG, PNG or a one-page PDF. This is the one dispatch of the drawn kinds: the
// document page's options dialog, tessarune-cli convert's drawn formats and its render
// command all draw through ArtPictureFile, sized by DrawnPictureSize.

// The drawn kinds; tessarune-cli's --format png, jpg and pdf map to them.
enum class ArtPictureKind { Jpeg, Png, Pdf };

// A bitmap has no resolution of its own; the default font height assumes the screen's, and a
// PDF page is laid out at the same resolution (a picture of W x H pixels is a page of
// W/96 x H/96 inches).
inline constexpr int kArtPictureDotsPerInch = 96;

struct ArtPictureOptions {
    int width = 1280;  // pixels
    int height = 960;  // pixels
    ArtPictureKind kind = ArtPictureKind::Jpeg;
    bool caption = true;  // "File:NAME Size:COLS*ROWS ★Velkoria" under the grid
};

// The art on a new white RGB888 bitmap of width x height. A null image when the bitmap
// cannot be allocated. `progress` as RenderArt takes it.
QImage DrawArtPicture(const Document& doc, int width, int height, const ArtTypeface& gridFace,
                      const std::string& sourceName, bool caption = true, const ArtProgress& progress = {});

// A one-page PDF of width/96 x height/96 inches with the art drawn on it as on the bitmap;
// `creator` names the program in the file's information.
std::string DrawArtPdf(const Document& doc, int width, int height, const ArtTypeface& gridFace,
                       const std::string& sourceName, const std::string& creator, bool caption = true,
                       const ArtProgress& progress = {});

// Qt's PNG writer with its defaults.
std::string EncodePng(const QImage& image);

// The file's bytes for the options: drawn, then encoded as the export encodes (JPEG quality
// 90) or as PNG or PDF. Raises "画像の大きさ %d x %d は大きすぎます (上限 268435456 画素)"
// for a size over 2^28 pixels, or under one pixel a side, or a bitmap that cannot be made.
std::string ArtPictureFile(const Document& doc, const ArtPictureOptions& options, const ArtTypeface& gridFace,
                           const std::string& sourceName, const std::string& creator,
                           const ArtProgress& progress = {});

// "画像の大きさ %d x %d は大きすぎます (上限 268435456 画素)" for width x height.
std::string ArtPictureTooLargeMessage(long long width, long long height);

// The size of a drawn art as asked. Both 0: the export's rule (1280 x 960, or 960 x 1280 for
// an art of fewer columns than rows); cell > 0: the whole art at that many pixels a
// character, with the export's margins and caption around it; else width x height.
struct DrawSize {
    int width = 0;
    int height = 0;
    int cell = 0;
};

// The picture size a DrawSize gives an art of cols x rows (rows >= 1), or raises the
// too-large message above.
void DrawnPictureSize(const DrawSize& size, int cols, int rows, int& width, int& height);

// The name the export gives the kind: the name panel's text with "_P.Jpg" (as the export
// button writes), "_P.png" or "_P.pdf" in place of its extension.
std::string ArtPictureFileName(const std::string& namePanelText, ArtPictureKind kind);
