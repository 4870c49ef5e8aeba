/*
 * Decides which table characters fill two cells in any terminal, and reduces a character table to
 * them. WideCharactersOnly filters the table cell by cell through KeptCharacters, which asks
 * TakesTwoCellsEverywhere about each byte pair; that in turn looks up double-byte characters in a
 * sorted range list. Cells left without characters are then filled from other rows of the same
 * class.
 */
#include "convert/WideCharacters.h"

#include "platform/PlatformError.h"
#include "platform/ShiftJis.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace {

// Both ends belong to the range.
struct Range {
    char16_t first;
    char16_t last;
};

// The assigned code points of East Asian width W or F in the Basic Multilingual Plane
// (Unicode 14.0), as ranges in ascending order.
constexpr Range kWideRanges[] = {
    {0x1100, 0x115F}, {0x231A, 0x231B}, {0x2329, 0x232A}, {0x23E9, 0x23EC}, {0x23F0, 0x23F0}, {0x23F3, 0x23F3},
    {0x25FD, 0x25FE}, {0x2614, 0x2615}, {0x2648, 0x2653}, {0x267F, 0x267F}, {0x2693, 0x2693}, {0x26A1, 0x26A1},
    {0x26AA, 0x26AB}, {0x26BD, 0x26BE}, {0x26C4, 0x26C5}, {0x26CE, 0x26CE}, {0x26D4, 0x26D4}, {0x26EA, 0x26EA},
    {0x26F2, 0x26F3}, {0x26F5, 0x26F5}, {0x26FA, 0x26FA}, {0x26FD, 0x26FD}, {0x2705, 0x2705}, {0x270A, 0x270B},
    {0x2728, 0x2728}, {0x274C, 0x274C}, {0x274E, 0x274E}, {0x2753, 0x2755}, {0x2757, 0x2757}, {0x2795, 0x2797},
    {0x27B0, 0x27B0}, {0x27BF, 0x27BF}, {0x2B1B, 0x2B1C}, {0x2B50, 0x2B50}, {0x2B55, 0x2B55}, {0x2E80, 0x2E99},
    {0x2E9B, 0x2EF3}, {0x2F00, 0x2FD5}, {0x2FF0, 0x2FFB}, {0x3000, 0x303E}, {0x3041, 0x3096}, {0x3099, 0x30FF},
    {0x3105, 0x312F}, {0x3131, 0x318E}, {0x3190, 0x31E3}, {0x31F0, 0x321E}, {0x3220, 0x3247}, {0x3250, 0x4DBF},
    {0x4E00, 0xA48C}, {0xA490, 0xA4C6}, {0xA960, 0xA97C}, {0xAC00, 0xD7A3}, {0xF900, 0xFA6D}, {0xFA70, 0xFAD9},
    {0xFE10, 0xFE19}, {0xFE30, 0xFE52}, {0xFE54, 0xFE66}, {0xFE68, 0xFE6B}, {0xFF01, 0xFF60}, {0xFFE0, 0xFFE6},
};

bool IsPrintableSingleByte(unsigned char b)
{
    return (b >= 0x20 && b <= 0x7E) || (b >= 0xA1 && b <= 0xDF);
}

// Walks the cell in steps of two bytes and keeps or drops each pair whole; a single byte left at
// the end is dropped.
std::string KeptCharacters(const std::string& cell)
{
    std::string kept;
    for (std::size_t at = 0; at + 2 <= cell.size(); at += 2) {
        const std::string_view pair(cell.data() + at, 2);
        if (TakesTwoCellsEverywhere(pair)) {
            kept.append(pair);
        }
    }
    return kept;
}

}  // namespace

bool IsWideEverywhere(char16_t unit)
{
    // Finds the first range that starts above the unit, so only the one before it can contain the
    // unit. This relies on the ranges being sorted and apart. For 0x3040 the range before ends at
    // 0x303E, so the answer is false; for 0x3042 it is 0x3041 to 0x3096, so true. A unit below
    // 0x1100 has no range before it.
    const auto after = std::upper_bound(std::begin(kWideRanges), std::end(kWideRanges), unit,
                                        [](char16_t u, const Range& range) { return u < range.first; });
    return after != std::begin(kWideRanges) && unit <= (after - 1)->last;
}

bool TakesTwoCellsEverywhere(std::string_view twoBytes)
{
    if (twoBytes.size() != 2) {
        return false;
    }
    const SjisChar first = ReadSjisChar(twoBytes, 0);
    if (first.bytes == 2) {
        return first.unit != u'?' && IsWideEverywhere(first.unit);
    }
    return IsPrintableSingleByte(static_cast<unsigned char>(twoBytes[0])) &&
           IsPrintableSingleByte(static_cast<unsigned char>(twoBytes[1]));
}

CharacterTable WideCharactersOnly(const CharacterTable& table, const std::string& setFileName)
{
    CharacterTable wide = table;
    std::array<KanjiRow, kTableRows> kept;
    bool any = false;
    for (std::size_t r = 0; r < kTableRows; ++r) {
        for (std::size_t d = 0; d < kDirectionClasses; ++d) {
            // All cells are filtered before any is replaced, so the search below borrows only a
            // row's own characters, never borrowed ones.
            kept[r][d] = KeptCharacters(table.KanjiTable[r][d]);
            any = any || !kept[r][d].empty();
        }
    }
    if (!any) {
        throw EPlatformError(FormatMessage(kNoWideCharacterMessage, setFileName));
    }
    for (int r = 0; r < kTableRows; ++r) {
        for (std::size_t d = 0; d < kDirectionClasses; ++d) {
            std::string& cell = wide.KanjiTable[static_cast<std::size_t>(r)][d];
            if (cell.empty()) {
                continue;
            }
            cell = kept[static_cast<std::size_t>(r)][d];
            // For r = 3 the rows are tried in the order 2, 4, 1, 5 and so on; the search stops
            // once the cell is filled.
            for (int distance = 1; cell.empty() && distance < kTableRows; ++distance) {
                for (const int other : {r - distance, r + distance}) {
                    if (other >= 0 && other < kTableRows && !kept[static_cast<std::size_t>(other)][d].empty()) {
                        cell = kept[static_cast<std::size_t>(other)][d];
                        break;
                    }
                }
            }
        }
    }
    return wide;
}
