#pragma once

#include "cli/ArtFormats.h"
#include "cli/PictureInput.h"
#include "convert/FinePicker.h"
#include "platform/RandomGenerator.h"
#include "table/CharacterTable.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What tessarune-cli convert was asked for.
struct ConvertSettings {
    std::string setFile = "MSG.dll";
    std::optional<int> blockSize;
    int columns = 0;  // 0: not limited
    int rows = 0;
    std::optional<std::uint64_t> seed;
    bool fine = false;  // --pick fine
    bool autoOrient = true;  // false: --no-auto-orient
    bool invert = false;     // --invert: the tones inverted before the characters are picked
    std::int64_t maxPixels = 0;  // --max-pixels; 0: the full limit (SourcePicture::kMaxPixels)
    TextStyle style;
    ArtFormat format = ArtFormat::Text;
    DrawSize size;
    std::string out;     // one picture: "" or "-" is standard output
    std::string outdir;  // a batch: "" writes beside each picture
    bool recursive = false;
    bool force = false;  // a batch replaces files that were there before it
    int jobs = 0;  // 0: the number of processors
    bool quiet = false;
    bool verbose = false;
};

struct ConvertedArt {
    std::string bytes;  // in the chosen format
    int blockSize = 0;
};

// Converts one picture with the random generator as it stands; nothing is written. A
// picture that is a stream (convert/PictureStream.h) is read whole first, waiting for its
// writer. The
// block size is --block's, or the one --columns / --rows give, or the window's default.
// fine: the fine rule's picker (nullptr: the standard rule); it remembers answers as it
// works, so each thread needs its own. threads: as ConvertPictureFile takes it (0: a second
// reading thread when the process may use two processors, 1: this thread alone).
ConvertedArt ConvertOnePicture(const ConvertSettings& settings, const CharacterTable& table, const PictureInput& picture,
                               RandomGenerator& random, const FinePicker* fine = nullptr, int threads = 0);

// "tessarune-cli convert: NAME: block size N, seed S", for -v.
std::string PictureReport(const PictureInput& picture, const ConvertedArt& art, std::optional<std::uint64_t> seed);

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
