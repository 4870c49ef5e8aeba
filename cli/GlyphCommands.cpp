/*
 * Measures characters on a drawn cell, either to print the figures or to file the characters in a
 * table that becomes a set file. Both commands hand a lambda to RunParsed, so a UsageError thrown
 * inside it ends as exit status 2. The cell has to be prepared first, because Prepare returns the
 * size the measuring calls take. A set file matters here for its last row index, MaxRow, which
 * direction classes depend on. Building checks arguments and output first, then loads, empties the
 * table, classifies, settles the last row and writes.
 */
#include "cli/GlyphCommands.h"

#include "cli/ArtText.h"
#include "cli/CliCommands.h"
#include "cli/Options.h"
#include "cli/Output.h"
#include "glyph/GlyphMeasure.h"
#include "glyph/MeasuringCell.h"
#include "glyph/TableBuilder.h"
#include "platform/Document.h"
#include "platform/ProgramFolders.h"
#include "platform/ShiftJis.h"
#include "table/CharacterTable.h"

#include <algorithm>
#include <cstdio>

namespace {

const CommandOptions kMeasureCommand{
    "measure",
    "measure [--set FILE] [--bold] TEXT",
    "Draws each character of TEXT (UTF-8, converted to code page 932) on the measuring cell\n"
    "and prints one line per piece of 2 bytes (a single byte left at the end is a piece of\n"
    "its own):\n"
    "\n"
    "  PIECE DENSITY TOP-LEFT TOP-RIGHT BOTTOM-LEFT BOTTOM-RIGHT DIRECTION\n"
    "\n"
    "densities in percent 0..100, DIRECTION the class 0..8 (0 even, 1 left, 2 right, 3 top,\n"
    "4 bottom, 5 top-left, 6 top-right, 7 bottom-left, 8 bottom-right). The pieces are drawn\n"
    "one after another on the same cell, as the table editor draws them.\n",
    {
        {"--bold", nullptr, nullptr,
         "measure the characters in bold, as the art drawn bold shows them: every stroke 1/24 em wider, the "
         "cell as wide as ever"},
        {"--set", nullptr, "FILE",
         "the set file whose last row index scales the direction classifier's dead zone (default: MSG.dll); a "
         "name not in the current folder is looked up in $XDG_DATA_HOME/tessarune, then in the installed "
         "share/tessarune"},
    },
    nullptr,
};

// The 50 in these texts is written by hand while the code uses kBuiltTableLastRow, so the two have
// to change together. That -o is required is only said here; the parser does not enforce it,
// RunBuildTable does.
const CommandOptions kBuildTableCommand{
    "build-table",
    "build-table [--set FILE] [--dark] [--bold] -o OUT.dll SAMPLE.txt\n"
    "build-table [--set FILE] [--dark] [--bold] -o OUT.dll --all-cp932",
    "Empties the character table, files characters under the row equal to their density and\n"
    "the cell of their direction class, and writes rows 0 to 50 (level = row index) to\n"
    "OUT.dll. A character denser than 50 percent is not written (but see --dark and --bold).\n"
    "With --all-cp932 the file ends at the densest row that holds a character, so the\n"
    "darkest tone takes the densest characters; without --set the characters are classified\n"
    "with that row as the last row index.\n"
    "With --dark the table reaches further into the dark: the full-width symbols denser than\n"
    "its densest character are filed too, and the file ends at its densest row, past row 50\n"
    "where a character is denser; converting with full contrast spreads the dark tones over\n"
    "the rows that hold characters.\n"
    "With --bold every character is measured in bold, as the art drawn bold shows it: it\n"
    "inks more and is filed in a denser row, and the file ends at the densest row that\n"
    "holds a character, past row 50 where one is denser; use the table with bold art.\n"
    "\n"
    "  SAMPLE.txt   a Shift-JIS text file (a UTF-8 one is converted to Shift-JIS first);\n"
    "               each line is classified 2 bytes at a time, a character as often as it\n"
    "               occurs; line ends are never filed, and a single byte left at the end of\n"
    "               a line is not filed; a file that is no text (a picture) is refused\n",
    {
        {"--all-cp932", nullptr, nullptr,
         "every double-byte character of code page 932 the measuring font draws, once each, in code order (duplicate "
         "codes of the same character, such as rows 0xED and 0xEE, are left out); this builds the default MSG.dll (a few solid symbols such as ■ and ● ink more than 50 percent and stay out: "
         "the rows between would be empty and the darkest tones would jump from the densest kanji to solid shapes)"},
        {"--bold", nullptr, nullptr,
         "measure the characters in bold, as the art drawn bold shows them (every stroke 1/24 em wider, the cell "
         "as wide as ever), and write every row up to the densest that holds a character, at least rows 0 to 50; "
         "use the table with bold art; combines with --dark"},
        {"--dark", nullptr, nullptr,
         "a dark table: also file the full-width symbols of code page 932 denser than the densest character "
         "filed (with the measuring font ■ and ●, 55 percent) and write every row up to the densest that holds a "
         "character, at least rows 0 to 50"},
        {"--set", nullptr, "FILE",
         "load this set file first: its last row index scales the classifier's dead zone (without it the value is "
         "50, that of a built set file)"},
        {"-o", nullptr, "OUT.dll",
         "the set file to write (required): a file is created or replaced safely, a device or FIFO written "
         "directly, \"-\" standard output"},
    },
    nullptr,
};

}  // namespace

