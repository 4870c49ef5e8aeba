/*
 * Fills a character table by measured ink and picks the rows and file name it is saved under. A
 * build clears the table, files its text, and may then file the symbols found to be denser than
 * the densest row so far; the last occupied row decides how far the saved file reaches. Measuring
 * draws on the caller's cell, which therefore needs a prepared font and loses its previous
 * picture.
 */
#include "glyph/TableBuilder.h"

#include "glyph/GlyphMeasure.h"
#include "platform/ShiftJis.h"

#include <algorithm>
#include <string_view>

// Filing only appends, so characters left from an earlier load would mix with the new ones unless
// the cells are emptied first.
void ClearKanjiTable(CharacterTable& table)
{
    for (auto& row : table.KanjiTable) {
        for (auto& cell : row) {
            cell.clear();
        }
    }
}

void ClassifyText(MeasuringCell& cell, int glyphCellSize, CharacterTable& table, const std::string& sjisText,
                  const std::function<void(int percent)>& progress)
{
    const size_t pieces = sjisText.size() / 2;
    // Pairs are cut by position, not by lead byte, so one single-byte character shifts every pair
    // after it.
    for (size_t i = 0; i + 1 < sjisText.size(); i += 2) {
        const std::string piece = sjisText.substr(i, 2);
        const int density = GlyphDensity(cell, glyphCellSize, piece);
        // Both measurements come before the append, so a piece whose measuring throws is not
        // filed.
        const int direction = GlyphDirection(cell, glyphCellSize, piece, table.MaxRow);
        // A density is 0..100 and a class 0..8, the table's bounds.
        table.KanjiTable[static_cast<size_t>(density)][static_cast<size_t>(direction)] += piece;
        if (progress) {
            // Three pieces report 33, 66 and 100; the division is never reached with zero pieces.
            progress(static_cast<int>((i / 2 + 1) * 100 / pieces));
        }
    }
}

int DensestBuiltRow(const CharacterTable& table, int lastRow)
{
    for (int r = std::min(lastRow, kTableRows - 1); r >= 0; --r) {
        for (const auto& cell : table.KanjiTable[static_cast<size_t>(r)]) {
            if (!cell.empty()) {
                return r;
            }
        }
    }
    return -1;
}

std::string SymbolsDenserThan(MeasuringCell& cell, int glyphCellSize, int densestRow)
{
    std::string symbols;
    // Every density, even the 0 of a blank, exceeds -1, so going on would collect blanks too.
    if (densestRow < 0) {
        return symbols;
    }
    for (const int lead : {0x81, 0x82, 0x83, 0x84, 0x87}) {
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            // The drawing test stands last, so only codes that survive the round trip and have a
            // glyph are rasterised.
            const std::string code {static_cast<char>(lead), static_cast<char>(trail)};
            // Kana and letters share these rows; none inks more than about 30 %.
            if (trail != 0x7F && Utf8ToSjis(SjisToUtf8(code)) == code && cell.HasGlyphs(code) &&
                GlyphDensity(cell, glyphCellSize, code) > densestRow) {
                symbols += code;
            }
        }
    }
    return symbols;
}

int DensestTableLastRow(const CharacterTable& table)
{
    // An empty table gives -1 and so 50; a densest row of 55 gives 55.
    return std::max(DensestBuiltRow(table, kTableRows - 1), kBuiltTableLastRow);
}

std::string BuiltTableFileName(const std::string& name)
{
    static constexpr std::string_view kExtension = ".dll";
    if (name.size() >= kExtension.size()) {
        const std::string_view tail = std::string_view(name).substr(name.size() - kExtension.size());
        bool same = true;
        for (std::size_t i = 0; i < kExtension.size(); ++i) {
            // Only A to Z are folded: "A.DLL" is returned as typed, while "a.txt" becomes
            // "a.txt.dll".
            const char c = tail[i] >= 'A' && tail[i] <= 'Z' ? static_cast<char>(tail[i] - 'A' + 'a') : tail[i];
            same = same && c == kExtension[i];
        }
        if (same) {
            return name;
        }
    }
    return name + std::string(kExtension);
}

void SaveBuiltTable(const CharacterTable& table, const std::string& name, int lastRow)
{
    SaveSetFile(table, lastRow, BuiltTableFileName(name), true);
}

std::string DrawableCp932Characters(const MeasuringCell& cell)
{
    std::string characters;
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (!IsSjisLeadByte(static_cast<unsigned char>(lead))) {
            continue;
        }
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail == 0x7F) {
                continue;
            }
            // Checking for glyphs draws nothing, so the cell keeps its pixels, but it throws when
            // no font is loaded.
            const std::string code {static_cast<char>(lead), static_cast<char>(trail)};
            // An unmapped code comes back as "?" marks, a duplicate as its other code.
            if (Utf8ToSjis(SjisToUtf8(code)) == code && cell.HasGlyphs(code)) {
                characters += code;
            }
        }
    }
    return characters;
}
