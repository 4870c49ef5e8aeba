#pragma once

#include <string>

// The part of `text` before (mode '-') or after (mode '+') the first occurrence of `sep`.
// When sep does not occur, '-' gives "" and '+' the whole text.
std::string SplitAtFirst(const std::string& text, const std::string& sep, char mode);
