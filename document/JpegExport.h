#pragma once

#include "document/ArtRender.h"
#include "platform/Document.h"

#include <QImage>
#include <QSize>

#include <string>

// The JPEG export of the document page's "保存(&S)" button: the art rendered on a white
// 24-bit bitmap and written as a baseline colour JPEG of quality 90.

// 1280 x 960, or 960 x 1280 when the document has fewer columns than rows.
QSize ArtPictureSize(int cols, int rows);

// The document drawn on a new white RGB888 bitmap of ArtPictureSize (grid in gridFace,
// caption naming sourceName).
// `progress` as RenderArt takes it.
QImage RenderArtPicture(const Document& doc, const ArtTypeface& gridFace, const std::string& sourceName,
                        const ArtProgress& progress = {});

// Encodes an image as libjpeg's defaults for 3-component RGB input with quality 90, baseline
// forced: JFIF, YCbCr with the colour components subsampled 2 x 2, standard Huffman tables,
// sequential. A libjpeg failure raises "JPEG エラー #%d" with its message code.
std::string EncodeJpeg(const QImage& image);

// The export's file name: the name panel's text with "_P.Jpg" in place of its extension
// ("Panel17" gives "Panel17_P.Jpg", "cat.bmp" gives "cat_P.Jpg").
std::string ArtExportFileName(const std::string& namePanelText);

// The whole export: renders, encodes and writes the picture to ArtExportFileName
// (namePanelText), creating or replacing it, and returns that name. A document without lines
// writes nothing and returns "". Raises "ファイル %s を作成できません" when the file cannot
// be created; nothing is written then.
std::string ExportArtJpeg(const Document& doc, const ArtTypeface& gridFace,
                          const std::string& namePanelText, const std::string& sourceName);