// Collects the whole report in a string and writes it once at the end, so an exception on the way
// leaves no partial output.
int RunMeasure(const std::vector<std::string>& args)
{
    return RunParsed(kMeasureCommand, args, [](const ParsedArguments& p) {
        if (p.Positional().size() != 1) {
            throw UsageError(p.Positional().empty() ? "no TEXT given" : "only one TEXT can be measured at a time");
        }
        CharacterTable table;
        // Of the loaded table only MaxRow is used below; its characters play no part in the
        // figures. The default name goes through the same FindSetFile lookup as a given one.
        LoadSetFile(table, FindSetFile(p.Value("--set", "MSG.dll"), ProgramFoldersFromEnvironment()));
        MeasuringCell cell;
        const int size = cell.Prepare(kMsGothic, p.Has("--bold"));
        const std::string text = Utf8ToSjis(p.Positional()[0]);
        std::string output;
        // Pieces are cut by byte count, not by character, so a single-byte character shifts what
        // follows: "Aあ" is the bytes 41 82 A0 and gives the pieces 41 82 and A0. At an odd end
        // substr returns the one byte left.
        for (size_t i = 0; i < text.size(); i += 2) {
            const std::string piece = text.substr(i, 2);
            // The table editor's order: the direction first, then the density, each drawing anew.
            const GlyphMeasurement m = MeasureGlyph(cell, size, piece, table.MaxRow);
            const int density = GlyphDensity(cell, size, piece);
            output += SjisToUtf8(piece);
            // The density is printed first although it was measured last; this is the column order
            // the help text promises.
            for (const int value : {density, m.topLeft, m.topRight, m.bottomLeft, m.bottomRight, m.direction}) {
                output += ' ' + std::to_string(value);
            }
            output += '\n';
        }
        WriteOutput("", output);
        return 0;
    });
}

// Fills the table either from the code page or from a sample. The two ways settle lastRow by
// different rules before the single write at the end.
int RunBuildTable(const std::vector<std::string>& args)
{
    return RunParsed(kBuildTableCommand, args, [](const ParsedArguments& p) {
        const bool allCp932 = p.Has("--all-cp932");
        const bool dark = p.Has("--dark");
        const bool bold = p.Has("--bold");
        // An empty name is refused here because WriteOutput takes it for standard output, so the
        // set file would be printed instead of the mistake being reported.
        if (!p.Has("-o") || p.Value("-o").empty()) {
            throw UsageError("-o OUT.dll is required");
        }
        if (p.Positional().size() != (allCp932 ? 0U : 1U)) {
            throw UsageError(allCp932 ? "--all-cp932 takes no SAMPLE.txt" : "one SAMPLE.txt or --all-cp932 is needed");
        }
        // A file that cannot be written is found before the measuring, which takes a while.
        const std::string out = p.Value("-o");
        CheckOutputWritable(out);
        CharacterTable table;
        // Has to come before the set file is loaded: it is the MaxRow for a build without --set,
        // and LoadSetFile is to have the last word otherwise.
        table.MaxRow = kBuiltTableLastRow;
        if (p.Has("--set")) {
            LoadSetFile(table, p.Value("--set"));
        }
        // Read the sample before anything is measured, so a missing file fails at once.
        Document sample;
        if (!allCp932) {
            LoadArtText(sample, p.Positional()[0]);
        }
        MeasuringCell cell;
        const int size = cell.Prepare(kMsGothic, bold);
        // Has to follow LoadSetFile, or the loaded file's characters would be mixed with the new
        // ones.
        ClearKanjiTable(table);
        // Stays unchanged for a sample without --dark or --bold, whatever rows its characters
        // reach.
        int lastRow = kBuiltTableLastRow;
        if (allCp932) {
            std::string characters = DrawableCp932Characters(cell);
            ClassifyText(cell, size, table, characters);
            // The table ends at its densest row, so the darkest blocks take the densest
            // characters and the tone scale spreads over rows that hold some. Without --set the
            // characters are classified again with that row as MaxRow, the value the conversion
            // and the table editor will scale the dead zone with once the file is loaded. A
            // character's density does not depend on MaxRow, only its direction class does.
            if (dark) {
                // Has to come after the first ClassifyText, since the limit is the densest row
                // filled so far.
                const std::string symbols = SymbolsDenserThan(cell, size, DensestBuiltRow(table, kTableRows - 1));
                ClassifyText(cell, size, table, symbols);
                // Joined to the list so that the second pass, which starts from an emptied table,
                // files the symbols again.
                characters += symbols;
            }
            // In bold half the kanji ink more than 50 percent, and the rows run on without a gap
            // up to the densest (75 with IPAGothic), ■ and ● among them.
            lastRow = std::max(DensestBuiltRow(table, dark || bold ? kTableRows - 1 : kBuiltTableLastRow), 0);
            // If the densest row is 48 while MaxRow is 50, the table is emptied and filed again
            // with 48; if they are equal, the first pass stands. With --set the loaded MaxRow is
            // kept, so there is no second pass.
            if (!p.Has("--set") && lastRow != table.MaxRow) {
                table.MaxRow = lastRow;
                ClearKanjiTable(table);
                ClassifyText(cell, size, table, characters);
            }
        }
        // Lines are classified one by one, so the two-byte pairing starts afresh on each and an
        // odd byte in one line cannot shift the next.
        for (int i = 0; i < sample.LineCount(); ++i) {
            ClassifyText(cell, size, table, std::string(sample.FullLine(i)));
        }
        // Waits until the whole sample is filed, because the densest row it reached decides which
        // symbols are added. Unlike the code page way, nothing is classified again when the last
        // row moves.
        if (dark && !allCp932) {
            ClassifyText(cell, size, table, SymbolsDenserThan(cell, size, DensestBuiltRow(table, kTableRows - 1)));
        }
        if ((dark || bold) && !allCp932) {
            lastRow = DensestTableLastRow(table);
        }
        WriteOutput(out, SetFileText(table, lastRow, true));
        return 0;
    });
}
