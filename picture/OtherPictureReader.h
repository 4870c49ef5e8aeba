#pragma once

#include <QImage>

#include <string>

// Pictures read by the platform's image readers rather than by the program's own decoders:
// PNG, GIF (its first frame), WebP, TIFF, and the portable any-maps PBM, PGM and PPM (binary
// or plain, as djpeg writes them with -pnm). They come out as 24-bit colour
// (QImage::Format_RGB888); a transparent or translucent pixel is composed over white
// (each channel c with opacity a of 255 becomes (c x a + 255 x (255 - a) + 127) div 255).
//
// With autoOrient, a TIFF whose orientation tag, or a WebP whose EXIF chunk's Orientation,
// is 2 to 8 comes out as it is meant to be shown, turned and mirrored as a JPEG is
// (OrientedImage); without the tag, with 1, or without autoOrient, as stored. Other formats
// are always as stored.
//
// Failures raise the platform error:
//   a file that cannot be opened                   "ファイル %s は開けません"
//   more than PixelLimit() pixels (checked from
//   the header, before the pixels)                  "画像の大きさ W x H は大きすぎます (上限 N 画素)"
//   a TIFF whose samples are of a kind the readers
//   do not read (64-bit floating point, complex)   "標本が 64 ビット浮動小数点数の TIFF 画像は読み込めません"
//   a damaged picture, or one the readers cannot
//   decode, or of no pixels                         "画像イメージが不正です"

// True for the extensions above, given without the dot and in lower case: "png", "gif",
// "webp", "tif", "tiff", "pbm", "pgm", "ppm", "pnm".
bool IsOtherPictureExtension(const std::string& lowerExtension);

// Decodes the picture file at `path`; the format is found from its contents.
QImage ReadOtherPicture(const std::string& path, bool autoOrient = true);

// The orientation (1 to 8) ReadOtherPicture turns the file by with autoOrient; 1 for a file
// that cannot be read.
int OtherPictureOrientation(const std::string& path);

inline constexpr const char* kInvalidPictureMessage = "画像イメージが不正です";
