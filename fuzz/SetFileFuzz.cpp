// Set files as users pass them around: any bytes loaded into a table that already holds rows
// of an earlier load.

#include "fuzz/FuzzTargets.h"
#include "platform/Document.h"
#include "platform/IntText.h"
#include "platform/PlatformError.h"
#include "table/CharacterTable.h"

#include <string>

namespace {

const std::string kName = "fuzz.dll";

// A table as an earlier load of a 51-row set file leaves it, every cell telling its place.
CharacterTable EarlierTable()
{
    CharacterTable table;
    for (int r = 0; r <= 50; ++r) {
        table.KanjiLevels[static_cast<size_t>(r)] = 1000 + r;
        for (int d = 0; d < kDirectionClasses; ++d) {
            table.KanjiTable[static_cast<size_t>(r)][static_cast<size_t>(d)] =
                "old" + std::to_string(r) + "/" + std::to_string(d);
        }
    }
    table.MaxRow = 50;
    return table;
}

void CheckRowsKept(const CharacterTable& table, const CharacterTable& before, int fromRow)
{
    for (int r = fromRow < 0 ? 0 : fromRow; r < kTableRows; ++r) {
        FuzzCheck(table.KanjiTable[static_cast<size_t>(r)] == before.KanjiTable[static_cast<size_t>(r)] &&
                      table.KanjiLevels[static_cast<size_t>(r)] == before.KanjiLevels[static_cast<size_t>(r)],
                  "row " + std::to_string(r) + " changed though the file has no such row");
    }
}

bool EndsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

void FuzzSetFile(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    Document lines;
    lines.SetText(bytes);
    const int n = lines.LineCount();

    static const CharacterTable before = EarlierTable();
    CharacterTable table = before;
    try {
        LoadSetFileBytes(table, bytes, kName);
    } catch (const EPlatformError& error) {
        const std::string message = error.what();
        if (n > kTableRows) {
            FuzzCheck(message == FormatMessage(kTooManyRowsMessage, kName), "too many rows: " + message);
        } else {
            const std::string where = "漢字セット " + kName + " の ";
            const bool notInteger = message.front() == '\'' && EndsWith(message, "' は整数ではありません");
            const bool badCell = message.rfind(where, 0) == 0 && EndsWith(message, " があります");
            FuzzCheck(notInteger || badCell, "unexpected message: " + message);
        }
        // A refused file leaves the table exactly as it was.
        CheckRowsKept(table, before, 0);
        FuzzCheck(table.MaxRow == before.MaxRow, "a refused file changed MaxRow");
        return;
    }

    FuzzCheck(n <= kTableRows && table.MaxRow == n - 1, "MaxRow is not the line count - 1");
    // Whatever the table can pick is text an art reader takes back: no control byte.
    for (int r = 0; r < n; ++r) {
        for (const std::string& cell : table.KanjiTable[static_cast<size_t>(r)]) {
            for (const char c : cell) {
                FuzzCheck(static_cast<unsigned char>(c) >= 0x20, "a cell holds a control byte");
            }
        }
    }
    CheckRowsKept(table, before, n);

    // Each row written back in the set-file format: a well-formed line (nine commas or more,
    // the level as integer-to-text writes it) comes back byte for byte.
    Document written;
    bool fits = true;
    for (int r = 0; r < n; ++r) {
        const auto& cells = table.KanjiTable[static_cast<size_t>(r)];
        const int level = table.KanjiLevels[static_cast<size_t>(r)];
        const std::string line = lines.Line(r);
        const std::string row = FormatTableRow(level, cells);
        std::size_t commas = 0;
        for (const char c : line) {
            commas += c == ',' ? 1 : 0;
        }
        if (commas >= 9 && line.substr(0, line.find(',')) == IntToStr(level)) {
            FuzzCheck(row == line, "row " + std::to_string(r) + " does not format back to its line");
        }
        fits = fits && row.size() <= Document::kMaxLineBytes;
        written.Append(row);
    }

    // Saving the rows and loading them again gives the same table, as long as every line fits
    // the 4096 bytes that line reading returns.
    if (fits) {
        CharacterTable again = before;
        LoadSetFileBytes(again, written.Text(), kName);
        FuzzCheck(again.MaxRow == table.MaxRow && again.KanjiLevels == table.KanjiLevels &&
                      again.KanjiTable == table.KanjiTable,
                  "saving and loading again changed the table");
    }
}

TESSARUNE_FUZZ_ENTRY(FuzzSetFile)
