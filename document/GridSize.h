#pragma once

#include "platform/Document.h"

#include <string>

// The grid size a document shows in the size panel: "columns x rows" in decimal, the columns
// from the first line's byte length div 2 (a full-width character is 2 bytes), the rows its
// line count; "0x0" for an empty document.
std::string GridSizeText(const Document& document);
