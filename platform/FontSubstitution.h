#pragma once

#include <string>

// The Japanese system fonts the program asks for by name, and the metric-compatible IPA
// fonts that stand in for them on Linux. Names are UTF-8.
struct FontSubstitute {
    const char* requested;  // "ＭＳ ゴシック"
    const char* family;     // "IPAGothic"
};

inline constexpr FontSubstitute kFontSubstitutes[] = {
    {"ＭＳ ゴシック", "IPAGothic"},
    {"ＭＳ Ｐゴシック", "IPAPGothic"},
    {"ＭＳ Ｐ明朝", "IPAPMincho"},
};

inline constexpr const char* kMsGothic = "ＭＳ ゴシック";
inline constexpr const char* kMsPGothic = "ＭＳ Ｐゴシック";
inline constexpr const char* kMsPMincho = "ＭＳ Ｐ明朝";

// The family that draws a requested font name; an unknown name is returned unchanged.
std::string SubstituteFontFamily(const std::string& requested);

// The path of the font file fontconfig matches for a family ("" when none is found).
std::string FindFontFile(const std::string& family);
