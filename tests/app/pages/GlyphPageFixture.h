#pragma once

#include "app/Unit1.h"
#include "glyph/GlyphMeasure.h"
#include "platform/ShiftJis.h"
#include "support/RecordingDialogs.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// A working folder with the program file in its "bin" folder and the set file MSG.dll; the
// window's message boxes go to a recorder.
class GlyphPageTest : public ::testing::Test {
protected:
    GlyphPageTest() { std::filesystem::create_directory("bin"); }

    std::unique_ptr<TForm1> Start(const std::string& setFile)
    {
        folder.Write("MSG.dll", setFile);
        return std::make_unique<TForm1>(folder.Path() + "/bin/tessarune");
    }

    TempFolder folder;
    RecordingDialogs dialogs;
};

inline std::string Sjis(const char* utf8)
{
    return Utf8ToSjis(utf8);
}

struct FiledCell {
    int row;
    int direction;
    std::string text;  // Shift-JIS
};

// A set file's bytes: one row per level, every cell empty but those given.
inline std::string SetFile(const std::vector<int>& levels, const std::vector<FiledCell>& cells = {})
{
    std::string bytes;
    for (size_t r = 0; r < levels.size(); ++r) {
        bytes += std::to_string(levels[r]);
        for (int d = 0; d < 9; ++d) {
            bytes += ',';
            for (const FiledCell& cell : cells) {
                if (cell.row == static_cast<int>(r) && cell.direction == d) {
                    bytes += cell.text;
                }
            }
        }
        bytes += "\r\n";
    }
    return bytes;
}

// Levels 0, 1, ..., last: every row's level is its index.
inline std::vector<int> IndexLevels(int last)
{
    std::vector<int> levels;
    for (int i = 0; i <= last; ++i) {
        levels.push_back(i);
    }
    return levels;
}

// How a full-width character measures on a cell of its own (such a character covers the
// whole square, so what the window's cell held before does not matter).
inline GlyphMeasurement Measured(const std::string& piece, int maxRow)
{
    MeasuringCell cell;
    const int size = cell.Prepare();
    return MeasureGlyph(cell, size, piece, maxRow);
}
