#include "table/CharacterTable.h"

#include "platform/Document.h"
#include "platform/Files.h"
#include "platform/IntText.h"
#include "platform/PlatformError.h"
#include "platform/ShiftJis.h"
#include "platform/SplitText.h"

#include <cstdio>

namespace {

// "漢字セット FILE の LINE 行目" and what follows it, LINE counted from 1.
std::string AtLine(const std::string& fileName, int line)
{
    return FormatMessage("漢字セット %s の ", fileName) + std::to_string(line) + " 行目";
}

// A cell the art could not carry is refused: a control byte (below 0x20, NUL included) would
// make art that no reader takes back as text, and a byte that starts no Shift-JIS character
// (or a lead byte without its trail) would shift every later character of the row by a byte.
// One-byte printable characters (ASCII and half-width katakana) are kept as they always were.
void CheckCell(const std::string& cell, const std::string& fileName, int line, int direction)
{
    for (std::size_t at = 0; at < cell.size();) {
        const auto byte = static_cast<unsigned char>(cell[at]);
        char hex[16];
        if (byte < 0x20) {
            std::snprintf(hex, sizeof hex, "0x%02X", byte);
            throw EPlatformError(AtLine(fileName, line) + "、方向 " + std::to_string(direction) +
                                 " の欄に制御文字 " + hex + " があります");
        }
        const SjisChar c = ReadSjisChar(cell, at);
        const bool halfWidthKatakana = byte >= 0xA1 && byte <= 0xDF;
        if (c.bytes == 1 && byte >= 0x80 && !halfWidthKatakana) {
            if (at + 1 < cell.size()) {
                std::snprintf(hex, sizeof hex, "0x%02X 0x%02X", byte, static_cast<unsigned char>(cell[at + 1]));
            } else {
                std::snprintf(hex, sizeof hex, "0x%02X", byte);
            }
            throw EPlatformError(AtLine(fileName, line) + "、方向 " + std::to_string(direction) +
                                 " の欄に Shift-JIS の文字でないバイト " + hex + " があります");
        }
        at += static_cast<std::size_t>(c.bytes);
    }
}

// The rows are read into a copy that replaces the table only when every line has been read,
// so a damaged file never leaves a table that is half the old set and half the new one (which
// the table editor's save would then write over the new file).
void LoadSetLines(CharacterTable& table, const Document& buffer, const std::string& fileName)
{
    const int n = buffer.LineCount();
    if (n > kTableRows) {
        throw EPlatformError(FormatMessage(kTooManyRowsMessage, fileName));
    }
    CharacterTable loaded = table;
    loaded.MaxRow = n - 1;
    for (int i = 0; i < n; ++i) {
        std::string t = buffer.Line(i);
        loaded.KanjiLevels[static_cast<size_t>(i)] = StrToInt(SplitAtFirst(t, ",", '-'));
        t = SplitAtFirst(t, ",", '+');
        KanjiRow& row = loaded.KanjiTable[static_cast<size_t>(i)];
        for (size_t d = 0; d < 8; ++d) {
            row[d] = SplitAtFirst(t, ",", '-');
            t = SplitAtFirst(t, ",", '+');
        }
        row[8] = t;
        for (size_t d = 0; d < kDirectionClasses; ++d) {
            CheckCell(row[d], fileName, i + 1, static_cast<int>(d));
        }
    }
    table = std::move(loaded);
}

}  // namespace

void LoadSetFile(CharacterTable& table, const std::string& fileName)
{
    // The file passes through its own line buffer, never through the user's document.
    Document buffer;
    buffer.LoadFromFile(fileName);
    LoadSetLines(table, buffer, fileName);
}

void LoadSetFileBytes(CharacterTable& table, const std::string& bytes, const std::string& fileName)
{
    Document buffer;
    buffer.SetText(bytes);
    LoadSetLines(table, buffer, fileName);
}

std::string FormatTableRow(int level, const KanjiRow& cells)
{
    std::string line = IntToStr(level);
    for (const auto& cell : cells) {
        line += ',';
        line += cell;
    }
    return line;
}

std::string SetFileText(const CharacterTable& table, int lastRow, bool rowIndexAsLevel)
{
    Document buffer;
    for (int r = 0; r <= lastRow && r < kTableRows; ++r) {
        const int level = rowIndexAsLevel ? r : table.KanjiLevels[static_cast<size_t>(r)];
        buffer.Append(FormatTableRow(level, table.KanjiTable[static_cast<size_t>(r)]));
    }
    return buffer.Text();
}

void SaveSetFile(const CharacterTable& table, int lastRow, const std::string& fileName, bool rowIndexAsLevel)
{
    SaveWholeFile(fileName, SetFileText(table, lastRow, rowIndexAsLevel));
}

namespace {

bool RowHasCharacter(const KanjiRow& row)
{
    for (const auto& cell : row) {
        if (!cell.empty()) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::string PickChar(const CharacterTable& table, int row, int direction, RandomGenerator& random)
{
    if (row < 0) {
        row = 0;
    } else if (row >= kTableRows) {
        row = kTableRows - 1;
    }
    if (!RowHasCharacter(table.KanjiTable[static_cast<size_t>(row)])) {
        int found = -1;
        for (int distance = 1; distance < kTableRows && found < 0; ++distance) {
            for (const int candidate : {row - distance, row + distance}) {
                if (candidate >= 0 && candidate < kTableRows &&
                    RowHasCharacter(table.KanjiTable[static_cast<size_t>(candidate)])) {
                    found = candidate;
                    break;
                }
            }
        }
        if (found < 0) {
            throw EPlatformError(kEmptyTableMessage);
        }
        row = found;
    }
    const KanjiRow& cells = table.KanjiTable[static_cast<size_t>(row)];
    int d = ((direction % kDirectionClasses) + kDirectionClasses) % kDirectionClasses;
    while (cells[static_cast<size_t>(d)].empty()) {
        d = (d + 1) % kDirectionClasses;
    }
    const std::string& cell = cells[static_cast<size_t>(d)];
    if (cell.size() == 2) {
        return cell;
    }
    const int count = static_cast<int>(cell.size() / 2);
    if (count == 0) {
        return cell;  // a one-byte cell yields its byte
    }
    const int k = random.Next(count);
    return cell.substr(static_cast<size_t>(2 * k), 2);
}
