#pragma once

#include "platform/Document.h"

#include <cstdint>
#include <string>

// The settings file beside the executable, as the window reads and writes it: line 0 the set
// file, lines 1 and 2 the item indices of the settings page's two choice groups, line 3 the
// access-code line as read (empty means the built-in code), and line 4 the picking rule: "1"
// for the fine rule ("精密"), empty for the standard one. With the defaults these are the 19
// bytes "MSG.dll" CR LF "0" CR LF "0" CR LF CR LF CR LF.
struct SettingsValues {
    std::string setFileName;
    int savingChoice = 0;
    int adjustingChoice = 0;
    std::string accessCodeLine;
    int pickingChoice = 0;  // 1 the fine rule; any other value is written as the standard rule

    // ---- Pictures (lines 5 and 6). No control shows them; they are kept as read and written
    // back as they were. Both empty (the default) writes neither line, so a settings file
    // without them keeps its bytes.
    std::string autoOrientLine;  // "0": pictures converted as their rows are stored
    std::string maxPixelsLine;   // a whole number 1 .. 268435456: the pixel limit

    // ---- Line 7: how far the tones reach ("濃淡の幅"): 1 full (Contrast::Full); any other
    // value is written as the table's own reach, as no line at all, so that a settings file
    // of the defaults keeps its bytes.
    int contrastChoice = 0;

    // ---- Line 8: the art drawn in the bold weight ("太字で描く"): true writes "1"; false
    // writes no line, as above.
    bool boldArt = false;

    bool operator==(const SettingsValues&) const = default;
};

inline constexpr int kSettingsSetFileLine = 0;
inline constexpr int kSettingsSavingLine = 1;
inline constexpr int kSettingsAdjustingLine = 2;
inline constexpr int kSettingsAccessCodeLine = 3;
inline constexpr int kSettingsPickingLine = 4;
// ---- Pictures
inline constexpr int kSettingsAutoOrientLine = 5;
inline constexpr int kSettingsMaxPixelsLine = 6;
inline constexpr int kSettingsContrastLine = 7;
inline constexpr int kSettingsBoldLine = 8;

// The lines the window writes for these values.
Document SettingsFileLines(const SettingsValues& values);

// A choice group's index from its line: the strict integer conversion, which raises
// "'<line>' は整数ではありません", then limited to -1 .. 1 as a group of two items limits it.
int SettingsChoice(const Document& settings, int line);

// The picking rule's index from line 4: 1 when the line is exactly "1", else 0. An empty or
// missing line, and any other text (older files kept this line empty and never read it), mean
// the standard rule and raise nothing.
int SettingsPickingChoice(const Document& settings);

// The reach of the tones from line 7: 1 when the line is exactly "1" (full), else 0 (the
// table's own); empty, missing or anything else raises nothing.
int SettingsContrastChoice(const Document& settings);

// The art's weight from line 8: bold when the line is exactly "1"; empty, missing or anything
// else means the regular weight and raises nothing.
bool SettingsBoldArt(const Document& settings);

// ---- Pictures

// Whether pictures are turned upright by their orientation (EXIF, TIFF tag) before they are
// shown and converted: false only when line 5 is exactly "0". Empty, missing or any other
// text means on and raises nothing.
bool SettingsAutoOrient(const Document& settings);

// The pixel limit line 6 sets (picture/PixelLimit.h): a whole decimal number from 1 to
// 268435456 (2^28); empty, missing, or anything else means 2^28, the limit of earlier
// versions, and raises nothing.
std::int64_t SettingsPixelLimit(const Document& settings);
