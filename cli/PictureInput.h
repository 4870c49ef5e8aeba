#pragma once

#include <string>
#include <vector>

// Where tessarune-cli convert finds its pictures.

// A picture to convert: the file read, and the name that chooses its decoder (the file's
// own name, as the window chooses; for standard input a name made from the picture's kind).
struct PictureInput {
    std::string path;
    std::string ruleName;
    std::string shownName;  // in messages and captions: as given, "-" for standard input
};

// Reads the whole of standard input into an anonymous file (at most StreamByteLimit() bytes,
// else "標準入力のデータは大きすぎます (上限 N バイト)") and finds the picture's kind from
// its first bytes: JPEG (FF D8 FF), BMP ("BM"), PNG, GIF ("GIF87a", "GIF89a"), WebP ("RIFF"
// .... "WEBP"), TIFF ("II*\0", "MM\0*"), PBM/PGM/PPM ("P1" .. "P6"). Anything else raises
// "標準入力の画像形式は処理できません". The file lives until the process ends.
PictureInput ReadStandardInputPicture();

// A picture named on the command line. A stream (a named FIFO, /dev/stdin, <(...)) is read
// whole when it is converted (ConvertOnePicture).
PictureInput NamedPicture(const std::string& name);

// The pictures in a folder and its subfolders, by picture extension (IsPictureExtension,
// ASCII case ignored), sorted by path; hidden files and folders (names starting with ".")
// are left out. Raises "フォルダ %s は開けません" when the folder cannot be read.
std::vector<std::string> PicturesInFolder(const std::string& folder);

// True when the name is a folder.
bool IsFolder(const std::string& name);

inline constexpr const char* kUnknownStdinPictureMessage = "標準入力の画像形式は処理できません";
inline constexpr const char* kCannotReadFolderMessage = "フォルダ %s は開けません";
