#include "cli/GlyphCommands.h"

#include "cli/CliCommands.h"
#include "document/Document.h"
#include "glyph/GlyphMeasure.h"
#include "glyph/MeasuringCell.h"
#include "glyph/TableBuilder.h"
#include "platform/ProgramFolders.h"
#include "platform/ShiftJis.h"
#include "table/CharacterTable.h"

#include <algorithm>
#include <cstdio>

namespace {

const char* const kMeasureUsage =
    "usage: tessarune-cli measure [--set FILE] TEXT\n"
    "\n"
    "Draws each character of TEXT (UTF-8, converted to code page 932) on the measuring cell\n"
    "and prints one line per piece of 2 bytes (a single byte left at the end is a piece of\n"
    "its own):\n"
    "\n"
    "  PIECE DENSITY TOP-LEFT TOP-RIGHT BOTTOM-LEFT BOTTOM-RIGHT DIRECTION\n"
    "\n"
    "densities in percent 0..100, DIRECTION the class 0..8 (0 even, 1 left, 2 right, 3 top,\n"
    "4 bottom, 5 top-left, 6 top-right, 7 bottom-left, 8 bottom-right). The pieces are drawn\n"
    "one after another on the same cell, as the table editor draws them.\n"
    "\n"
    "  --set FILE   the set file whose last row index scales the direction classifier's\n"
    "               dead zone (default: MSG.dll); a name not in the current folder is\n"
    "               looked up in $XDG_DATA_HOME/tessarune, then in the installed\n"
    "               share/tessarune\n";

const char* const kBuildTableUsage =
    "usage: tessarune-cli build-table [--set FILE] -o OUT.dll SAMPLE.txt\n"
    "       tessarune-cli build-table [--set FILE] -o OUT.dll --all-cp932\n"
    "\n"
    "Empties the character table, files characters under the row equal to their density and\n"
    "the cell of their direction class, and writes rows 0 to 50 (level = row index) to\n"
    "OUT.dll. A character denser than 50 percent is not written.\n"
    "With --all-cp932 the file ends at the densest row that holds a character, so the\n"
    "darkest tone takes the densest characters; without --set the characters are classified\n"
    "with that row as the last row index.\n"
    "\n"
    "  SAMPLE.txt   a Shift-JIS text file; each line is classified 2 bytes at a time, a\n"
    "               character as often as it occurs; line ends are never filed, and a single\n"
    "               byte left at the end of a line is not filed\n"
    "  --all-cp932  every double-byte character of code page 932 the measuring font draws,\n"
    "               once each, in code order (duplicate codes of the same character, such as\n"
    "               rows 0xED and 0xEE, are left out); this builds the default MSG.dll\n"
    "               (a few solid symbols such as ■ and ● ink more than 50 percent and stay\n"
    "               out: the rows between would be empty and the darkest tones would jump\n"
    "               from the densest kanji to solid shapes)\n"
    "  --set FILE   load this set file first: its last row index scales the classifier's\n"
    "               dead zone (without it the value is 50, that of a built set file)\n"
    "  -o OUT.dll   the set file to write (required)\n";

int Usage(const char* usage)
{
    std::fputs(usage, stderr);
    return 2;
}

// Reads "--set FILE" and the options the caller names; the rest are positional arguments.
struct Parsed {
    bool help = false;
    bool bad = false;
    std::string set;
    bool hasSet = false;
    std::string out;
    bool hasOut = false;
    bool allCp932 = false;
    std::vector<std::string> positional;
};

Parsed Parse(const std::vector<std::string>& args, bool buildOptions)
{
    Parsed p;
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (optionsEnded || a.empty() || a[0] != '-' || a == "-") {
            p.positional.push_back(a);
        } else if (a == "--") {
            optionsEnded = true;
        } else if (a == "--help" || a == "-h") {
            p.help = true;
        } else if (a == "--set" && i + 1 < args.size()) {
            p.set = args[++i];
            p.hasSet = true;
        } else if (buildOptions && a == "-o" && i + 1 < args.size()) {
            p.out = args[++i];
            p.hasOut = true;
        } else if (buildOptions && a == "--all-cp932") {
            p.allCp932 = true;
        } else {
            p.bad = true;
        }
    }
    return p;
}

}  // namespace

int RunMeasure(const std::vector<std::string>& args)
{
    const Parsed p = Parse(args, false);
    if (p.help) {
        std::fputs(kMeasureUsage, stdout);
        return 0;
    }
    if (p.bad || p.positional.size() != 1) {
        return Usage(kMeasureUsage);
    }
    CharacterTable table;
    LoadSetFile(table, FindSetFile(p.hasSet ? p.set : "MSG.dll", ProgramFoldersFromEnvironment()));
    MeasuringCell cell;
    const int size = cell.Prepare();
    const std::string text = Utf8ToSjis(p.positional[0]);
    std::string output;
    for (size_t i = 0; i < text.size(); i += 2) {
        const std::string piece = text.substr(i, 2);
        // The table editor's order: the direction first, then the density, each drawing anew.
        const GlyphMeasurement m = MeasureGlyph(cell, size, piece, table.MaxRow);
        const int density = GlyphDensity(cell, size, piece);
        output += SjisToUtf8(piece);
        for (const int value : {density, m.topLeft, m.topRight, m.bottomLeft, m.bottomRight, m.direction}) {
            output += ' ' + std::to_string(value);
        }
        output += '\n';
    }
    WriteOutput("", output);
    return 0;
}

int RunBuildTable(const std::vector<std::string>& args)
{
    const Parsed p = Parse(args, true);
    if (p.help) {
        std::fputs(kBuildTableUsage, stdout);
        return 0;
    }
    if (p.bad || !p.hasOut || p.out.empty() || p.positional.size() != (p.allCp932 ? 0U : 1U)) {
        return Usage(kBuildTableUsage);
    }
    CharacterTable table;
    table.MaxRow = kBuiltTableLastRow;
    if (p.hasSet) {
        LoadSetFile(table, p.set);
    }
    // Read the sample before anything is measured, so a missing file fails at once.
    Document sample;
    if (!p.allCp932) {
        sample.LoadFromFile(p.positional[0]);
    }
    MeasuringCell cell;
    const int size = cell.Prepare();
    ClearKanjiTable(table);
    int lastRow = kBuiltTableLastRow;
    if (p.allCp932) {
        const std::string characters = DrawableCp932Characters(cell);
        ClassifyText(cell, size, table, characters);
        // The table ends at its densest row, so the darkest blocks take the densest
        // characters and the tone scale spreads over rows that hold some. Without --set the
        // characters are classified again with that row as MaxRow, the value the conversion
        // and the table editor will scale the dead zone with once the file is loaded.
        lastRow = std::max(DensestBuiltRow(table), 0);
        if (!p.hasSet && lastRow != table.MaxRow) {
            table.MaxRow = lastRow;
            ClearKanjiTable(table);
            ClassifyText(cell, size, table, characters);
        }
    }
    for (int i = 0; i < sample.LineCount(); ++i) {
        ClassifyText(cell, size, table, sample.FullLine(i));
    }
    SaveSetFile(table, lastRow, p.out, true);
    return 0;
}
