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
// else "標準入力のデータは大きすぎます (上限 N バイト)"; nothing at all: "標準入力は空です")
// and finds the picture's kind from
// its first bytes: JPEG (FF D8 FF), BMP ("BM"), PNG, GIF ("GIF87a", "GIF89a"), WebP ("RIFF"
// .... "WEBP"), TIFF ("II*\0", "MM\0*"), PBM/PGM/PPM ("P1" .. "P6"). Anything else raises
// "標準入力の画像形式は処理できません". The file lives until the process ends.
PictureInput ReadStandardInputPicture();

// A picture named on the command line. A stream (a named FIFO, /dev/stdin, <(...)) is read
// whole when it is converted (ConvertOnePicture).
PictureInput NamedPicture(const std::string& name);

// What a walk through a folder found.
struct FolderPictures {
    std::vector<std::string> pictures;  // sorted by path
    // One message for each folder that could not be read, with the system's reason
    // ("フォルダ NAME は開けません (読み取りの許可がありません)"); the walk went on without it.
    std::vector<std::string> errors;
};

// The pictures in a folder and its subfolders, by picture extension (IsPictureExtension,
// ASCII case ignored). Left out: hidden files and folders (names starting with "."),
// symbolic links to folders, the folder `skip` with all it holds (a batch's --outdir; ""
// skips nothing), and the pictures this program writes beside a picture or an art text file:
// "NAME_P.png", "NAME_P.Jpg" or "NAME_P.pdf" (as the export and convert --format png|jpg|pdf
// name them) in a folder that holds "NAME.txt" or NAME with a picture extension, as the
// window's picture list hides the exports. So a batch run again converts the same pictures.
FolderPictures PicturesInFolder(const std::string& folder, const std::string& skip = {});

// Why a named picture cannot be read, before it is opened: "" when it can be tried;
// kNoSuchFileMessage for a name that does not exist (a broken link too), and
// kFolderWithoutRecursiveMessage for a folder (`recursive` false).
std::string NamedInputProblem(const std::string& name, bool recursive);

// True when the name is a folder.
bool IsFolder(const std::string& name);

// Why a folder cannot be read, from the error number, in the program's words
// ("読み取りの許可がありません"); a failed write's reason is SystemReason (platform/PlatformError.h).
std::string FolderReadReason(int error);

inline constexpr const char* kUnknownStdinPictureMessage = "標準入力の画像形式は処理できません";
inline constexpr const char* kEmptyStdinMessage = "標準入力は空です";
// Followed by " (REASON)".
inline constexpr const char* kCannotReadFolderMessage = "フォルダ %s は開けません";
inline constexpr const char* kNoSuchFileMessage = "ファイル %s はありません";
inline constexpr const char* kFolderWithoutRecursiveMessage =
    "%s はフォルダです。中の画像を変換するには -r を付けてください";
