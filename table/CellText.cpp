#include "table/CellText.h"

#include <algorithm>

std::string CellTextProblem(const std::string& cellText)
{
    // Shift-JIS second bytes are 0x40 and above, so a plain byte search finds only the
    // characters themselves.
    const auto at = cellText.find_first_of(",\r\n");
    if (at == std::string::npos) {
        return {};
    }
    switch (cellText[at]) {
    case ',': return "「,」は表の文字に使えません。";
    case '\r': return "改行(CR)は表の文字に使えません。";
    default: return "改行(LF)は表の文字に使えません。";
    }
}

std::string TableTextProblem(const CharacterTable& table, int lastRow)
{
    const int last = std::min(lastRow, kTableRows - 1);
    for (int row = 0; row <= last; ++row) {
        for (const std::string& cell : table.KanjiTable[static_cast<size_t>(row)]) {
            std::string problem = CellTextProblem(cell);
            if (!problem.empty()) {
                return problem;
            }
        }
    }
    return {};
}
