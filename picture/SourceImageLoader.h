#pragma once

#include "picture/BitmapFile.h"  // kInvalidBitmapMessage, which the loader raises too
#include "picture/SourcePicture.h"

#include <cstdint>
#include <string>

// Loads a picture file the way the picture view loads it.
//
// A file whose first bytes are those of a JPEG (FF D8 FF), a bitmap ("BM"), or a picture
// the platform's readers take (PNG, GIF, WebP, TIFF, PBM/PGM/PPM) is read as that, whatever
// its name: so a PNG named .jpg, or a JPEG with no extension, is read as what it is. Only
// when the first bytes are none of these (or the file is no ordinary file) does the name
// choose. The text after the first "." of the name (the whole name when it has no "."), or the text
// after its last ".", with ASCII letters lower-cased, chooses the JPEG decoder when it is
// "jpg" or "jpeg": the result is a bitmap. So "photo.2024.JPG" and "old.photos/cat.jpg" are
// decoded as JPEG too. Any other name goes to the general loader, which goes by the last
// extension:
//   ".bmp"                    a bitmap
//   ".png", ".gif", ".webp", ".tif", ".tiff", ".pbm", ".pgm", ".ppm", ".pnm"
//                             a bitmap read by the platform's image readers
//                             (picture/OtherPictureReader.h)
//   ".ico"                    an icon: shown, not convertible
//   ".emf", ".wmf"            a metafile: shown as a white area of its size, not convertible
//   anything else             "拡張子 .%s の画像形式は処理できません"
//
// Failures raise the platform error; nothing is half loaded:
//   a file that cannot be opened          "ファイル %s は開けません"
//   a damaged or cut-off bitmap           "ビットマップイメージが不正です"
//   a damaged JPEG                        "JPEG エラー #%d: REASON" (platform/JpegErrors.h)
//   a damaged icon / metafile             "アイコンイメージが不正です" / "メタファイルが不正です"
//   another damaged picture               "画像イメージが不正です"
//   a picture over PixelLimit() pixels    "画像の大きさ W x H は大きすぎます (上限 N 画素)"
//                                         (picture/PixelLimit.h), from any reader
// A picture of no pixels, or whose header claims more pixel data than the file holds, counts
// as damaged; these and a picture over the limit are refused before the pixels are allocated.
//
// A JPEG is turned and mirrored as its EXIF orientation says (DecodeJpegFile's autoOrient),
// and so are a TIFF by its orientation tag and a WebP by its EXIF chunk (ReadOtherPicture),
// unless autoOrient is false.
SourcePicture LoadSourceImage(const std::string& fileName);

// As above, but the name that chooses the decoder (when the first bytes do not) is
// `ruleName` while the file read is `path`. The command line opens pictures by path and
// decides by the file's own name, as the window does for a picture chosen in its own folder.
SourcePicture LoadSourceImage(const std::string& path, const std::string& ruleName, bool autoOrient = true);

// As LoadSourceImage(name, name, autoOrient), and a stream (a named FIFO, /dev/stdin, a
// process substitution: picture/PictureStream.h) is read whole first, waiting for it as
// `waiting` says, then read as a file of that name would be: by its first bytes, else by the
// name's extension. Raises StreamCopy's messages too.
struct StreamWaiting;
SourcePicture LoadPictureOrStream(const std::string& name, bool autoOrient, const StreamWaiting& waiting);

// True when the name takes the JPEG decoder (the text after its first "." or after its last
// ".", lower-cased, is "jpg" or "jpeg").
bool TakesJpegDecoder(const std::string& fileName);

// Which reader the rules above give a name.
enum class PictureReader { JpegDecoder, Bitmap, Other, Icon, Metafile, Unknown };
PictureReader ReaderFor(const std::string& fileName);

// The extensions (lower case, no dot) of the pictures that convert: those whose name goes to
// the JPEG decoder, the bitmap reader or the platform's readers ("bmp", "jpg", "jpeg" and
// OtherPictureReader's). Icons and metafiles are shown but not converted, so they are not
// among them. A folder of pictures is walked by this list.
bool IsPictureExtension(const std::string& lowerExtension);

// The reader the first bytes of the file at `path` name (JPEG, bitmap or Other), Unknown when
// they name none or the file is not an ordinary file that can be read. Reads only the head.
PictureReader ReaderForContent(const std::string& path);

// The reader a file takes: by its first bytes, else by `ruleName`'s extension.
PictureReader ChooseReader(const std::string& path, const std::string& ruleName);

inline constexpr const char* kInvalidIconMessage = "アイコンイメージが不正です";
inline constexpr const char* kInvalidMetafileMessage = "メタファイルが不正です";
// %s: the extension without its dot.
inline constexpr const char* kUnknownExtensionMessage = "拡張子 .%s の画像形式は処理できません";
