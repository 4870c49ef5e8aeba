/*
 * Formats a document's grid size: 160-byte first line, 40 lines, "80x40".
 */
#include "document/GridSize.h"

#include "platform/IntText.h"

std::string GridSizeText(const Document& document)
{
    return IntToStr(static_cast<long long>(document.LineLength(0) / 2)) + "x" + IntToStr(document.LineCount());
}
