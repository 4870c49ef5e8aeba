#pragma once

#include "platform/Document.h"

#include <string>

// An art of cols x rows cells, every one "問" (Shift-JIS 96 E2): the drawing tests' grid.
inline Document ArtGrid(int cols, int rows)
{
    Document doc;
    std::string line;
    for (int c = 0; c < cols; ++c) {
        line += "\x96\xe2";
    }
    for (int r = 0; r < rows; ++r) {
        doc.Append(line);
    }
    return doc;
}
