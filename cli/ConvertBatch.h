#pragma once

#include "cli/ConvertOne.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A batch picture's seed: splitmix64(base xor fnv1a64(file name without its folder)).
std::uint64_t BatchSeed(std::uint64_t base, const std::string& pictureName);

// Converts the pictures (files, and with settings.recursive the pictures in folders) in
// parallel, each to its own file: NAME.txt, NAME.html, NAME_P.png, NAME_P.Jpg or NAME_P.pdf
// beside the picture or under settings.outdir. A picture whose file would be one of the
// batch's pictures, the file of an earlier picture, or (without settings.force) a file there
// before the run is not written. Returns 0, or 1 when any failed (each reported, then the
// count).
int RunBatch(const ConvertSettings& settings, const std::vector<std::string>& pictures);

// "%d / %d 枚の画像を変換できませんでした"
inline constexpr const char* kBatchFailuresMessage = "%d / %d 枚の画像を変換できませんでした";
