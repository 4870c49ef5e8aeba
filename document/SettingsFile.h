#pragma once

#include "document/Document.h"

#include <string>

// The settings file beside the executable, as the window reads and writes it: line 0 the set
// file, lines 1 and 2 the item indices of the settings page's two choice groups, line 3 the access-code line as read (empty means the built-in code), and an
// empty line. With the defaults these are the 19 bytes
// "MSG.dll" CR LF "0" CR LF "0" CR LF CR LF CR LF.
struct SettingsValues {
    std::string setFileName;
    int savingChoice = 0;
    int adjustingChoice = 0;
    std::string accessCodeLine;
};

inline constexpr int kSettingsSetFileLine = 0;
inline constexpr int kSettingsSavingLine = 1;
inline constexpr int kSettingsAdjustingLine = 2;
inline constexpr int kSettingsAccessCodeLine = 3;

// The lines the window writes for these values.
Document SettingsFileLines(const SettingsValues& values);

// A choice group's index from its line: the strict integer conversion, which raises
// "'<line>' は整数ではありません", then limited to -1 .. 1 as a group of two items limits it.
int SettingsChoice(const Document& settings, int line);
