#include "table/CharacterTable.h"

#include "platform/Document.h"
#include "platform/Files.h"
#include "platform/IntText.h"
#include "platform/PlatformError.h"
#include "platform/SplitText.h"

namespace {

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
