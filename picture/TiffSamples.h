#pragma once

#include <cstdio>
#include <string>

// What the samples of a TIFF's first image are, read from its first directory: enough to
// tell a picture that is damaged from one whose kind the image readers cannot read.

// A description of the first image's sample kind when it is one Qt's TIFF reader does not
// read ("標本が 64 ビット浮動小数点数", "標本が複素数"), else "": not a TIFF, a TIFF of a
// kind that is read, or a directory that cannot be read (then the picture is damaged).
// `file` is read from its start with pread-like reads; its position is left as it was.
std::string UnreadableTiffSampleKind(std::FILE* file);

// %s: the sample kind (UnreadableTiffSampleKind).
inline constexpr const char* kUnreadableTiffMessage = "%sの TIFF 画像は読み込めません";
