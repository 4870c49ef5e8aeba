#pragma once

#include <QImage>

#include <string>

// Pictures read by the platform's image readers rather than by the program's own decoders:
// PNG, GIF (its first frame), WebP, TIFF, and the portable any-maps PBM, PGM and PPM (binary
// or plain, as djpeg writes them with -pnm). They come out as 24-bit colour
// (QImage::Format_RGB888); a transparent or translucent pixel is composed over white
// (each channel c with opacity a of 255 becomes (c x a + 255 x (255 - a) + 127) div 255).
//
// Failures raise the platform error:
//   a file that cannot be opened                   "ファイル %s は開けません"
//   a damaged picture, or one the readers cannot
//   decode, or of no pixels, or of more than
//   SourcePicture::kMaxPixels pixels (checked
//   from the header, before the pixels)             "画像イメージが不正です"

// True for the extensions above, given without the dot and in lower case: "png", "gif",
// "webp", "tif", "tiff", "pbm", "pgm", "ppm", "pnm".
bool IsOtherPictureExtension(const std::string& lowerExtension);

// Decodes the picture file at `path`; the format is found from its contents.
QImage ReadOtherPicture(const std::string& path);

inline constexpr const char* kInvalidPictureMessage = "画像イメージが不正です";
