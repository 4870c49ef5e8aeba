#pragma once

#include "convert/SourcePicture.h"

#include <cstdint>
#include <string>

// Loads a picture file the way the picture view loads it.
//
// The text after the first "." of the name (the whole name when it has no "."), with ASCII
// letters lower-cased, chooses the JPEG decoder when it is "jpg" or "jpeg": the result is a
// bitmap. Any other name goes to the general loader, which goes by the last extension:
//   ".bmp"                    a bitmap
//   ".jpg", ".jpeg"           a JPEG picture (a name like a.b.jpg): shown, not convertible
//   ".ico"                    an icon: shown, not convertible
//   ".emf", ".wmf"            a metafile: shown as a white area of its size, not convertible
//   anything else             "拡張子 .%s の画像形式は処理できません"
//
// Failures raise the platform error; nothing is half loaded:
//   a file that cannot be opened          "ファイル %s は開けません"
//   a damaged or cut-off bitmap           "ビットマップイメージが不正です"
//   a damaged JPEG                        "JPEG エラー #%d"
//   a damaged icon / metafile             "アイコンイメージが不正です" / "メタファイルが不正です"
// A picture of no pixels, or of more than SourcePicture::kMaxPixels pixels, or whose header
// claims more pixel data than the file holds, counts as damaged and is refused before its
// pixels are allocated.
SourcePicture LoadSourceImage(const std::string& fileName);

// As above, but the decoder is chosen by `ruleName` while the file read is `path`. The
// command line opens pictures by path and decides by the file's own name, as the window does
// for a picture chosen in its own folder.
SourcePicture LoadSourceImage(const std::string& path, const std::string& ruleName);

// True when the name takes the JPEG decoder (the text after its first ".", lower-cased, is
// "jpg" or "jpeg").
bool TakesJpegDecoder(const std::string& fileName);

// Which reader the rules above give a name.
enum class PictureReader { JpegDecoder, Bitmap, ShownJpeg, Icon, Metafile, Unknown };
PictureReader ReaderFor(const std::string& fileName);

inline constexpr const char* kInvalidBitmapMessage = "ビットマップイメージが不正です";
inline constexpr const char* kInvalidIconMessage = "アイコンイメージが不正です";
inline constexpr const char* kInvalidMetafileMessage = "メタファイルが不正です";
// %s: the extension without its dot.
inline constexpr const char* kUnknownExtensionMessage = "拡張子 .%s の画像形式は処理できません";
