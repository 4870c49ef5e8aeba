#pragma once

#include "cli/ArtFormats.h"
#include "cli/PictureInput.h"
#include "convert/BlockRange.h"
#include "convert/CharacterPicking.h"
#include "convert/Contrast.h"
#include "convert/FinePicker.h"
#include "platform/RandomGenerator.h"
#include "table/CharacterTable.h"

#include <cstdint>
#include <optional>
#include <string>

// tessarune-cli convert's one picture: its settings, its conversion into the art's bytes, and
// the -v report. The batch (ConvertBatch.h) runs this for each of its pictures.

// What tessarune-cli convert was asked for.
struct ConvertSettings {
    std::string setFile = "MSG.dll";
    std::optional<int> blockSize;
    int columns = 0;  // 0: not limited
    int rows = 0;
    std::optional<std::uint64_t> seed;
    CharacterPicking picking = CharacterPicking::Standard;  // --pick
    bool autoOrient = true;  // false: --no-auto-orient
    bool invert = false;     // --invert: the tones inverted before the characters are picked
    Contrast contrast = Contrast::Table;  // --contrast
    bool bold = false;  // --bold: picked (fine rule) and drawn in the art's bold weight
    std::int64_t maxPixels = 0;  // --max-pixels; 0: the full limit (SourcePicture::kMaxPixels)
    TextStyle style;
    ArtFormat format = ArtFormat::Text;
    DrawSize size;
    std::string out;     // one picture: "" or "-" is standard output
    std::string outdir;  // a batch: "" writes beside each picture
    bool recursive = false;
    bool force = false;  // a batch replaces files that were there before it
    bool update = false;  // --update: a batch converts only pictures newer than their output
    bool ambiguousWide = false;  // --ambiguous-wide: UTF-8 text may pick characters of ambiguous width
    int jobs = 0;  // 0: the number of processors
    bool quiet = false;
    bool verbose = false;
};

struct ConvertedArt {
    std::string bytes;  // in the chosen format
    int blockSize = 0;
};

// The set file's table as the settings pick from it: art written as UTF-8 text picks only
// characters every terminal draws two cells wide (WideCharactersOnly), unless
// --ambiguous-wide; Shift-JIS, pages and drawn art pick from the whole table. Raises the set
// file's errors.
CharacterTable TableFor(const ConvertSettings& settings);

// Converts one picture with the random generator as it stands; nothing is written. A picture
// of fewer pixels than one block across or down makes no art and raises kNoArtMessage. A
// picture that is a stream (picture/PictureStream.h) is read whole first, waiting for its
// writer. The block size is --block's, or the one --columns / --rows give, or the window's
// default (SizingOf), decided by the conversion once it has read the picture's header.
// fine: the fine rule's picker (nullptr: the standard rule); picking changes it, so each
// thread needs its own (FinePicker). threads: as ConvertPictureFile takes it (0: a second
// reading thread when the process may use two processors, 1: this thread alone).
ConvertedArt ConvertOnePicture(const ConvertSettings& settings, const CharacterTable& table, const PictureInput& picture,
                               RandomGenerator& random, FinePicker* fine = nullptr, int threads = 0);

// The block sizing the settings ask for: --block N as given; --columns / --rows the smallest
// block that keeps the art within them; else the block the window starts with.
BlockSizing SizingOf(const ConvertSettings& settings);

// %d: the picture's width and height in pixels, and the block size.
inline constexpr const char* kNoArtMessage = "画像 %d x %d はブロック %d より小さいため、文字絵になりません";

// "tessarune-cli convert: NAME: block size N, seed S", for -v.
std::string PictureReport(const PictureInput& picture, const ConvertedArt& art, std::optional<std::uint64_t> seed);
