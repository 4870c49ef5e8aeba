#pragma once

#include "document/ArtPictures.h"
#include "platform/Document.h"

#include <optional>
#include <string>

// The forms tessarune-cli convert writes the art in: its own text and HTML, and the drawn
// kinds of document/ArtPictures.h.

enum class ArtFormat { Text, Html, Png, Jpg, Pdf };

// The drawn kind a format maps to; none for text and HTML.
std::optional<ArtPictureKind> DrawnKind(ArtFormat format);

// How the art's text is written.
struct TextStyle {
    bool utf8 = false;  // false: the Shift-JIS bytes the program saves
    bool crlf = true;   // line ends CR LF, or LF
};

// Makes what drawing needs (fonts and painting need a GUI application, though no window is
// shown). Call from the main thread before any art is drawn.
void PrepareArtDrawing();

// The art in the chosen form. `sjisArt` is the document's text: Shift-JIS lines each ended by
// CR LF. `sourceName` is the name the caption gives ("File:NAME Size:COLS*ROWS ★Velkoria").
// - Text: the lines in the text style.
// - Html: a whole UTF-8 page, the art in a <pre> block in the fonts "IPAGothic", "MS Gothic",
//   monospace, and the caption under it; lines end as the text style says.
// - Png, Jpg, Pdf: the art drawn as the export draws it (every character in its own square
//   cell, the caption under the grid) at the DrawSize; a JPEG as the export encodes it,
//   a PDF of one page of that size at 96 pixels an inch. An art without lines draws a white
//   picture. A picture over 2^28 pixels raises
//   "画像の大きさ %d x %d は大きすぎます (上限 268435456 画素)".
// `bold` draws the art in its bold weight (a page asks for font-weight: bold).
// Drawing is done by one thread at a time.
std::string ArtInFormat(const std::string& sjisArt, ArtFormat format, const TextStyle& style, const DrawSize& size,
                        const std::string& sourceName, bool bold = false);

// The art drawn as the kind at the DrawSize (DrawnPictureSize), through ArtPictureFile with
// the caption, in the program's grid font, regular or bold. Drawing is done by one thread at
// a time.
std::string DrawnArtFile(const Document& doc, ArtPictureKind kind, const DrawSize& size, const std::string& sourceName,
                         bool bold);
