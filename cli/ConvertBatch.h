#pragma once

#include "cli/ConvertOne.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A batch picture's seed: splitmix64(base xor fnv1a64(file name without its folder)).
std::uint64_t BatchSeed(std::uint64_t base, const std::string& pictureName);

// Converts the pictures (files, and with settings.recursive the pictures in folders, as
// PicturesInFolder finds them, --outdir and the program's own outputs left out) in
// parallel, each to its own file: NAME.txt, NAME.html, NAME_P.png, NAME_P.Jpg or NAME_P.pdf
// beside the picture or under settings.outdir. A picture whose file would be one of the
// batch's pictures or the file of an earlier picture fails. A file there before the run is
// replaced with settings.force; with settings.update it is replaced when older than its
// picture, else the picture is up to date; without either it is kept (reported). Each
// failure, kept file and folder that could not be read is reported with its name, then the
// counts, each on a line of its own. Returns 1 when any picture failed or was kept or a
// folder could not be read, else 0 (up-to-date pictures included).
int RunBatch(const ConvertSettings& settings, const std::vector<std::string>& pictures);

inline constexpr const char* kBatchFailuresMessage = "%d / %d 枚の画像を変換できませんでした";
inline constexpr const char* kBatchKeptMessage =
    "%d 枚の画像は出力が既にあるため変換しませんでした (置き換えるには --force を、"
    "新しくなった画像だけを変換するには --update を付けてください)";
inline constexpr const char* kBatchUpToDateMessage = "%d 枚の画像は出力が最新のため変換しませんでした";
inline constexpr const char* kBatchFolderErrorsMessage = "%d 個のフォルダを開けませんでした";
